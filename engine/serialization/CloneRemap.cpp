/*
 * Builds a table from each original's packed id to its clone, then walks the fields of the cloned
 * components and swaps the ids found in it. Copying fields from one component to another is a
 * separate path, which hands both sides to CopyFields.
 */
#include "engine/serialization/CloneRemap.h"

#include <unordered_map>

#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/serialization/Json.h"

namespace Engine::Serialization {

namespace {
// Walks fields without data: only object references change.
class RemapWalker final : public FieldVisitor {
 public:
  explicit RemapWalker(const std::unordered_map<uint64_t, Object*>& m) : map_(m) {}
  Mode mode() const override { return Mode::Walk; }
  bool EnterField(std::string_view) override { return true; }
  void ExitField() override {}
  bool EnterObject() override { return true; }
  void ExitObject() override {}
  bool EnterArray(size_t&) override { return true; }
  void EnterElement(size_t) override {}
  void ExitElement() override {}
  void ExitArray() override {}
  bool IsNull() override { return false; }
  void WriteNull() override {}
  bool TypeName(std::string&) override { return true; }
  void Error(std::string_view) override {}
  void Bool(bool&) override {}
  void Int(int64_t&, int64_t, int64_t) override {}
  void Float(double&) override {}
  void String(std::string&) override {}
  void Enum(int64_t&, std::span<const EnumEntry>) override {}
  void Floats(float*, std::span<const char* const>) override {}
  void Asset(std::shared_ptr<DataAsset>&, bool (*)(const DataAsset&), std::string_view) override {}
  // With pairs (A, A2) and (B, B2), a field of A2 that still holds B's id gets B2's; an id that is
  // no key of the map stays as it is.
  void ObjectRef(ObjectId& id, const ObjectRefTarget&) override {
    if (auto it = map_.find(id.Packed()); it != map_.end()) id = it->second->GetId();
  }

 private:
  const std::unordered_map<uint64_t, Object*>& map_;
};
}  // namespace

void RemapClonedReferences(const ClonePairs& pairs) {
  std::unordered_map<uint64_t, Object*> map;
  map.reserve(pairs.size());
  // The map has to be full before the first walk, since a component may refer to an object that
  // comes later in the pairs.
  for (auto& [from, to] : pairs) map[from->GetId().Packed()] = to;
  RemapWalker walker(map);
  // Objects that are not components are skipped here and serve only as targets in the map.
  for (auto& [from, to] : pairs)
    if (auto* c = dynamic_cast<Component*>(to)) c->VisitFields(walker);
}

void CopyComponentFields(const Reflected& from, Reflected& to) {
  // Visiting does not change the source; the visitor interface is just not const.
  CopyFields(const_cast<Reflected&>(from), to);
}

}  // namespace Engine::Serialization
