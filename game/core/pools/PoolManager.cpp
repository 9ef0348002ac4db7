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

Engine::GameObject* FindRoot(Engine::World& w) {
  for (Engine::Scene* s : Engine::SceneManager::Of(w).LoadedScenes())
    for (Engine::GameObject* root : s->GetRootGameObjects())
      if (root->name() == PoolManager::ObjectPoolName && !root->IsDestroyRequested()) return root;
  for (Engine::GameObject* root : w.PersistentScene()->GetRootGameObjects())
    if (root->name() == PoolManager::ObjectPoolName && !root->IsDestroyRequested()) return root;
  return nullptr;
}
}  // namespace

void PoolManager::Awake() {
  Singleton::Awake();
  if (IsDestroyRequested()) return;
  if (auto* registry = StageChangeRegistry::Instance())
    registry->RegisterBeforeStageChange(OrderedActionList::Action(this, &PoolManager::Wipe, "Wipe"), 10);
  Init();
  if (ShaderVariantCollection) {
    const auto started = std::chrono::steady_clock::now();
    ShaderVariantCollection->WarmUp();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Engine::Log::Info("Warmed up {} shaders in {}s", ShaderVariantCollection->variantCount(), seconds);
  }
}

void PoolManager::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("ShaderVariantCollection", ShaderVariantCollection);
}

void PoolManager::OnDestroy() {
  // The wipe would call a gone manager.
  if (StageChangeRegistry::HasInstance())
    StageChangeRegistry::Instance()->RemoveFromBeforeStageChange(OrderedActionList::Action(this, &PoolManager::Wipe), 10, true);
  // Delayed decommissions will not run; their streamed keys are still released.
  for (auto& pool : pending_) pool.onPoolDecommission->Invoke();
  pending_.clear();
  Singleton::OnDestroy();
}

void PoolManager::Init() {
  if (isInit && transform_ && Engine::Ref<Engine::Transform>(transform_).Get()) return;
  Engine::GameObject* root = FindRoot(*world());
  if (!root) {
    root = world()->CreateGameObject(ObjectPoolName);
    root->transform()->SetLocalScale({1, 1.15f, 1});
    if (gameObject()->scene()) world()->MoveGameObjectToScene(root, gameObject()->scene());
  }
  transform_ = root->transform();
  isInit = true;
}

PoolManager::ItemPool* PoolManager::Find(IPoolable* key) {
  for (auto& [k, p] : pools)
    if (k == key) return &p;
  return nullptr;
}
const PoolManager::ItemPool* PoolManager::Find(IPoolable* key) const {
  for (auto& [k, p] : pools)
    if (k == key) return &p;
  return nullptr;
}

void PoolManager::MakeInstance(IPoolable* key, ItemPool& pool) {
  Engine::GameObject* tpl = key->PoolableGameObject();
  if (!tpl) {
    Engine::Log::Error("Pool {} has no template object", key->name());
    return;
  }
  Engine::GameObject* made = world()->Instantiate(*tpl, Engine::Vector3{0, 0, 0}, Engine::Quaternion::identity(), pool.Parent);
  made->SetActive(false);
  pool.items->push_back(made);
  OnObjectCreated.Invoke(key, made);
}

void PoolManager::NewPool(IPoolable* key, int amount) {
  ItemPool pool;
  if (auto* managed = dynamic_cast<ManagedPoolableGameObject*>(key)) {
    // Bound to the reference, not the key: a delayed decommission may outlive the key asset.
    AssetReferenceGameObject reference = managed->reference;
    pool.onPoolDecommission->Add(Engine::Callback<>::Lambda(
        managed, [reference] { AddressableManager::Release(reference); }, "Release"));
  }
  Engine::GameObject* parent = world()->CreateGameObject(key->name());
  if (Engine::GameObject* tpl = key->PoolableGameObject()) tpl->SetActive(false);
  pool.Parent = parent->transform();
  parent->transform()->SetParent(transform_, false);
  pools.emplace_back(key, pool);
  for (int i = 0; i < amount; ++i) MakeInstance(key, pool);
  OnPoolCreation.Invoke(key);
}

void PoolManager::CreateItemPool(IPoolable* key, int amount, bool ExpandIfExists) {
  Init();
  if (!key) return NullKey();
  if (amount <= 0) Engine::Log::Error("Incorrect amount, must be greater than 0");
  if (ItemPool* pool = Find(key)) {
    const int size = static_cast<int>(pool->items->size());
    if (size >= amount) return;
    const int grow = ExpandIfExists ? amount : amount - size;
    ItemPool copy = *pool;
    for (int i = 0; i < grow; ++i) MakeInstance(key, copy);
    return;
  }
  NewPool(key, std::max(amount, 0));
}

