/*
 * Keeps a pool of reusable game objects per key and picks out one that is switched off, making
 * another when none is free. An instance counts as in use while its own active flag is set, so
 * switching it off is what gives it back. The pools sit in a vector with index_ mapping keys to
 * positions, and both must change together. A pool's list, search hint and hidden indices live in
 * shared Items, which copies of the pool and the PoolSlot on each instance also reach. Before a
 * stage change, Wipe decommissions character pools and deactivates the others.
 */
#include "game/core/pools/PoolManager.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/pools/ManagedPoolableGameObject.h"

namespace Core {

ENGINE_REGISTER_CLASS(PoolManager, "Core.PoolManager");

namespace {
void NullKey() { Engine::Log::Error("Value cannot be null!"); }
void NoPool() { Engine::Log::Error("ItemPool does not exist Create it first"); }
void MissingKey(IPoolable* key) { Engine::Log::Error("The given key '{}' was not present in the pools", key ? key->name() : "null"); }

void QuickKill(Engine::GameObject* go) {
  for (IQuickKillable* k : go->GetComponents<IQuickKillable>()) k->QuickKill();
}

// Loaded scenes are searched before the persistent one. A root already due for destruction is
// passed over, so Init makes a new one instead of adopting it.
Engine::GameObject* FindRoot(Engine::World& w) {
  for (Engine::Scene* s : Engine::SceneManager::Of(w).LoadedScenes())
    for (Engine::GameObject* root : s->GetRootGameObjects())
      if (root->name() == PoolManager::ObjectPoolName && !root->IsDestroyRequested()) return root;
  for (Engine::GameObject* root : w.PersistentScene()->GetRootGameObjects())
    if (root->name() == PoolManager::ObjectPoolName && !root->IsDestroyRequested()) return root;
  return nullptr;
}
}  // namespace

// Lowers its pool's hint when its instance is switched off, so the next request looks there.
class PoolSlot : public Engine::Component {
 public:
  // Weak, so an instance does not keep its pool's Items alive, and the callbacks do nothing once
  // they are gone.
  std::weak_ptr<PoolManager::Items> items;
  size_t index = 0;
  void OnDisable() override {
    auto s = items.lock();
    if (!s) return;
    // The hint is a lower bound for the search: with the hint at 5, switching off instance 2 moves
    // it to 2.
    s->firstMaybeFree = std::min(s->firstMaybeFree, index);
    // Still active by its own flag means a parent was switched off. The instance is not free yet,
    // but switching it off later may bring no callback, so its index is remembered for FirstFree.
    if (gameObject()->activeSelf() && std::find(s->hidden.begin(), s->hidden.end(), index) == s->hidden.end())
      s->hidden.push_back(index);
  }
  void OnEnable() override {
    if (auto s = items.lock()) std::erase(s->hidden, index);
  }
  ENGINE_CLONEABLE(PoolSlot)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

// By index, holding each list: the handlers these calls run may ask the pools for more.
template <class F>
void PoolManager::ForEachInUse(F f) {
  for (size_t p = 0; p < pools.size(); ++p) {
    auto items = pools[p].second.items;
    for (size_t i = 0; i < items->list.size(); ++i)
      if (Engine::GameObject* go = items->list[i].Get(); go && go->activeSelf()) f(go);
  }
}

// Counts living instances, on or off; entries whose object was destroyed stay in the list until
// DropDead, so this can be below list.size().
int PoolManager::Items::Count() const {
  int n = 0;
  for (auto& r : list)
    if (r.Get()) ++n;
  return n;
}

void PoolManager::Awake() {
  Singleton::Awake();
  // The base Awake may have requested this object's destruction; such a manager must not register
  // a wipe or make a root.
  if (IsDestroyRequested()) return;
  RegisterWipe(StageChangeRegistry::Instance());
  // Made on demand before the managers' scene is there: the wipe goes in once the registry
  // is, and again into a registry that replaces it.
  StartRoutine(WatchRegistry());
  Init();
  if (ShaderVariantCollection) {
    const auto started = std::chrono::steady_clock::now();
    ShaderVariantCollection->WarmUp();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Engine::Log::Info("Warmed up {} shaders in {}s", ShaderVariantCollection->variantCount(), seconds);
  }
}

// Does nothing for a null registry or the one already registered with, so Awake and WatchRegistry
// can both call it without adding Wipe twice. OnDestroy removes it with the same order value, 10.
void PoolManager::RegisterWipe(StageChangeRegistry* registry) {
  if (!registry || wipeRegistry_.Get() == registry) return;
  registry->RegisterBeforeStageChange(OrderedActionList::Action(this, &PoolManager::Wipe, "Wipe"), 10);
  wipeRegistry_ = registry;
}

Engine::Routine PoolManager::WatchRegistry() {
  Engine::Ref<PoolManager> self(this);
  while (true) {
    // Captures a Ref instead of this, so the condition simply stays false once the manager is
    // gone.
    co_await Engine::WaitUntil([self] {
      auto* m = self.Get();
      return m && StageChangeRegistry::HasInstance() && m->wipeRegistry_.Get() != StageChangeRegistry::Instance();
    });
    RegisterWipe(StageChangeRegistry::Instance());
  }
}

void PoolManager::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("ShaderVariantCollection", ShaderVariantCollection);
}

void PoolManager::OnDestroy() {
  // The wipe would call a gone manager.
  if (auto* registry = wipeRegistry_.Get())
    registry->RemoveFromBeforeStageChange(OrderedActionList::Action(this, &PoolManager::Wipe), 10, true);
  wipeRegistry_ = nullptr;
  // Delayed decommissions will not run; their streamed keys are still released.
  for (auto& pool : pending_) pool.onPoolDecommission->Invoke();
  pending_.clear();
  Singleton::OnDestroy();
}

// Cheap to repeat, which lets the pool methods call it first and work even before Awake. It runs
// again when the root transform no longer exists.
void PoolManager::Init() {
  if (isInit && transform_.Get()) return;
  Engine::GameObject* root = FindRoot(*world());
  if (!root) {
    root = world()->CreateGameObject(ObjectPoolName);
    root->transform()->SetLocalScale({1, 1.15f, 1});
    if (gameObject()->scene()) world()->MoveGameObjectToScene(root, gameObject()->scene());
  }
  transform_ = root->transform();
  isInit = true;
}

// Erasing from pools shifts the later entries: after removing position 1 of three, the entry at 2
// sits at 1 and its stored index would be wrong.
void PoolManager::Reindex() {
  index_.clear();
  for (size_t i = 0; i < pools.size(); ++i) index_[pools[i].first] = i;
}

// The pointer leads into the pools vector, so adding or removing a pool can invalidate it. Callers
// that run handlers take a copy of the ItemPool first.
PoolManager::ItemPool* PoolManager::Find(IPoolable* key) {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &pools[it->second].second;
}
const PoolManager::ItemPool* PoolManager::Find(IPoolable* key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &pools[it->second].second;
}

// The pool passed in may be a copy, since the list is reached through shared Items. The instance
// is switched off before it has a PoolSlot, so the hint is lowered here by hand. A missing
// template is logged and adds nothing.
void PoolManager::MakeInstance(IPoolable* key, ItemPool& pool) {
  Engine::GameObject* tpl = key->PoolableGameObject();
  if (!tpl) {
    Engine::Log::Error("Pool {} has no template object", key->name());
    return;
  }
  Engine::GameObject* made =
      world()->Instantiate(*tpl, Engine::Vector3{0, 0, 0}, Engine::Quaternion::identity(), pool.Parent.Get());
  made->SetActive(false);
  auto* slot = made->AddComponent<PoolSlot>();
  slot->items = pool.items;
  slot->index = pool.items->list.size();
  pool.items->firstMaybeFree = std::min(pool.items->firstMaybeFree, slot->index);
  pool.items->list.emplace_back(made);
  OnObjectCreated.Invoke(key, made);
}

void PoolManager::NewPool(IPoolable* key, int amount) {
  ItemPool pool;
  if (auto* asset = dynamic_cast<Engine::DataAsset*>(key)) pool.keyAlive = asset->weak_from_this().lock();
  if (auto* managed = dynamic_cast<ManagedPoolableGameObject*>(key)) {
    // Bound to the reference, not the key: a delayed decommission may outlive the key asset.
    AssetReferenceGameObject reference = managed->reference;
    pool.onPoolDecommission->Add(Engine::Callback<>::Lambda(
        managed, [reference] { AddressableManager::Release(reference); }, "Release"));
  }
  Engine::GameObject* parent = world()->CreateGameObject(key->name());
  if (Engine::GameObject* tpl = key->PoolableGameObject()) tpl->SetActive(false);
  pool.Parent = parent->transform();
  parent->transform()->SetParent(transform_.Get(), false);
  // Stored before any instance is made, so an OnObjectCreated handler can already find the pool.
  // The local copy shares Items with the stored one, so filling it fills both.
  pools.emplace_back(key, pool);
  index_[key] = pools.size() - 1;
  for (int i = 0; i < amount; ++i) MakeInstance(key, pool);
  OnPoolCreation.Invoke(key);
}

void PoolManager::CreateItemPool(IPoolable* key, int amount, bool ExpandIfExists) {
  Init();
  if (!key) return NullKey();
  if (amount <= 0) Engine::Log::Error("Incorrect amount, must be greater than 0");
  if (ItemPool* pool = Find(key)) {
    // Destroyed entries go first, so that size counts only living instances.
    DropDead(*pool->items);
    const int size = static_cast<int>(pool->items->list.size());
    if (size >= amount) return;
    // With 3 instances and an amount of 5, this adds 2, or 5 when ExpandIfExists is set. A pool
    // already at the amount has returned above, whatever the flag.
    const int grow = ExpandIfExists ? amount : amount - size;
    ItemPool copy = *pool;
    for (int i = 0; i < grow; ++i) MakeInstance(key, copy);
    return;
  }
  // A zero or negative amount has been logged by now and still creates an empty pool.
  NewPool(key, std::max(amount, 0));
}

void PoolManager::ExpandItemPool(IPoolable* key, int amount) {
  Init();
  if (!key) return NullKey();
  if (ItemPool* pool = Find(key)) {
    // MakeInstance raises OnObjectCreated, and a handler that creates another pool may move the
    // vector's elements; the copy stays valid.
    ItemPool copy = *pool;
    for (int i = 0; i < amount; ++i) MakeInstance(key, copy);
    return;
  }
  CreateItemPool(key, amount, false);
}

void PoolManager::DropDead(Items& items) {
  auto& list = items.list;
  if (std::all_of(list.begin(), list.end(), [](auto& r) { return r.Get() != nullptr; })) return;
  std::erase_if(list, [](const Engine::Ref<Engine::GameObject>& r) { return r.Get() == nullptr; });
  Reslot(items);
}

// Brings the bookkeeping back in line after entries were erased: slot indices follow the new
// positions, hidden is rebuilt, and the hint returns to 0, which is too low at worst.
void PoolManager::Reslot(Items& items) {
  items.hidden.clear();
  for (size_t i = 0; i < items.list.size(); ++i) {
    Engine::GameObject* go = items.list[i].Get();
    if (!go) continue;
    if (auto* slot = go->GetComponent<PoolSlot>()) slot->index = i;
    if (go->activeSelf() && !go->activeInHierarchy()) items.hidden.push_back(i);
  }
  items.firstMaybeFree = 0;
}

Engine::GameObject* PoolManager::ScanFree(Items& items, size_t from) {
  auto& list = items.list;
  for (size_t i = from; i < list.size(); ++i) {
    Engine::GameObject* go = list[i].Get();
    if (!go) {
      // Destroyed together with what it was moved under: forget it and look again.
      DropDead(items);
      return ScanFree(items, 0);
    }
    if (!go->activeSelf()) {
      // Only a scan that began at the hint proves the entries before i are in use. With the hint
      // at 2, entries 2 and 3 on and 4 off, it moves to 4.
      if (from == items.firstMaybeFree) items.firstMaybeFree = i;
      return go;
    }
  }
  if (from == items.firstMaybeFree) items.firstMaybeFree = list.size();
  return nullptr;
}

Engine::GameObject* PoolManager::FirstFree(const ItemPool& pool) const {
  Items& items = *pool.items;
  const size_t from = items.firstMaybeFree;
  // One given back while hidden may sit before the hint: the earliest free one comes first.
  size_t earliestHidden = items.list.size();
  // With the hint at 4 and instance 1 switched off under an inactive parent, the scan from 4 would
  // miss it; this finds it.
  for (size_t i : items.hidden)
    if (i < from && i < earliestHidden)
      if (Engine::GameObject* go = items.list[i].Get(); go && !go->activeSelf()) earliestHidden = i;
  if (earliestHidden < items.list.size()) return items.list[earliestHidden].Get();
  if (Engine::GameObject* go = ScanFree(items, from)) return go;
  // An instance switched off while already hidden under a switched-off parent tells no one;
  // before the pool grows, the ones in use are looked over once more.
  const size_t known = std::min(from, items.list.size());
  // The scan may have dropped dead entries, so the bound is capped at the list's current size.
  for (size_t i = 0; i < known; ++i) {
    Engine::GameObject* go = items.list[i].Get();
    if (go && !go->activeSelf()) {
      items.firstMaybeFree = i;
      return go;
    }
  }
  return nullptr;
}

// The object comes back switched off and is not reserved: until the caller activates it, another
// request for the key can return the same one. The result is null for a null or disallowed key, or
// when no instance could be made.
Engine::GameObject* PoolManager::GetItem(IPoolable* key, bool allowCreation) {
  Init();
  if (!key) {
    NullKey();
    return nullptr;
  }
  if (!key->Allowed()) return nullptr;
  if (ItemPool* pool = Find(key)) {
    if (Engine::GameObject* free = FirstFree(*pool)) return free;
    ItemPool copy = *pool;
    MakeInstance(key, copy);
    return FirstFree(copy);
  }
  if (!allowCreation) {
    NoPool();
    return nullptr;
  }
  CreateItemPool(key, 1, false);
  ItemPool* pool = Find(key);
  return pool ? FirstFree(*pool) : nullptr;
}

Engine::GameObject* PoolManager::GetItem(IPoolable* key, Engine::Vector3 position, Engine::Quaternion rotation,
                                         bool allowCreation, bool activeSelfState) {
  Engine::GameObject* go = GetItem(key, allowCreation);
  if (!go) return nullptr;
  // Placed before activation, so code that runs on enable sees the final position and rotation.
  go->transform()->SetPositionAndRotation(position, rotation);
  go->SetActive(activeSelfState);
  return go;
}

int PoolManager::GetSize(IPoolable* key) const {
  if (!key) {
    NullKey();
    return 0;
  }
  const ItemPool* pool = Find(key);
  return pool ? pool->items->Count() : 0;
}

// Returns a snapshot, so the caller can switch instances off while walking it. Destroyed entries
// are left out, and an unknown key is logged and gives an empty vector.
std::vector<Engine::GameObject*> PoolManager::GetAllInUse(IPoolable* key) const {
  std::vector<Engine::GameObject*> out;
  const ItemPool* pool = Find(key);
  if (!pool) {
    MissingKey(key);
    return out;
  }
  for (auto& r : pool->items->list)
    if (Engine::GameObject* go = r.Get(); go && go->activeSelf()) out.push_back(go);
  return out;
}

Engine::GameObject* PoolManager::GetParentObjectPool(IPoolable* key, bool allowCreation, bool logError) {
  Init();
  if (!key) {
    NullKey();
    return nullptr;
  }
  if (ItemPool* pool = Find(key)) return pool->Parent.Get() ? pool->Parent->gameObject() : nullptr;
  if (allowCreation) {
    CreateItemPool(key, 1, false);
    ItemPool* pool = Find(key);
    return pool && pool->Parent.Get() ? pool->Parent->gameObject() : nullptr;
  }
  if (logError) NoPool();
  return nullptr;
}

Engine::GameObject* PoolManager::ParentObjectsSequence::iterator::operator*() const {
  // The lookup waits for the first dereference and its result is kept, even when null, so reading
  // the same position again neither creates a pool nor logs twice.
  if (!fetched_) {
    value_ = seq_->manager_->GetParentObjectPool(seq_->keys_[index_], seq_->allowCreation_, seq_->logError_);
    fetched_ = true;
  }
  return value_;
}

void PoolManager::RemoveFromPool(Engine::GameObject* instance) {
  if (!instance) return;
  for (auto& [key, pool] : pools) {
    auto& list = pool.items->list;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& r) { return r.Get() == instance; });
    if (it == list.end()) continue;
    // Leaves the list before being destroyed, and Reslot then corrects the indices that shifted.
    // An object found in no pool is left alone, not destroyed.
    list.erase(it);
    Reslot(*pool.items);
    world()->Destroy(instance);
    return;
  }
}

