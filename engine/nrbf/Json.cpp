/*
 * Renders a save value as JSON text by copying it recursively into a JSON tree and dumping that.
 * The ordered JSON type keeps keys in insertion order, so members come out in the order the value
 * holds them.
 */
#include "engine/nrbf/Json.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace Engine::Nrbf {
namespace {
using Json = nlohmann::ordered_json;

Json Number(double d) {
  // JSON has no NaN or infinity; spell them out rather than printing null.
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  return d;
}

// Calls itself for the children of arrays, lists, dictionaries and records; the other kinds end
// the recursion.
Json Convert(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: return nullptr;
    case Kind::Bool: return v.AsBool();
    case Kind::Int32: return v.AsInt32();
    case Kind::Int64: return v.AsInt64();
    // The float is widened to double before printing, so 0.1f shows as 0.10000000149011612.
    case Kind::Float: return Number(v.AsFloat());
    case Kind::Double: return Number(v.AsDouble());
    case Kind::String: return v.AsString();
    // A braced list of pairs that each start with a string becomes an object, not an array.
    case Kind::Enum: return Json{{"$enum", v.TypeName()}, {"value", v.EnumValue()}};
    case Kind::Array:
    case Kind::List: {
      Json a = Json::array();
      for (auto& it : v.Items()) a.push_back(Convert(it));
      return a;
    }
    case Kind::Dictionary: {
      // Made an object explicitly so that an empty dictionary prints as {} and not as null.
      Json o = Json::object();
      for (size_t i = 0; i < v.Count(); ++i) o[v.KeyAt(i)] = Convert(v.ValueAt(i));
      return o;
    }
    case Kind::Record: {
      Json o = Json::object();
      // Added before the members so that it comes first in the output.
      o["$type"] = v.TypeName();
      for (size_t i = 0; i < v.Count(); ++i) o[v.KeyAt(i)] = Convert(v.ValueAt(i));
      return o;
    }
    case Kind::Vector2: return Json{{"x", Number(v.Component(0))}, {"y", Number(v.Component(1))}};
    case Kind::Vector3:
      return Json{{"x", Number(v.Component(0))}, {"y", Number(v.Component(1))}, {"z", Number(v.Component(2))}};
    case Kind::Quaternion:
      return Json{{"x", Number(v.Component(0))},
                  {"y", Number(v.Component(1))},
                  {"z", Number(v.Component(2))},
                  {"w", Number(v.Component(3))}};
    case Kind::Color:
      return Json{{"r", Number(v.Component(0))},
                  {"g", Number(v.Component(1))},
                  {"b", Number(v.Component(2))},
                  {"a", Number(v.Component(3))}};
  }
  return nullptr;
}
}  // namespace

std::string ToJson(const Value& v, int indent) {
  // Strings from a save may hold invalid UTF-8; replace it rather than fail.
  return Convert(v).dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace Engine::Nrbf
