/*
 * Implements a tagged value whose kind decides which storage counts: an integer, a double, up to
 * four floats, a string or child items. Records and dictionaries keep keys and items in two
 * parallel vectors, in insertion order. Dictionaries add an open-addressing hash index over them,
 * which insertion, erasure and reservation must keep in step because Find relies on it alone.
 * Records have no index and are searched linearly.
 */
#include "engine/nrbf/Value.h"

#include <bit>
#include <functional>

#include "engine/core/Assert.h"

namespace Engine::Nrbf {

Value Value::Enum(std::string typeName, int32_t value) {
  Value v;
  v.kind_ = Kind::Enum;
  v.s_ = std::move(typeName);
  v.i_ = value;
  return v;
}
Value Value::Array(ElementType element, std::vector<Value> items) {
  Value v;
  v.kind_ = Kind::Array;
  v.element_ = std::move(element);
  v.items_ = std::move(items);
  return v;
}
Value Value::List(ElementType element, std::vector<Value> items) {
  Value v = Array(std::move(element), std::move(items));
  v.kind_ = Kind::List;
  return v;
}
Value Value::Dictionary(ElementKind valueKind) {
  Value v;
  v.kind_ = Kind::Dictionary;
  // The element type is Bool or Object and nothing else: a dictionary requested for Int32 is
  // declared with Object.
  v.element_ = ElementType::Of(valueKind == ElementKind::Bool ? ElementKind::Bool : ElementKind::Object);
  return v;
}
Value Value::Record(std::string className) {
  Value v;
  v.kind_ = Kind::Record;
  v.s_ = std::move(className);
  return v;
}
Value Value::Vector2(float x, float y) {
  Value v;
  v.kind_ = Kind::Vector2;
  v.f_[0] = x, v.f_[1] = y;
  return v;
}
Value Value::Vector3(float x, float y, float z) {
  Value v;
  v.kind_ = Kind::Vector3;
  v.f_[0] = x, v.f_[1] = y, v.f_[2] = z;
  return v;
}
Value Value::Quaternion(float x, float y, float z, float w) {
  Value v;
  v.kind_ = Kind::Quaternion;
  v.f_[0] = x, v.f_[1] = y, v.f_[2] = z, v.f_[3] = w;
  return v;
}
Value Value::Color(float r, float g, float b, float a) {
  Value v;
  v.kind_ = Kind::Color;
  v.f_[0] = r, v.f_[1] = g, v.f_[2] = b, v.f_[3] = a;
  return v;
}

// The getters test the kind again after the assertion, so where execution continues a mismatch
// gives false, zero or an empty string, not storage that belongs to another kind.
bool Value::AsBool() const {
  ENGINE_ASSERT(kind_ == Kind::Bool, "value is not a bool");
  return kind_ == Kind::Bool && i_ != 0;
}
int32_t Value::AsInt32() const {
  ENGINE_ASSERT(kind_ == Kind::Int32, "value is not an int");
  return kind_ == Kind::Int32 ? static_cast<int32_t>(i_) : 0;
}
int64_t Value::AsInt64() const {
  ENGINE_ASSERT(kind_ == Kind::Int64, "value is not a long");
  return kind_ == Kind::Int64 ? i_ : 0;
}
float Value::AsFloat() const {
  ENGINE_ASSERT(kind_ == Kind::Float, "value is not a float");
  return kind_ == Kind::Float ? f_[0] : 0.0f;
}
double Value::AsDouble() const {
  ENGINE_ASSERT(kind_ == Kind::Double, "value is not a double");
  return kind_ == Kind::Double ? d_ : 0.0;
}
const std::string& Value::AsString() const {
  static const std::string empty;
  ENGINE_ASSERT(kind_ == Kind::String, "value is not a string");
  return kind_ == Kind::String ? s_ : empty;
}

// Folds the upper half of a 64-bit hash into the 32 bits kept, since an index entry has room for
// no more.
uint32_t Value::HashOf(std::string_view key) {
  const uint64_t h = std::hash<std::string_view>{}(key);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// Probes linearly and returns the key's slot or the first free one. An entry holds the hash in its
// upper 32 bits and the item position plus one in the lower, so zero can mean free. The table size
// must be a power of two for the mask to work, and a slot must stay free or a missing key would
// loop forever. With 16 slots, hash 31 starts at slot 15 and wraps to 0.
size_t Value::IndexSlot(std::string_view key, uint32_t hash) const {
  const size_t mask = index_.size() - 1;
  size_t at = hash & mask;
  while (true) {
    const uint64_t e = index_[at];
    if (e == 0) return at;
    // The stored hash settles most mismatches without touching the key.
    if (static_cast<uint32_t>(e >> 32) == hash && names_[static_cast<uint32_t>(e) - 1] == key) return at;
    at = (at + 1) & mask;
  }
}

void Value::IndexInsert(size_t at, uint32_t hash) {
  // Kept at most half full so probes stay short.
  if (names_.size() * 2 > index_.size()) {
    // The new key is already in names_, so the rebuild indexes it as well. With 16 slots the ninth
    // key gets here, as 18 exceeds 16.
    Reindex();
    return;
  }
  index_[IndexSlot(names_[at], hash)] = (static_cast<uint64_t>(hash) << 32) | (at + 1);
}

const Value* Value::Find(std::string_view key) const {
  if (kind_ == Kind::Dictionary) {
    // Without slots the mask would wrap to all ones and the probe would read out of range.
    if (index_.empty()) return nullptr;
    const uint64_t e = index_[IndexSlot(key, HashOf(key))];
    return e == 0 ? nullptr : &items_[static_cast<uint32_t>(e) - 1];
  }
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == key) return &items_[i];
  return nullptr;
}
Value* Value::Find(std::string_view key) { return const_cast<Value*>(static_cast<const Value*>(this)->Find(key)); }

void Value::Set(std::string key, Value v) {
  ENGINE_ASSERT(kind_ == Kind::Dictionary || kind_ == Kind::Record, "Set on a value without keys");
  if (Value* existing = Find(key)) {
    *existing = std::move(v);
    return;
  }
  const uint32_t hash = HashOf(key);
  names_.push_back(std::move(key));
  items_.push_back(std::move(v));
  if (kind_ == Kind::Dictionary) IndexInsert(names_.size() - 1, hash);
}

// Inserts only if the key is absent; on a duplicate neither argument has been moved from.
bool Value::Add(std::string&& key, Value&& v) {
  ENGINE_ASSERT(kind_ == Kind::Dictionary || kind_ == Kind::Record, "Add on a value without keys");
  if (kind_ != Kind::Dictionary) {
    if (Find(key)) return false;
    names_.push_back(std::move(key));
    items_.push_back(std::move(v));
    return true;
  }
  const uint32_t hash = HashOf(key);
  // Growth is tested with the new entry counted. The duplicate check must come before the push, or
  // Find could meet the new key itself.
  if (index_.empty() || (names_.size() + 1) * 2 > index_.size()) {
    if (Find(key)) return false;
    names_.push_back(std::move(key));
    items_.push_back(std::move(v));
    Reindex();
    return true;
  }
  // One probe finds the key or the free slot it takes.
  const size_t slot = IndexSlot(key, hash);
  if (index_[slot] != 0) return false;
  names_.push_back(std::move(key));
  items_.push_back(std::move(v));
  // After the push, the size equals the new position plus one.
  index_[slot] = (static_cast<uint64_t>(hash) << 32) | names_.size();
  return true;
}

void Value::Reserve(size_t n) {
  names_.reserve(n);
  items_.reserve(n);
  if (kind_ == Kind::Dictionary && index_.size() < 2 * n) {
    // Slots depend on the mask, so a larger table means placing the existing keys again.
    // Reserve(20) gives 64 slots, the first doubling of 16 that reaches 40.
    size_t size = 16;
    while (size < 2 * n) size *= 2;
    index_.assign(size, 0);
    for (size_t i = 0; i < names_.size(); ++i) {
      const uint32_t hash = HashOf(names_[i]);
      index_[IndexSlot(names_[i], hash)] = (static_cast<uint64_t>(hash) << 32) | (i + 1);
    }
  }
}

bool Value::Erase(std::string_view key) {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] != key) continue;
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing shifts later items down by one, so the positions stored in the index no longer
    // match.
    if (kind_ == Kind::Dictionary) Reindex();
    return true;
  }
  return false;
}

