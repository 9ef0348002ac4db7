#pragma once
// Programmer-bug checks. Bad data is logged instead; this is for broken invariants.
#include <functional>
#include <string_view>

namespace Engine {
using AssertHandler = std::function<void(std::string_view expr, std::string_view message,
                                         std::string_view file, int line)>;
/// Replaces the handler (the default logs an error and aborts). Returns the previous one.
AssertHandler SetAssertHandler(AssertHandler handler);
void AssertFailed(std::string_view expr, std::string_view message, std::string_view file, int line);
}  // namespace Engine

#define ENGINE_ASSERT(cond, msg)                                         \
  do {                                                                   \
    if (!(cond)) ::Engine::AssertFailed(#cond, msg, __FILE__, __LINE__); \
  } while (0)
