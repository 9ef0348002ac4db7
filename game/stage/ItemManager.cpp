/*
 * Keeps the effect values of registered items in step with two scales set on the manager.
 * Subscribe pushes both scales into an item and hooks three shared callbacks to its events;
 * pick-up and drop then change only the strength, and the destroy event unhooks the item again.
 */
#include "game/stage/ItemManager.h"

#include "engine/scene/Ref.h"
#include "engine/scene/ServiceRegistry.h"

namespace Core {

ENGINE_REGISTER_CLASS(ItemManager, "Core.ItemManager");

void ItemManager::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("effectStrenghtScale", effectStrenghtScale);
  v.Field("effectFrequencyScale", effectFrequencyScale);
}

void ItemManager::Awake() {
  _DontDestroyOnLoad = false;
  Singleton::Awake();
  // An instance marked for destruction by the base Awake stops here, so it never offers itself as
  // the service.
  if (IsDestroyRequested()) return;
  Engine::Ref<ItemManager> self(this);
  pickUp_ = Engine::Callback<IItem*>::Lambda(
      this, [self](IItem* i) { if (ItemManager* m = self.Get()) m->PickUpEffect(i); }, "PickUpEffect");
  drop_ = Engine::Callback<IItem*>::Lambda(
      this, [self](IItem* i) { if (ItemManager* m = self.Get()) m->DropEffect(i); }, "DropEffect");
  destroy_ = Engine::Callback<IItem*>::Lambda(
      this, [self](IItem* i) { if (ItemManager* m = self.Get()) m->Unsubscribe(i); }, "Unsubscribe");
  world()->services().Provide<IItemManagerService>(this);
}

void ItemManager::OnDestroy() {
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

void ItemManager::Subscribe(IItem* item) {
  if (!item) return;
  item->SetEffectFrequency(effectFrequencyScale);
  item->SetEffectStrenght(effectStrenghtScale);
  // A second enable of the same item keeps one set of handlers.
  Unsubscribe(item);
  item->onPickUp().AddListener(pickUp_);
  item->onDrop().AddListener(drop_);
  item->onDestroy().AddListener(destroy_);
}

void ItemManager::Unsubscribe(IItem* item) {
  if (!item) return;
  item->onPickUp().RemoveListener(pickUp_);
  item->onDrop().RemoveListener(drop_);
  item->onDestroy().RemoveListener(destroy_);
}

void ItemManager::PickUpEffect(IItem* item) {
  // Frequency is left alone: with a scale of 1, strength goes 1, 0 on pick-up, and back to 1 on
  // drop.
  if (item) item->SetEffectStrenght(0);
}

void ItemManager::DropEffect(IItem* item) {
  if (item) item->SetEffectStrenght(effectStrenghtScale);
}

}  // namespace Core
