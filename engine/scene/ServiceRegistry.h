#pragma once
// The services of one world: one slot per service interface, holding a weak handle to the
// component that provides it. A provider sets its slots when it wakes and withdraws them when
// it goes; a slot whose provider was destroyed (or has run its OnDestroy) reads as none, so
// nothing reaches a provider that is gone and two worlds never see each other's services.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class World;

class ServiceRegistry final : public WorldSystem {
 public:
  /// The registry of the world `c` lives in; the current world's when `c` is none or not in a
  /// world; none when there is no world at all.
  static ServiceRegistry* Of(const Component* c);

  /// `provider` (a component of this world, awake) serves `I` until it withdraws or goes; it
  /// replaces an earlier provider of `I`. None empties the slot.
  template <class I>
  void Provide(I* provider) {
    SetSlot(SlotOf<I>(), provider ? AsComponent<I>(provider) : nullptr, static_cast<void*>(provider));
  }
  /// Empties the slot of `I` when `provider` holds it (a newer provider keeps its slot).
  template <class I>
  void Withdraw(const I* provider) {
    if (provider) ClearSlot(SlotOf<I>(), AsComponent<I>(provider));
  }
  /// Empties every slot `provider` holds.
  void WithdrawAll(const Component* provider);

  /// The provider of `I`, or none. Valid for the current call only: keep the registry, not it.
  template <class I>
  [[nodiscard]] I* Get() const {
    return static_cast<I*>(Resolve(SlotOf<I>()));
  }
  /// The component that provides `I` (its object is the manager's), or none.
  template <class I>
  [[nodiscard]] Component* ProviderOf() const {
    return Resolve(SlotOf<I>()) ? const_cast<Component*>(slots_[SlotOf<I>()].component) : nullptr;
  }
  /// The provider of `I` in the world of `near` (any object; the current world when it is none
  /// or not a component in a world), or none.
  template <class I, class C>
  [[nodiscard]] static I* Find(const C* near) {
    ServiceRegistry* r = Of(near ? AsComponent<C>(near) : nullptr);
    return r ? r->Get<I>() : nullptr;
  }

  /// State of type `T` kept per world (call logs, tallies), made on first use and freed with
  /// the world after its last object.
  template <class T>
  T& State() {
    const size_t slot = SlotOf<T>();
    if (states_.size() <= slot) states_.resize(slot + 1);
    if (!states_[slot]) states_[slot] = std::make_shared<T>();
    return *static_cast<T*>(states_[slot].get());
  }

 private:
  struct Slot {
    ObjectId id;
    const Component* component = nullptr;  // read only after `id` resolved
    void* service = nullptr;               // the provider as `I*`
  };
  static size_t NextSlot();
  template <class I>
  static size_t SlotOf() {
    static const size_t slot = NextSlot();
    return slot;
  }
  template <class I>
  static const Component* AsComponent(const I* p) {
    if constexpr (std::is_convertible_v<const I*, const Component*>)
      return p;
    else
      return dynamic_cast<const Component*>(p);
  }
  void SetSlot(size_t slot, const Component* component, void* service);
  void ClearSlot(size_t slot, const Component* component);
  void* Resolve(size_t slot) const;

  std::vector<Slot> slots_;
  std::vector<std::shared_ptr<void>> states_;
};

}  // namespace Engine
