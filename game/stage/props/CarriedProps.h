#pragma once
// Props a character carries: one picked up into the hand and thrown (a barrel, a sword), one
// grabbed like an enemy and thrown. While held they are the unit's weapon for move A; using that
// weapon throws them. The action's own parameterless `Use` and the weapon's `Use` share a
// signature, so each prop answers the weapon slots through a small view of itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "game/character/CharacterEnums.h"
#include "game/combat/ObjectAttackDealer.h"
#include "game/combat/weapons/IWeapon.h"
#include "game/combat/weapons/WeaponType.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/core/types/TriggerProperty.h"
#include "game/stage/props/InteractiveBehaviour.h"

namespace Core {

/// A carried prop as the weapon slots see it.
template <class Prop>
class CarriedPropWeapon final : public Weapons::IWeapon {
 public:
  explicit CarriedPropWeapon(Prop* prop) : prop_(prop) {}
  Character::MoveType MoveType() const override { return prop_->MoveType(); }
  std::string AnimatorTrigger() const override { return prop_->AnimatorTrigger(); }
  bool CanUse() override { return prop_->CanUse(); }
  void Unequip() override { prop_->Unequip(); }
  bool Use() override { return prop_->UseWeapon(); }
  int Uses() const override { return prop_->Uses(); }
  std::shared_ptr<AttackConfig> UsedAttackConfig() const override { return prop_->UsedAttackConfig(); }
  Engine::Component* WeaponComponent() override { return prop_; }

 private:
  Prop* prop_;
};

class PickAndThrow : public InteractiveAction {
 public:
  ENGINE_CLONEABLE(PickAndThrow)
  PickAndThrow() = default;
  PickAndThrow(const PickAndThrow& o);
  PickAndThrow& operator=(const PickAndThrow&) = delete;

  struct CharacterOffset {
    Character::CharacterName character = Character::CharacterName::None;
    Engine::Vector2 offset;
    bool GetOffset(Character::CharacterName name, Engine::Vector2& outOffset) const;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("character", character);
      v.Field("offset", offset);
    }
  };

  // ---- scene values --------------------------------------------------------------------------
  TriggerProperty trigger;
  Engine::Ref<ObjectAttackDealer> dealer;
  Engine::Vector3 speed{8, 0, 0};
  SceneEvent onPick, onThrow;
  Engine::Vector2 offset;
  Engine::Vector2 offsetOnThrow;
  std::vector<CharacterOffset> characterOffsetsOnThrow;
  Weapons::WeaponType weaponType = Weapons::WeaponType::None;
  bool isSword = false, isKnife = false;

  // ---- state ---------------------------------------------------------------------------------
  Engine::Ref<Engine::Transform> defaultParent;
  Engine::Ref<Character::Unit> tempUnit;
  Engine::Vector3 dropOffset{0, 0, 0.01f};
  bool used = false;
  bool rotateRight = true;
  bool rotate = false;
  Weapons::WeaponType WeaponType() const { return weaponType; }
  void StartRotation() { rotate = true; }
  void StopRotation() { rotate = false; }

  void Use(Character::Unit* unit) override;
  void Reset(bool hard) override;
  using InteractiveAction::Use;

  // ---- the weapon slot's view ------------------------------------------------------------------
  Character::MoveType MoveType() const { return Character::MoveType::A; }
  std::string AnimatorTrigger() const { return trigger.trigger; }
  bool CanUse() const;
  void Unequip();
  /// The weapon's use: the throw.
  bool UseWeapon();
  int Uses() const { return used ? 0 : 1; }
  std::shared_ptr<AttackConfig> UsedAttackConfig() const;
  Weapons::IWeapon* AsWeapon() { return &weapon_; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void Update() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  CarriedPropWeapon<PickAndThrow> weapon_{this};
};

class GrabAndThrow : public InteractiveAction {
 public:
  ENGINE_CLONEABLE(GrabAndThrow)
  GrabAndThrow() = default;
  GrabAndThrow(const GrabAndThrow& o) : InteractiveAction(o), trigger(o.trigger), dealer(o.dealer), speed(o.speed) {}
  GrabAndThrow& operator=(const GrabAndThrow&) = delete;
  TriggerProperty trigger;
  Engine::Ref<ObjectAttackDealer> dealer;
  Engine::Vector3 speed{8, 0, 0};

  Engine::Ref<Engine::Transform> defaultParent;
  Engine::Ref<Character::Unit> tempUnit;
  bool used = false;

  void Use(Character::Unit* unit) override;
  void Reset(bool hard) override;
  using InteractiveAction::Use;

  // ---- the weapon slot's view ------------------------------------------------------------------
  Character::MoveType MoveType() const { return Character::MoveType::A; }
  std::string AnimatorTrigger() const { return trigger.trigger; }
  bool CanUse() const;
  void Unequip();
  /// The weapon's use: the throw.
  bool UseWeapon();
  int Uses() const { return used ? 0 : 1; }
  std::shared_ptr<AttackConfig> UsedAttackConfig() const;
  Weapons::IWeapon* AsWeapon() { return &weapon_; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;

 private:
  CarriedPropWeapon<GrabAndThrow> weapon_{this};
};

}  // namespace Core
