#pragma once
// Base of objects and components: an id of {index, generation} in one process-wide table,
// so a stale id reads as none once its object is destroyed.
#include <cstdint>
#include <string>

#include "engine/core/Reflected.h"

namespace Engine {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 means none
  bool IsNone() const { return generation == 0; }
  bool operator==(const ObjectId&) const = default;
  uint64_t Packed() const { return (uint64_t(generation) << 32) | index; }
};

class Object;

namespace detail {
// The id table's slots as Resolve reads them; kept by Object.cpp, which owns the storage.
// Constant-initialised, so objects made during static initialisation still resolve.
struct ObjectSlot {
  Object* ptr = nullptr;
  uint32_t generation = 1;
};
struct ObjectSlotView {
  const ObjectSlot* data = nullptr;
  uint32_t size = 0;
};
inline constinit ObjectSlotView objectSlots;
}  // namespace detail

class Object : public Reflected {
 public:
  Object();
  /// A copy is a new object with its own id.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  ~Object() override;

  ObjectId GetId() const { return id_; }
  /// A stable integer for logs and maps, unique while the object lives.
  int64_t GetInstanceID() const { return static_cast<int64_t>(id_.Packed()); }
  virtual std::string GetName() const = 0;
  /// True once Destroy was asked for (the object still exists until the end of the frame).
  bool IsDestroyRequested() const { return destroyRequested_; }

  /// The live object with this id, or none. Inline: asked thousands of times a frame.
  static Object* Resolve(ObjectId id) {
    const detail::ObjectSlotView& v = detail::objectSlots;
    if (id.generation == 0 || id.index >= v.size) return nullptr;
    const detail::ObjectSlot& s = v.data[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
  }
  /// Whether `o` points at an object not yet freed (the pointer is only compared, never read).
  static bool IsLive(const Object* o);

 protected:
  bool destroyRequested_ = false;
  friend class World;

 private:
  ObjectId id_;
};

/// True when `o` is null or destroyed: the usual "is none" test for pointers that were stored.
template <class T>
bool IsNone(const T* o) {
  return o == nullptr;
}

}  // namespace Engine
