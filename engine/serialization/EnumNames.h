#pragma once
// Names of an enum's values for data files: enums are stored by name, numbers are accepted.
//
//   enum class MoveType { Null = 0, A = 1 };
//   ENGINE_ENUM_NAMES(MoveType, {"Null", 0}, {"A", 1})          // same namespace as the enum
//   class Controller { enum class BlockMode {...};
//     ENGINE_ENUM_NAMES_FRIEND(BlockMode, {"StartBlock", 0}, ...) };  // enums inside a class
#include <cstdint>
#include <span>

namespace Engine {

struct EnumEntry {
  const char* name;
  int64_t value;
};

namespace detail {
template <class E>
concept HasEnumNames = requires { EngineEnumNames(static_cast<E*>(nullptr)); };
}  // namespace detail

}  // namespace Engine

#define ENGINE_ENUM_NAMES(E, ...)                                              \
  [[maybe_unused]] inline std::span<const ::Engine::EnumEntry> EngineEnumNames(E*) { \
    static constexpr ::Engine::EnumEntry table[] = {__VA_ARGS__};              \
    return table;                                                              \
  }
#define ENGINE_ENUM_NAMES_FRIEND(E, ...)                                       \
  friend std::span<const ::Engine::EnumEntry> EngineEnumNames(E*) {           \
    static constexpr ::Engine::EnumEntry table[] = {__VA_ARGS__};              \
    return table;                                                              \
  }
