#pragma once
// A field stored as one name from a fixed table (the file formats that spell their kinds in words
// rather than as enum names), reported at the field with the choices when it is not one of them.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/serialization/FieldVisitor.h"

namespace Engine {

/// Reading only: sets `value` from the field's text; false when the field is absent.
template <class E, size_t N>
bool NamedField(FieldVisitor& v, std::string_view field, E& value, const std::pair<const char*, E> (&names)[N],
                std::string_view what) {
  std::string text;
  return v.Field(field, text, [&](const std::string& t) {
    std::string choices;
    for (auto& [n, e] : names) {
      if (t == n) {
        value = e;
        return std::string();
      }
      choices += (choices.empty() ? "" : ", ") + std::string(n);
    }
    return fmt::format("unknown {} '{}' ({})", what, t, choices);
  });
}

}  // namespace Engine
