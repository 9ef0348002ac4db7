#pragma once
// Hands out game objects from per-key pools so nothing is made or destroyed during play. An
// instance is in use while active and free while inactive; users give it back by deactivating it.
#include <functional>
#include <memory>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/core/Singleton.h"
#include "game/core/pools/IPoolable.h"
#include "game/core/pools/ShaderVariantCollection.h"

namespace Engine {
class Transform;
}

namespace Core {

class StageChangeRegistry;

class PoolManager : public Singleton<PoolManager>, public CanCreateSingletonInstanceAtGetAttribute {
 public:
  static constexpr const char* ObjectPoolName = "ObjectPool";

  /// A pool's instances in creation order, held weakly: one destroyed with whatever it was
  /// moved under reads as none and is dropped, never read.
  struct Items {
    std::vector<Engine::Ref<Engine::GameObject>> list;
    /// No free instance sits before this index (lowered when an instance is made or switched
    /// off), so handing out the earliest free one does not walk the ones in use.
    size_t firstMaybeFree = 0;
    /// Slots switched off by a parent while still on themselves: they can be given back
    /// without a word, so a request looks at them before trusting the hint.
    std::vector<size_t> hidden;
    int Count() const;
  };
  struct ItemPool {
    std::shared_ptr<Items> items = std::make_shared<Items>();
    Engine::Ref<Engine::Transform> Parent;
    std::shared_ptr<Engine::Multicast<>> onPoolDecommission = std::make_shared<Engine::Multicast<>>();
    /// The key's data asset, held while the pool is: unloading a stage frees unused assets,
    /// and the key is read again at the next wipe.
    std::shared_ptr<const void> keyAlive;
  };

  /// Dictionary order: the order keys were added.
  std::vector<std::pair<IPoolable*, ItemPool>> pools;
  Engine::Ref<Engine::Transform> transform_;
  bool isInit = false;
  Engine::Multicast<IPoolable*, Engine::GameObject*> OnObjectCreated;
  Engine::Multicast<IPoolable*> OnPoolCreation;
  Engine::Multicast<IPoolable*> OnPoolDecommission;
  /// Read ahead once when the manager wakes; none by default.
  std::shared_ptr<Core::ShaderVariantCollection> ShaderVariantCollection;

  /// GetParentObjectPool per key, asked only as the walk reaches that key.
  class ParentObjectsSequence {
   public:
    class iterator {
     public:
      using value_type = Engine::GameObject*;
      using difference_type = std::ptrdiff_t;
      iterator() = default;
      iterator(const ParentObjectsSequence* seq, size_t index) : seq_(seq), index_(index) {}
      Engine::GameObject* operator*() const;
      iterator& operator++() {
        ++index_;
        fetched_ = false;
        return *this;
      }
      void operator++(int) { ++*this; }
      bool operator==(const iterator& o) const { return index_ == o.index_; }

     private:
      const ParentObjectsSequence* seq_ = nullptr;
      size_t index_ = 0;
      mutable bool fetched_ = false;
      mutable Engine::GameObject* value_ = nullptr;
    };
    ParentObjectsSequence(PoolManager* manager, std::vector<IPoolable*> keys, bool allowCreation, bool logError)
        : manager_(manager), keys_(std::move(keys)), allowCreation_(allowCreation), logError_(logError) {}
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, keys_.size()); }

   private:
    PoolManager* manager_;
    std::vector<IPoolable*> keys_;
    bool allowCreation_, logError_;
  };

  void CreateItemPool(IPoolable* key, int amount, bool ExpandIfExists);
  void ExpandItemPool(IPoolable* key, int amount);
  Engine::GameObject* GetItem(IPoolable* key, bool allowCreation);
  Engine::GameObject* GetItem(IPoolable* key, Engine::Vector3 position, Engine::Quaternion rotation, bool allowCreation,
                              bool activeSelfState);
  bool PoolExists(IPoolable* key) const { return Find(key) != nullptr; }
  int GetSize(IPoolable* key) const;
  std::vector<Engine::GameObject*> GetAllInUse(IPoolable* key) const;
  Engine::GameObject* GetParentObjectPool(IPoolable* key, bool allowCreation, bool logError);
  /// Lazy: walking the sequence asks for (and may create) each pool in turn. Do not keep it past
  /// the manager's life.
  ParentObjectsSequence GetParentObjectsPool(std::vector<IPoolable*> keys, bool allowCreation, bool logError) {
    return ParentObjectsSequence(this, std::move(keys), allowCreation, logError);
  }
  void RemoveFromPool(Engine::GameObject* instance);
  void DecommissionPool(IPoolable* key, float delay);
  void DecommissionAllPools();
  void DeactivePool(IPoolable* key);
  void Wipe();
  void DisableAll();
  void DisableAllDanger();

  void Awake() override;
  void OnDestroy() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(PoolManager)

 private:
  void Init();
  ItemPool* Find(IPoolable* key);
  const ItemPool* Find(IPoolable* key) const;
  void NewPool(IPoolable* key, int amount);
  void MakeInstance(IPoolable* key, ItemPool& pool);
  Engine::GameObject* FirstFree(const ItemPool& pool) const;
  /// The earliest free instance from the hint on; none when every instance is in use.
  static Engine::GameObject* ScanFree(Items& items, size_t from);
  static void DropDead(Items& items);
  /// Slots learn their places again after instances left the list.
  static void Reslot(Items& items);
  void Decommission(ItemPool pool, float delay);
  void DecommissionNow(const ItemPool& pool);
  Engine::Routine DecommissionLater(ItemPool pool, float delay);
  /// Pools waiting out a delayed decommission: released even when the manager goes first.
  std::vector<ItemPool> pending_;
  /// Pools by key, beside the ordered list: a request finds its pool without a walk.
  std::unordered_map<IPoolable*, size_t> index_;
  void Reindex();
  template <class F>
  void ForEachInUse(F f);
  void RegisterWipe(StageChangeRegistry* registry);
  Engine::Routine WatchRegistry();
  Engine::Ref<StageChangeRegistry> wipeRegistry_;
};

}  // namespace Core
