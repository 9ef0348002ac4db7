#pragma once
// A character as designers describe it: its pooled template, animators to stream, playstyle,
// portraits, palette variants and the class of its behaviour.
#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterBehaviour.h"
#include "game/character/ColorVariants.h"
#include "game/core/types/ObjList.h"
#include "game/core/pools/IPoolable.h"

namespace Core::Character {

class CharacterSO : public Core::PoolableSO {
 public:
  bool HoldsCharacters() const override { return true; }
  /// The shader name IsImprovedShader looks for.
  static constexpr const char* ImprovedShaderName = "Shader Graphs/CustomLightsImproved";
  static constexpr const char* DefaultBehaviourClass = "Core.Character.CharacterBehaviour";

  Engine::Ref<Engine::GameObject> reference;
  std::string UsedAnimator;        // streamed animator controller address
  std::string DependencyAnimator;  // a second controller loaded with it
  Engine::Ref<Engine::GameObject> itemPrefab;
  std::shared_ptr<BaseCharacterPlaystyleSO> playstyle;
  std::shared_ptr<Engine::Sprite> portrait;
  std::shared_ptr<Engine::Sprite> dialoguePortrait;
  /// Palette variant applied to the reference sprite; none keeps the sheet's own colours.
  std::shared_ptr<Core::ColorVariants> colorVariants;
  bool delayedJump = false;
  std::shared_ptr<CharacterBehaviour> characterBehaviour;
  /// Class name of the behaviour, looked up in the class registry; never loaded as code.
  std::string character = DefaultBehaviourClass;
  std::shared_ptr<Engine::Sprite> firstFrame;
  Engine::Vector3 spriteOffset;

  Engine::GameObject* PoolableGameObject() override { return reference.Get(); }
  bool Allowed() const override { return true; }
  bool DelayedJump() const { return delayedJump; }
  /// A new behaviour of the class named by `character`; none (and a log line) when that name
  /// is no registered behaviour class.
  std::shared_ptr<CharacterBehaviour> CopyCharacterBehaviour();
  bool IsImprovedShader() const;
  void OnValidate() {}
  void VisitFields(Engine::FieldVisitor& v) override;
  /// Reports a missing playstyle or an unknown behaviour class once, when the asset loads.
  void OnLoaded() override;
};

/// One colour variant of a selection entry.
struct CharacterSelection {
  std::string characterVariantName;
  std::shared_ptr<CharacterSO> characterVariant;
  bool IsImprovedShader() const { return characterVariant && characterVariant->IsImprovedShader(); }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("characterVariantName", characterVariantName);
    v.Field("characterVariant", characterVariant);
  }
};

/// An object list of characters.
class CharacterList : public Engine::DataAsset, public Core::ObjList<std::shared_ptr<CharacterSO>> {
 public:
  void VisitFields(Engine::FieldVisitor& v) override { v.Field("objs", objs); }
};

}  // namespace Core::Character
