#pragma once
// A character's sprites: facing flips (with art drawn facing the other way), sorting layers,
// visibility, scale by depth, rotation about a pivot, measured sprite size; and the blinkable
// face the blinking controller asks for sprites and a duration.
#include <memory>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/character/CharacterBlinking.h"
#include "game/fx/IBlinkable.h"

namespace Engine {
class SpriteRenderer;
class Transform;
}  // namespace Engine

namespace Core {
class AttackDealer;
class ColorVariants;
class IDyingHandler;
}  // namespace Core

namespace Core::Character {

class Unit;
class VisualMover;

class CharacterVisual : public Core::IBlinkable {
 public:
  enum class LookDirection { Left = 0, Right = 1 };
  /// Below this the depth scale is clamped: a unit far back stays visible and invertible.
  static constexpr float MinScaleMultiplier = 0.05f;

  /// Makes the unit's visual mover on the reference sprite and its parent.
  CharacterVisual(Unit* unit, std::vector<Engine::SpriteRenderer*> visual);
  ~CharacterVisual() override;

  Engine::Multicast<LookDirection> DirectionFlipped;
  std::vector<Engine::Ref<Engine::SpriteRenderer>> visual;
  Engine::Ref<Engine::Transform> Offset;
  Engine::Ref<Engine::Transform> Flip;
  std::vector<int> defaultLayers;
  Engine::Vector3 parentSpacePivot{0, 1, 0};
  float _lastScaleMultipler = 1;

  Unit* GetUnit() const { return unit_; }
  /// Moves and turns the graphics for effects; none without a reference sprite.
  Core::Character::VisualMover* VisualMover() const { return visualMover_.get(); }
  void SetVisualMover(std::unique_ptr<Core::Character::VisualMover> mover);
  /// The visual mover's late step.
  void LateUpdate();
  /// The colour variants set up the reference sprite's own material.
  void SetVariant(const Core::ColorVariants& colorVariants);
  /// The game manager's camera test of the reference sprite, its bounds grown by `extends`;
  /// false without a game manager.
  bool IsVisibleInCamera(float extends) const;
  /// False without a reference sprite showing a picture; else IsVisibleInCamera.
  bool IsVisibleRendererInCamera(float extends) const;
  void FlipRight();
  void FilpLeft();
  bool LooksLeft() const;
  void SetLayer(int index);
  void ResetLayers();
  /// ResetLayers as a dying handler's listener.
  void ResetLayers(Core::IDyingHandler* handler);
  /// The immune flash on `victim` struck by `ad`, unless blocked.
  void ActivateImmuneEffect(Core::AttackDealer* ad, Unit* victim);
  /// While set no immune flash shows (a unit stuck in the ground).
  void BlockImmuneEffect(bool value) { immuneEffectBlocked_ = value; }
  bool ImmuneEffectBlocked() const { return immuneEffectBlocked_; }
  void SetVisible(bool value);
  void ResetGraphics();
  Engine::Transform* Transform() const { return Offset.Get(); }
  float Rotation() const { return rotation_; }
  void SetRotation(float degrees);
  void ScaleWithCameraDistance();
  /// (top, bottom, left, right) of the reference sprite in its own space.
  Engine::Vector4 SpriteSize() const;
  float heightFactor() const;
  void RepositionAtBottom();

  std::vector<Engine::SpriteRenderer*> GetVisuals() override;
  float GetDuration() override;
  Engine::Component* BlinkableOwner() override;

 private:
  Engine::SpriteRenderer* Reference() const;
  bool Inverted() const;

  Unit* unit_;
  std::unique_ptr<Core::Character::VisualMover> visualMover_;
  float rotation_ = 0;
  bool immuneEffectBlocked_ = false;
};

}  // namespace Core::Character