void PoolManager::DecommissionNow(const ItemPool& pool) {
  Engine::Transform* parent = pool.Parent.Get();
  // Starts from all direct children and subtracts the pool's own instances. With 5 children of
  // which 4 are instances, 1 remains, so the parent is kept for the foreign object.
  int children = parent ? parent->childCount() : 0;
  for (auto& r : pool.items->list) {
    Engine::GameObject* go = r.Get();
    if (!go) continue;
    if (parent && go->transform()->parent() == parent) --children;
    world()->Destroy(go);
  }
  // For streamed keys this gives the template reference back, after destruction of the instances
  // has been requested.
  pool.onPoolDecommission->Invoke();
  pool.items->list.clear();
  pool.items->firstMaybeFree = 0;
  if (parent) {
    Engine::Log::Info("Decommission {} pool", parent->gameObject()->name());
    if (children == 0) world()->Destroy(parent->gameObject());
  }
}

// Takes the pool by value, as its entry in pools is gone by the time this resumes. Shared Items
// identify the pending record, which is removed first so that OnDestroy does not run its release a
// second time.
Engine::Routine PoolManager::DecommissionLater(ItemPool pool, float delay) {
  co_await Engine::WaitForSeconds(delay);
  auto it = std::find_if(pending_.begin(), pending_.end(), [&](const ItemPool& p) { return p.items == pool.items; });
  if (it != pending_.end()) pending_.erase(it);
  DecommissionNow(pool);
}