void Value::ClearEntries() {
  names_.clear();
  items_.clear();
  index_.clear();
}

void Value::Reindex() {
  // The extra two leave room for one more entry at half load: seven keys get 16 slots, eight get
  // 32.
  size_t size = 16;
  while (size < 2 * names_.size() + 2) size *= 2;
  index_.assign(size, 0);
  for (size_t i = 0; i < names_.size(); ++i) {
    const uint32_t hash = HashOf(names_[i]);
    index_[IndexSlot(names_[i], hash)] = (static_cast<uint64_t>(hash) << 32) | (i + 1);
  }
}

bool Value::operator==(const Value& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Bool:
    case Kind::Int32:
    case Kind::Int64: return i_ == o.i_;
    // Bitwise, so a stored NaN reads back equal to itself.
    case Kind::Float: return std::bit_cast<uint32_t>(f_[0]) == std::bit_cast<uint32_t>(o.f_[0]);
    case Kind::Double: return std::bit_cast<uint64_t>(d_) == std::bit_cast<uint64_t>(o.d_);
    case Kind::String: return s_ == o.s_;
    case Kind::Enum: return s_ == o.s_ && i_ == o.i_;
    case Kind::Array:
    case Kind::List: return element_ == o.element_ && items_ == o.items_;
    // Order counts: the same entries inserted in a different order compare unequal. The index is
    // left out because its layout depends on how the table grew.
    case Kind::Dictionary: return element_ == o.element_ && names_ == o.names_ && items_ == o.items_;
    case Kind::Record: return s_ == o.s_ && names_ == o.names_ && items_ == o.items_;
    case Kind::Vector2:
    case Kind::Vector3:
    case Kind::Quaternion:
    case Kind::Color:
      for (int i = 0; i < 4; ++i)
        if (std::bit_cast<uint32_t>(f_[i]) != std::bit_cast<uint32_t>(o.f_[i])) return false;
      return true;
  }
  return false;
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Null: return "null";
    case Kind::Bool: return "bool";
    case Kind::Int32: return "int";
    case Kind::Int64: return "long";
    case Kind::Float: return "float";
    case Kind::Double: return "double";
    case Kind::String: return "string";
    case Kind::Enum: return "enum";
    case Kind::Array: return "array";
    case Kind::List: return "list";
    case Kind::Dictionary: return "dictionary";
    case Kind::Record: return "record";
    case Kind::Vector2: return "Vector2";
    case Kind::Vector3: return "Vector3";
    case Kind::Quaternion: return "Quaternion";
    case Kind::Color: return "Color";
  }
  return "?";
}

}  // namespace Engine::Nrbf
