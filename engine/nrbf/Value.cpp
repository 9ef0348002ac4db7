#include "engine/nrbf/Value.h"

#include <bit>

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

const Value* Value::Find(std::string_view key) const {
  if (kind_ == Kind::Dictionary) {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &items_[it->second];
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
  if (kind_ == Kind::Dictionary) index_.emplace(key, names_.size());
  names_.push_back(std::move(key));
  items_.push_back(std::move(v));
}

bool Value::Erase(std::string_view key) {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] != key) continue;
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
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
  index_.clear();
  for (size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], i);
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
