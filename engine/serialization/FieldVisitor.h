#pragma once
// One description of a class's fields serves reading JSON, writing JSON and walking the fields
// (copying, remapping references of clones). A class lists its fields once:
//
//   void VisitFields(Engine::FieldVisitor& v) override {
//     Base::VisitFields(v);
//     v.Field("speed", speed);
//     v.Field("attack", attack);      // std::shared_ptr<AttackSO>: a data asset by path
//     v.Field("modules", modules);    // std::vector<std::unique_ptr<Module>>: {"type": ...}
//     v.Field("target", target);      // Ref<GameObject>: a local id, or a template path
//   }
//
// Plain records give themselves a non-virtual `void VisitFields(FieldVisitor&)`; value-like
// types that are stored as one JSON value give themselves `void VisitValue(FieldVisitor&)`.
// Reading keeps the current value of every field the data does not mention.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Reflected.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"

namespace Engine {

class GameObject;
class Component;

/// How an object reference field matches what it points at.
struct ObjectRefTarget {
  /// Gives the object of the wanted type for a found object (a component's object, an object's
  /// component), or none when it does not fit.
  Object* (*fit)(Object*);
  std::string (*typeName)();
};

/// What the data holds at the reader's current place.
enum class NodeKind { None, Null, Bool, Integer, Number, String, List, Record };

class FieldVisitor {
 public:
  enum class Mode { Read, Write, Walk };
  virtual ~FieldVisitor() = default;
  virtual Mode mode() const = 0;
  bool IsReading() const { return mode() == Mode::Read; }
  bool IsWriting() const { return mode() == Mode::Write; }

  /// Visits one named field of the current record; false when reading and the data lacks it.
  template <class T>
  bool Field(std::string_view name, T& value);
  /// As above; reading, `check(value)` then says what is wrong with the value read (empty: nothing)
  /// and that is reported at the field.
  template <class T, class Check>
  bool Field(std::string_view name, T& value, Check&& check);
  /// Reading: calls `each(index)` at every element of the list field `name`; false when absent or
  /// not a list (reported).
  template <class F>
  bool ForEach(std::string_view name, F&& each);
  /// Reading, inside a free-form record: calls `each(key)` inside every field of it; the keys
  /// count as read. `each(key, count)` is also given how many keys the record has.
  template <class F>
  void ForEachKey(F&& each);
  /// Calls `body()` inside the record at the current place; false when it is not one (reported).
  template <class F>
  bool InRecord(F&& body);

  // ---- structure (used by the templates below; visitors implement them) ----------------
  /// False when the field is absent while reading: the value keeps its default.
  virtual bool EnterField(std::string_view name) = 0;
  virtual void ExitField() = 0;
  /// False when the current node is not a record (an error was reported).
  virtual bool EnterObject() = 0;
  virtual void ExitObject() = 0;
  /// Reading sets `count` from the data; writing and walking pass the current size.
  virtual bool EnterArray(size_t& count) = 0;
  virtual void EnterElement(size_t index) = 0;
  virtual void ExitElement() = 0;
  virtual void ExitArray() = 0;
  /// True when the current node is null (reading) or, writing, stores null.
  virtual bool IsNull() = 0;
  virtual void WriteNull() = 0;
  /// The "type" key of the current record (polymorphic modules): read or written.
  virtual bool TypeName(std::string& name) = 0;
  /// Reading: enters the record's "fields" sub-record when it has one (fields whose names the
  /// record's own keys take, such as a field called "type" of a polymorphic module).
  virtual bool EnterExtraFields() { return false; }
  virtual void ExitExtraFields() {}
  /// The rest of the current record is not read (its class is unknown): no unknown-field errors.
  virtual void IgnoreRest() {}
  /// Reports bad data at the current place (file and JSON path are added).
  virtual void Error(std::string_view what) = 0;
  /// Reading: the kind of the current node; None when writing or walking.
  virtual NodeKind CurrentKind() { return NodeKind::None; }
  /// Reading, inside a record: its keys (free-form records such as string tables); they count
  /// as read. Nothing when writing or walking.
  virtual void Keys(std::vector<std::string>& out) { out.clear(); }

