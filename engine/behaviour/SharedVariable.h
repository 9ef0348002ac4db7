#pragma once
// A task field that may be shared by every task of one tree: bound by name to a variable of
// the tree instance, so tasks of the same tree read and write one value and tasks of other
// instances of the same asset do not see it. Unbound, it is the task's own value.
//
// In data a shared field is {"shared": "name"}; a field of a plain type may instead hold its
// own value. A field declared with a default name is bound to it unless the data names another.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine::BT {

class BehaviorTree;
class Task;

class SharedVariableBase {
 public:
  /// Registers the field with its task (declare it as a member: `SharedVariable<int> n{this};`).
  SharedVariableBase(Task* owner, std::string defaultName);
  virtual ~SharedVariableBase() = default;
  SharedVariableBase(const SharedVariableBase&) = delete;
  SharedVariableBase& operator=(const SharedVariableBase&) = delete;

  /// The tree variable it is bound to; empty: the task's own value.
  std::string name;
  bool IsShared() const { return !name.empty(); }
  /// Points the field at the tree's variable of its name (made on first use).
  virtual void Bind(BehaviorTree& tree) = 0;
};

template <class T>
class SharedVariable : public SharedVariableBase {
 public:
  explicit SharedVariable(Task* owner, std::string defaultName = {}) : SharedVariableBase(owner, std::move(defaultName)) {}

  T& Value() { return *slot_; }
  const T& Value() const { return *slot_; }
  void SetValue(T v) { *slot_ = std::move(v); }

  void Bind(BehaviorTree& tree) override;

  void VisitValue(FieldVisitor& v) {
    constexpr bool plain = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
                           std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3>;
    if (v.IsReading()) {
      if (v.CurrentKind() == NodeKind::Record) {
        v.InRecord([&] { v.Field("shared", name); });
        return;
      }
      if constexpr (plain) {
        name.clear();
        Visit(v, *slot_);
      } else {
        v.Error("expected {\"shared\": name}");
      }
      return;
    }
    if (IsShared() || !plain) {
      v.InRecord([&] { v.Field("shared", name); });
    } else if constexpr (plain) {
      Visit(v, *slot_);
    }
  }

 private:
  std::shared_ptr<T> slot_ = std::make_shared<T>();
};

}  // namespace Engine::BT

#include "engine/behaviour/BehaviorTree.h"

namespace Engine::BT {
template <class T>
void SharedVariable<T>::Bind(BehaviorTree& tree) {
  if (IsShared()) slot_ = tree.Variable<T>(name);
}
}  // namespace Engine::BT
