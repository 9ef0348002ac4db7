#pragma once
// A value of the save format: what the save store keeps under a key. It covers the closed
// set the game stores: primitives, strings, enums, arrays and lists, string-keyed
// dictionaries, the game's own plain records and vectors, quaternions and colours.
// Values are plain trees (copied, compared with ==); no sharing, no cycles.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Nrbf {

enum class Kind : uint8_t {
  Null, Bool, Int32, Int64, Float, Double, String,
  Enum,        // a named enum type with an int value
  Array,       // fixed-size array with an element type
  List,        // growable list with an element type
  Dictionary,  // string keys in insertion order; values all Bool or any value
  Record,      // one of the game's own classes: a name and named members in order
  Vector2, Vector3, Quaternion, Color,
};

/// The declared type of array and list elements and of dictionary values.
enum class ElementKind : uint8_t { Object, Bool, Int32, Int64, Float, Double, String, Class };

struct ElementType {
  ElementKind kind = ElementKind::Object;
  std::string className;  // for Class: the enum or record class of every element
  bool operator==(const ElementType&) const = default;
  static ElementType Of(ElementKind k) { return {k, {}}; }
  static ElementType Class(std::string name) { return {ElementKind::Class, std::move(name)}; }
};

class Value {
 public:
  Value() = default;  // null
  Value(bool v) : kind_(Kind::Bool), i_(v) {}
  Value(int32_t v) : kind_(Kind::Int32), i_(v) {}
  Value(int64_t v) : kind_(Kind::Int64), i_(v) {}
  Value(float v) : kind_(Kind::Float), f_{v, 0, 0, 0} {}
  Value(double v) : kind_(Kind::Double), d_(v) {}
  Value(std::string v) : kind_(Kind::String), s_(std::move(v)) {}
  Value(const char* v) : Value(std::string(v)) {}

  static Value Enum(std::string typeName, int32_t value);
  static Value Array(ElementType element, std::vector<Value> items = {});
  static Value List(ElementType element, std::vector<Value> items = {});
  /// An empty dictionary; `valueKind` is Bool (string to bool) or Object (string to value).
  static Value Dictionary(ElementKind valueKind = ElementKind::Object);
  static Value Record(std::string className);
  static Value Vector2(float x, float y);
  static Value Vector3(float x, float y, float z);
  static Value Quaternion(float x, float y, float z, float w);
  static Value Color(float r, float g, float b, float a);

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }

  // Scalars. Reading the wrong kind is a programmer error: it asserts and returns zero/empty.
  bool AsBool() const;
  int32_t AsInt32() const;
  int64_t AsInt64() const;
  float AsFloat() const;
  double AsDouble() const;
  const std::string& AsString() const;
  /// Moves a string value's text out, leaving it empty.
  std::string TakeString() && { return std::move(s_); }
  /// Enum: its type name and value. Record: its class name.
  const std::string& TypeName() const { return s_; }
  int32_t EnumValue() const { return static_cast<int32_t>(i_); }
  /// Vector/quaternion/colour component 0..3 (x y z w, r g b a).
  float Component(int i) const { return (i >= 0 && i < 4) ? f_[i] : 0.0f; }

  // Arrays and lists.
  const ElementType& Element() const { return element_; }
  const std::vector<Value>& Items() const { return items_; }
  std::vector<Value>& Items() { return items_; }

  // Dictionaries (keys in insertion order) and records (members in declaration order).
  size_t Count() const { return names_.size(); }
  const std::vector<std::string>& Keys() const { return names_; }
  const std::string& KeyAt(size_t i) const { return names_[i]; }
  const Value& ValueAt(size_t i) const { return items_[i]; }
  /// The value under `key`, or none.
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  /// Adds (at the end) or replaces the value under `key`.
  void Set(std::string key, Value v);
  /// Adds `v` under `key` at the end when the key is not there yet; false when it is (then
  /// nothing changes and neither argument is moved from).
  bool Add(std::string&& key, Value&& v);
  /// Makes room for `n` keys or members.
  void Reserve(size_t n);
  /// Removes `key`, keeping the order of the rest. Returns whether it was there.
  bool Erase(std::string_view key);
  void ClearEntries();

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

 private:
  void Reindex();
  void IndexInsert(size_t at, uint32_t hash);
  static uint32_t HashOf(std::string_view key);
  // The slot of `key` in index_: where it is, or the empty slot where it would go.
  size_t IndexSlot(std::string_view key, uint32_t hash) const;

  Kind kind_ = Kind::Null;
  int64_t i_ = 0;
  double d_ = 0;
  float f_[4] = {0, 0, 0, 0};
  std::string s_;
  ElementType element_;
  std::vector<std::string> names_;
  std::vector<Value> items_;
  // Dictionaries only: an open-addressing table (size a power of two); each entry holds a
  // key's hash in the high half and its position in names_ plus one in the low half, 0 for
  // an empty slot. Keys are not copied a second time.
  std::vector<uint64_t> index_;
};

const char* KindName(Kind k);

}  // namespace Engine::Nrbf