void PoolManager::ExpandItemPool(IPoolable* key, int amount) {
  Init();
  if (!key) return NullKey();
  if (ItemPool* pool = Find(key)) {
    ItemPool copy = *pool;
    for (int i = 0; i < amount; ++i) MakeInstance(key, copy);
    return;
  }
  CreateItemPool(key, amount, false);
}

Engine::GameObject* PoolManager::FirstFree(const ItemPool& pool) const {
  for (Engine::GameObject* go : *pool.items)
    if (!go->activeSelf()) return go;
  return nullptr;
}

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
  return pool ? static_cast<int>(pool->items->size()) : 0;
}

std::vector<Engine::GameObject*> PoolManager::GetAllInUse(IPoolable* key) const {
  std::vector<Engine::GameObject*> out;
  const ItemPool* pool = Find(key);
  if (!pool) {
    MissingKey(key);
    return out;
  }
  for (Engine::GameObject* go : *pool->items)
    if (go->activeSelf()) out.push_back(go);
  return out;
}

Engine::GameObject* PoolManager::GetParentObjectPool(IPoolable* key, bool allowCreation, bool logError) {
  Init();
  if (!key) {
    NullKey();
    return nullptr;
  }
  if (ItemPool* pool = Find(key)) return pool->Parent->gameObject();
  if (allowCreation) {
    CreateItemPool(key, 1, false);
    ItemPool* pool = Find(key);
    return pool ? pool->Parent->gameObject() : nullptr;
  }
  if (logError) NoPool();
  return nullptr;
}

Engine::GameObject* PoolManager::ParentObjectsSequence::iterator::operator*() const {
  if (!fetched_) {
    value_ = seq_->manager_->GetParentObjectPool(seq_->keys_[index_], seq_->allowCreation_, seq_->logError_);
    fetched_ = true;
  }
  return value_;
}

void PoolManager::RemoveFromPool(Engine::GameObject* instance) {
  for (auto& [key, pool] : pools) {
    auto it = std::find(pool.items->begin(), pool.items->end(), instance);
    if (it == pool.items->end()) continue;
    pool.items->erase(it);
    world()->Destroy(instance);
    return;
  }
}

void PoolManager::DecommissionNow(const ItemPool& pool) {
  Engine::Ref<Engine::Transform> parent(pool.Parent);
  int children = parent.Get() ? parent->childCount() : 0;
  for (Engine::GameObject* go : *pool.items) {
    Engine::Ref<Engine::GameObject> alive(go);
    if (!alive.Get()) continue;
    if (parent.Get() && go->transform()->parent() == parent.Get()) --children;
    world()->Destroy(go);
  }
  pool.onPoolDecommission->Invoke();
  pool.items->clear();
  if (auto* p = parent.Get()) {
    Engine::Log::Info("Decommission {} pool", p->gameObject()->name());
    if (children == 0) world()->Destroy(p->gameObject());
  }
}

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
  ItemPool pool = *found;
  pools.erase(std::find_if(pools.begin(), pools.end(), [&](auto& e) { return e.first == key; }));
  Decommission(pool, delay);
  OnPoolDecommission.Invoke(key);
}

void PoolManager::DecommissionAllPools() {
  auto all = std::move(pools);
  pools.clear();
  for (auto& [key, pool] : all) Decommission(pool, 0);
}

void PoolManager::DeactivePool(IPoolable* key) {
  ItemPool* pool = Find(key);
  if (!pool) return MissingKey(key);
  for (Engine::GameObject* go : *pool->items)
    if (go->activeSelf()) go->SetActive(false);
}

void PoolManager::Wipe() {
  for (int i = static_cast<int>(pools.size()) - 1; i >= 0; --i) {
    IPoolable* key = pools[static_cast<size_t>(i)].first;
    if (key->HoldsCharacters()) DecommissionPool(key, 0);
    else DeactivePool(key);
  }
  std::string text = "Pool count after wipe:\n";
  for (auto& [key, pool] : pools) text += fmt::format("{}:{}\n", key->name(), pool.items->size());
  Engine::Log::Info("{}", text);
}

void PoolManager::DisableAll() {
  for (auto& [key, pool] : pools)
    for (Engine::GameObject* go : *pool.items) {
      if (!go->activeSelf()) continue;
      QuickKill(go);
      go->SetActive(false);
    }
}

void PoolManager::DisableAllDanger() {
  for (auto& [key, pool] : pools)
    for (Engine::GameObject* go : *pool.items) {
      if (!go->activeSelf()) continue;
      QuickKill(go);
      go->SetActive(false);
      go->SetActive(true);
      go->SetActive(false);
    }
}

}  // namespace Core