  // ---- leaves ----------------------------------------------------------------------------
  virtual void Bool(bool& v) = 0;
  virtual void Int(int64_t& v, int64_t min, int64_t max) = 0;
  virtual void Float(double& v) = 0;
  virtual void String(std::string& v) = 0;
  virtual void Enum(int64_t& v, std::span<const EnumEntry> names) = 0;
  /// A fixed group of floats: a record with these keys, or an array of as many numbers.
  virtual void Floats(float* values, std::span<const char* const> keys) = 0;
  /// A data asset by its path; `want` checks the class.
  virtual void Asset(std::shared_ptr<DataAsset>& asset, bool (*want)(const DataAsset&), std::string_view typeName) = 0;
  /// An object or component: a local id inside the same scene or template, or a template path.
  virtual void ObjectRef(ObjectId& id, const ObjectRefTarget& target) = 0;
};

// ---- dispatch ---------------------------------------------------------------------------

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsArray : std::false_type {};
template <class T, size_t N> struct IsArray<std::array<T, N>> : std::true_type {};
template <class T> struct IsUnique : std::false_type {};
template <class T> struct IsUnique<std::unique_ptr<T>> : std::true_type {};
template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsAssetPtr : std::false_type {};
template <class T> struct IsAssetPtr<std::shared_ptr<T>> : std::is_base_of<DataAsset, T> {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};

template <class T>
concept HasVisitFields = requires(T& t, FieldVisitor& v) { t.VisitFields(v); };
template <class T>
concept HasVisitValue = requires(T& t, FieldVisitor& v) { t.VisitValue(v); };

Object* FitGameObject(Object* o);
Component* AsComponent(Object* o);
GameObject* AsGameObject(Object* o);
Component* FindComponentOn(GameObject* go, bool (*is)(const Component&));

template <class T>
Object* FitRef(Object* o) {
  if constexpr (std::is_same_v<T, GameObject>) {
    return FitGameObject(o);
  } else {
    if (auto* c = AsComponent(o)) return dynamic_cast<T*>(c) ? c : nullptr;
    if (auto* go = AsGameObject(o))
      return FindComponentOn(go, [](const Component& c) {
        // An up-cast always holds; comparing its result with null is what the compiler warns of.
        if constexpr (std::is_base_of_v<T, Component>)
          return true;
        else
          return dynamic_cast<const T*>(&c) != nullptr;
      });
    return nullptr;
  }
}
}  // namespace detail

template <class T>
void Visit(FieldVisitor& v, T& value);

template <class T>
void VisitRecord(FieldVisitor& v, T& value) {
  if (!v.EnterObject()) return;
  value.VisitFields(v);
  v.ExitObject();
}

