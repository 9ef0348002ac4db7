#pragma once
// The pick-ups one unit stands on, in the order it stepped on them. A pick-up switched off
// (taken by someone else, given back to its pool) leaves every set it is in.
#include <vector>

#include "engine/scene/Ref.h"
#include "game/character/WeaponViews.h"
#include "game/combat/weapons/IPickupOnButton.h"

namespace Core {

namespace Audio {
/// The sound manager's pick-up clips, as the pick-up state plays them.
class IPickUpSoundPlayer {
 public:
  virtual ~IPickUpSoundPlayer() = default;
  virtual void PlayPickUpSound(bool isFood) = 0;
};
}  // namespace Audio

class PickupManager : public Character::IPickupService {
 public:
  /// `owner` finds the world's services (the pick-up sound); none plays nothing.
  explicit PickupManager(const Engine::Component* owner = nullptr);
  ~PickupManager() override;
  PickupManager(const PickupManager&) = delete;
  PickupManager& operator=(const PickupManager&) = delete;

  /// Contact begin (`value`) registers a pick-up not yet in the set; contact end unregisters one
  /// that is.
  void RegisterItemStatus(IPickupOnButton* pickup, bool value);
  void Register(IPickupOnButton* pickup);
  void Unregister(IPickupOnButton* pickup);
  /// Some pick-up in the set can be taken (the shooting-weapon objects do not count).
  bool IsOnPickup() const;
  /// The first pick-up in the set that can be taken; none when nothing is in reach.
  IPickupOnButton* GetPickup() const;
  /// Takes the first pick-up in reach, if any.
  void EquipSteppedOnItem(Character::Unit* unit);
  /// Forgets every pick-up (a teleport leaves them behind).
  void Clear();
  /// The live pick-ups in the set, in order.
  std::vector<IPickupOnButton*> steppedOnPickups() const;

  // The pick-up state's view.
  bool IsOnPickup(const Character::IUnit&) const override { return IsOnPickup(); }
  bool IsFoodUnder(const Character::IUnit&) const override;
  void EquipSteppedOnItem(Character::IUnit& unit) override;
  void PlayPickUpSound(bool isFood) override;

 private:
  struct Entry {
    Engine::Ref<Engine::Component> component;
    IPickupOnButton* pickup;
  };
  IPickupOnButton* Live(const Entry& e) const;
  std::vector<Entry> set_;
  /// The unit that owns this manager, so it outlives it.
  const Engine::Component* owner_;
};

}  // namespace Core