void PoolManager::Decommission(ItemPool pool, float delay) {
  if (delay == 0) {
    DecommissionNow(pool);
    return;
  }
  pending_.push_back(pool);
  StartRoutine(DecommissionLater(pool, delay));
}

void PoolManager::DecommissionPool(IPoolable* key, float delay) {
  ItemPool* found = Find(key);
  if (!found) return MissingKey(key);
  // Copied before the erase, which invalidates found. The index is rebuilt before Decommission so
  // that handlers see consistent pools. With a delay, OnPoolDecommission is still raised at once.
  ItemPool pool = *found;
  pools.erase(std::find_if(pools.begin(), pools.end(), [&](auto& e) { return e.first == key; }));
  Reindex();
  Decommission(pool, delay);
  OnPoolDecommission.Invoke(key);
}

void PoolManager::DecommissionAllPools() {
  // The pools are moved out first, so a handler that asks for an item during destruction starts
  // from an empty manager and does not disturb this loop.
  auto all = std::move(pools);
  pools.clear();
  index_.clear();
  for (auto& [key, pool] : all) Decommission(pool, 0);
}

void PoolManager::DeactivePool(IPoolable* key) {
  ItemPool* pool = Find(key);
  if (!pool) return MissingKey(key);
  // By index: a handler run by the deactivation may ask the pool for more.
  auto items = pool->items;
  for (size_t i = 0; i < items->list.size(); ++i)
    if (Engine::GameObject* go = items->list[i].Get(); go && go->activeSelf()) go->SetActive(false);
}

void PoolManager::Wipe() {
  // Runs backwards because DecommissionPool erases the entry at i; the positions still to be
  // visited do not shift.
  for (int i = static_cast<int>(pools.size()) - 1; i >= 0; --i) {
    IPoolable* key = pools[static_cast<size_t>(i)].first;
    if (key->HoldsCharacters()) DecommissionPool(key, 0);
    else DeactivePool(key);
  }
  std::string text = "Pool count after wipe:\n";
  for (auto& [key, pool] : pools) text += fmt::format("{}:{}\n", key->name(), pool.items->Count());
  Engine::Log::Info("{}", text);
}

void PoolManager::DisableAll() {
  ForEachInUse([](Engine::GameObject* go) {
    // Killed while still active, then switched off, which returns the instance to its pool.
    QuickKill(go);
    go->SetActive(false);
  });
}

void PoolManager::DisableAllDanger() {
  ForEachInUse([](Engine::GameObject* go) {
    QuickKill(go);
    go->SetActive(false);
    // Sends the instance through one more round of enabling and disabling after it was switched
    // off; it ends up free, as in DisableAll.
    go->SetActive(true);
    go->SetActive(false);
  });
}

}  // namespace Core
