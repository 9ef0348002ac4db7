#include "engine/scene/Object.h"

#include <unordered_set>
#include <vector>

namespace Engine {
namespace {
using Slot = detail::ObjectSlot;
struct Table {
  std::vector<Slot> slots{Slot{}};  // index 0 is never used
  std::vector<uint32_t> freeList;
  std::unordered_set<const Object*> live;  // lets engine calls reject a freed pointer unread
  // Resolve reads the slots through the published view; objects outliving the table resolve as none.
  void Publish() { detail::objectSlots = {slots.data(), static_cast<uint32_t>(slots.size())}; }
  ~Table() { detail::objectSlots = {}; }
};
Table& Tab() {
  static Table t;
  return t;
}
ObjectId Acquire(Object* o) {
  auto& t = Tab();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
    t.Publish();
  }
  t.slots[index].ptr = o;
  t.live.insert(o);
  return ObjectId{index, t.slots[index].generation};
}
void ReleaseId(ObjectId id) {
  auto& t = Tab();
  if (id.index == 0 || id.index >= t.slots.size()) return;
  auto& s = t.slots[id.index];
  if (s.generation != id.generation) return;
  t.live.erase(s.ptr);
  s.ptr = nullptr;
  if (++s.generation == 0) s.generation = 1;
  t.freeList.push_back(id.index);
}
}  // namespace

Object::Object() : id_(Acquire(this)) {}
Object::Object(const Object&) : Reflected(), id_(Acquire(this)) {}
Object::~Object() { ReleaseId(id_); }

bool Object::IsLive(const Object* o) { return o && Tab().live.count(o) != 0; }

}  // namespace Engine
