#pragma once
// Sets the effect strength and frequency of every item, prop and pick-up that registers with it,
// and switches an item's effect off while it is carried.
#include "engine/core/Callback.h"
#include "game/combat/weapons/IItem.h"
#include "game/core/Singleton.h"

namespace Core {

class ItemManager : public Singleton<ItemManager>, public IItemManagerService {
 public:
  ENGINE_CLONEABLE(ItemManager)
  ItemManager() = default;
  ItemManager(const ItemManager& o)
      : Singleton<ItemManager>(o), effectStrenghtScale(o.effectStrenghtScale), effectFrequencyScale(o.effectFrequencyScale) {}

  float effectStrenghtScale = 1;
  float effectFrequencyScale = 1;

  void Subscribe(IItem* item) override;
  void Unsubscribe(IItem* item);
  void PickUpEffect(IItem* item);
  void DropEffect(IItem* item);

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // One set of handlers for every item: removing them needs the same identity, and they hold
  // the manager weakly, as an item may outlive it.
  Engine::Callback<IItem*> pickUp_, drop_, destroy_;
};

}  // namespace Core
