/*
 * Sends failed assertions to one replaceable handler shared by the process; the default logs, then
 * aborts where asserts are fatal.
 */
#include "engine/core/Assert.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace Engine {
namespace {
void DefaultHandler(std::string_view expr, std::string_view msg, std::string_view file, int line) {
  Log::Error("assertion failed: {} ({}) at {}:{}", expr, msg, file, line);
  if (AssertsAreFatal()) std::abort();
}
AssertHandler& Handler() {
  // Built on first use, so an assertion during static initialisation still finds a handler.
  static AssertHandler h = DefaultHandler;
  return h;
}
}  // namespace

bool AssertsAreFatal() {
#ifdef BRAWLER_ASSERTS
  return true;
#else
  return false;
#endif
}

// Returns the previous handler so the caller can restore it; an empty one brings back the default.
AssertHandler SetAssertHandler(AssertHandler handler) {
  auto old = Handler();
  Handler() = handler ? std::move(handler) : AssertHandler(DefaultHandler);
  return old;
}
void AssertFailed(std::string_view expr, std::string_view message, std::string_view file, int line) {
  Handler()(expr, message, file, line);
}
}  // namespace Engine
