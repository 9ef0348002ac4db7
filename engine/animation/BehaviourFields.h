#pragma once
// Values that data sets on a state behaviour record, by field name (numbers, bools,
// strings and lists of them), handed to the record once when it is made.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct FieldValue {
  enum class Kind { Null, Bool, Number, String, List } kind = Kind::Null;
  bool boolValue = false;
  double number = 0;
  std::string text;
  std::vector<FieldValue> list;
};

class BehaviourFields {
 public:
  std::map<std::string, FieldValue, std::less<>> values;

  bool Has(std::string_view name) const { return values.find(name) != values.end(); }
  const FieldValue* Find(std::string_view name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  }
  /// Typed reads: `fallback` when the field is missing or of another kind.
  double Number(std::string_view name, double fallback = 0) const {
    auto* v = Find(name);
    return v && v->kind == FieldValue::Kind::Number ? v->number : fallback;
  }
  int Int(std::string_view name, int fallback = 0) const { return int(Number(name, fallback)); }
  bool Bool(std::string_view name, bool fallback = false) const {
    auto* v = Find(name);
    return v && v->kind == FieldValue::Kind::Bool ? v->boolValue : fallback;
  }
  std::string String(std::string_view name, std::string fallback = {}) const {
    auto* v = Find(name);
    return v && v->kind == FieldValue::Kind::String ? v->text : fallback;
  }
};

}  // namespace Engine