template <class T>
void Visit(FieldVisitor& v, T& value) {
  using D = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    v.Bool(value);
  } else if constexpr (std::is_enum_v<D>) {
    int64_t n = static_cast<int64_t>(value);
    if constexpr (detail::HasEnumNames<D>)
      v.Enum(n, EngineEnumNames(static_cast<D*>(nullptr)));
    else
      v.Enum(n, {});
    if (v.IsReading()) value = static_cast<D>(n);
  } else if constexpr (std::is_integral_v<D>) {
    int64_t n = static_cast<int64_t>(value);
    constexpr int64_t lo = static_cast<int64_t>(std::numeric_limits<D>::min());
    constexpr int64_t hi = std::numeric_limits<D>::max() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                               ? std::numeric_limits<int64_t>::max()
                               : static_cast<int64_t>(std::numeric_limits<D>::max());
    v.Int(n, lo, hi);
    if (v.IsReading()) value = static_cast<D>(n);
  } else if constexpr (std::is_floating_point_v<D>) {
    double d = value;
    v.Float(d);
    if (v.IsReading()) value = static_cast<D>(d);
  } else if constexpr (std::is_same_v<D, std::string>) {
    v.String(value);
  } else if constexpr (std::is_same_v<D, Vector2>) {
    static constexpr const char* k[] = {"x", "y"};
    v.Floats(&value.x, k);
  } else if constexpr (std::is_same_v<D, Vector3>) {
    static constexpr const char* k[] = {"x", "y", "z"};
    v.Floats(&value.x, k);
  } else if constexpr (std::is_same_v<D, Vector4> || std::is_same_v<D, Quaternion>) {
    static constexpr const char* k[] = {"x", "y", "z", "w"};
    v.Floats(&value.x, k);
  } else if constexpr (std::is_same_v<D, Color>) {
    static constexpr const char* k[] = {"r", "g", "b", "a"};
    v.Floats(&value.r, k);
  } else if constexpr (std::is_same_v<D, Rect>) {
    static constexpr const char* k[] = {"x", "y", "width", "height"};
    v.Floats(&value.x, k);
  } else if constexpr (detail::IsVector<D>::value) {
    size_t n = value.size();
    if (!v.EnterArray(n)) return;
    if (v.IsReading()) value.resize(n);
    for (size_t i = 0; i < n && i < value.size(); ++i) {
      v.EnterElement(i);
      Visit(v, value[i]);
      v.ExitElement();
    }
    v.ExitArray();
  } else if constexpr (detail::IsArray<D>::value) {
    size_t n = value.size();
    if (!v.EnterArray(n)) return;
    if (v.IsReading() && n != value.size()) v.Error("expected " + std::to_string(value.size()) + " elements");
    for (size_t i = 0; i < n && i < value.size(); ++i) {
      v.EnterElement(i);
      Visit(v, value[i]);
      v.ExitElement();
    }
    v.ExitArray();
  } else if constexpr (detail::IsUnique<D>::value) {
    using E = typename D::element_type;
    static_assert(std::is_base_of_v<Reflected, E>, "polymorphic fields hold Reflected classes");
    if (v.IsReading()) {
      if (v.IsNull()) {
        value.reset();
        return;
      }
    } else if (!value) {
      if (v.IsWriting()) v.WriteNull();
      return;
    }
    if (!v.EnterObject()) return;
    std::string type = v.IsReading() ? std::string() : ClassRegistry::NameOf(*value);
    if (v.TypeName(type) && v.IsReading() && (!value || ClassRegistry::NameOf(*value) != type)) {
      if (!ClassRegistry::Find(type))
        v.Error("unknown type '" + type + "'");
      else if (!ClassRegistry::IsA<E>(type))
        v.Error("type '" + type + "' is not a " + ClassRegistry::NameOf<E>());
      else
        value = ClassRegistry::Create<E>(type);
    }
    if (value) {
      value->VisitFields(v);
      if (v.EnterExtraFields()) {
        value->VisitFields(v);
        v.ExitExtraFields();
      }
    } else
      v.IgnoreRest();
    v.ExitObject();
  } else if constexpr (detail::IsAssetPtr<D>::value) {
    using E = typename D::element_type;
    std::shared_ptr<DataAsset> a = value;
    v.Asset(
        a,
        [](const DataAsset& x) {
          if constexpr (std::is_base_of_v<E, DataAsset>)
            return true;
          else
            return dynamic_cast<const E*>(&x) != nullptr;
        },
        ClassRegistry::NameOf<E>());
    if (v.IsReading()) value = std::dynamic_pointer_cast<E>(a);
  } else if constexpr (detail::IsRef<D>::value) {
    using E = std::remove_cv_t<std::remove_pointer_t<decltype(value.Get())>>;
    ObjectId id = value.Id();
    static const ObjectRefTarget target{&detail::FitRef<E>, [] { return ClassRegistry::NameOf<E>(); }};
    v.ObjectRef(id, target);
    if (v.mode() != FieldVisitor::Mode::Write && !(id == value.Id()))
      value = Ref<E>(dynamic_cast<E*>(Object::Resolve(id)));
  } else if constexpr (detail::HasVisitValue<D>) {
    value.VisitValue(v);
  } else if constexpr (detail::HasVisitFields<D>) {
    VisitRecord(v, value);
  } else {
    static_assert(sizeof(D) == 0, "this type has no serialised form: give it VisitFields or VisitValue");
  }
}

template <class T>
bool FieldVisitor::Field(std::string_view name, T& value) {
  if (!EnterField(name)) return false;
  Visit(*this, value);
  ExitField();
  return true;
}

template <class T, class Check>
bool FieldVisitor::Field(std::string_view name, T& value, Check&& check) {
  if (!EnterField(name)) return false;
  Visit(*this, value);
  if (IsReading())
    if (std::string what = check(value); !what.empty()) Error(what);
  ExitField();
  return true;
}

template <class F>
bool FieldVisitor::ForEach(std::string_view name, F&& each) {
  if (!EnterField(name)) return false;
  size_t n = 0;
  const bool list = EnterArray(n);
  if (list) {
    for (size_t i = 0; i < n; ++i) {
      EnterElement(i);
      each(i);
      ExitElement();
    }
    ExitArray();
  }
  ExitField();
  return list;
}

template <class F>
void FieldVisitor::ForEachKey(F&& each) {
  std::vector<std::string> keys;
  Keys(keys);
  for (const std::string& key : keys) {
    if (!EnterField(key)) continue;
    if constexpr (std::is_invocable_v<F&, const std::string&, size_t>)
      each(key, keys.size());
    else
      each(key);
    ExitField();
  }
}

template <class F>
bool FieldVisitor::InRecord(F&& body) {
  if (!EnterObject()) return false;
  body();
  ExitObject();
  return true;
}

}  // namespace Engine
