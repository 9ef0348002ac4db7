#pragma once
// Programmer-bug checks. Bad data is logged instead; this is for broken invariants.
// The check always runs; what a failure does is the handler's choice: with BRAWLER_ASSERTS
// (the default of the sanitizer and debug builds) the default handler logs and aborts,
// otherwise it logs and the call goes on with its safe value. Tests install a recorder.
#include <functional>
#include <string_view>

namespace Engine {
using AssertHandler = std::function<void(std::string_view expr, std::string_view message,
                                         std::string_view file, int line)>;
/// Replaces the handler (an empty one restores the default). Returns the previous one.
AssertHandler SetAssertHandler(AssertHandler handler);
/// Whether the default handler aborts (BRAWLER_ASSERTS builds).
bool AssertsAreFatal();
void AssertFailed(std::string_view expr, std::string_view message, std::string_view file, int line);
/// Reports a failed check and passes the condition on, for `if (!ENGINE_VERIFY(...)) return`.
inline bool Verify(bool ok, std::string_view expr, std::string_view message, std::string_view file,
                   int line) {
  if (!ok) AssertFailed(expr, message, file, line);
  return ok;
}
}  // namespace Engine

#define ENGINE_ASSERT(cond, msg)                                         \
  do {                                                                   \
    if (!(cond)) ::Engine::AssertFailed(#cond, msg, __FILE__, __LINE__); \
  } while (0)

/// Evaluates to the condition; a false one is reported as ENGINE_ASSERT does. The caller then
/// falls back to its safe value, which is what runs when the handler returns.
#define ENGINE_VERIFY(cond, msg) ::Engine::Verify(static_cast<bool>(cond), #cond, msg, __FILE__, __LINE__)
