#include "engine/core/Assert.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace Engine {
namespace {
AssertHandler& Handler() {
  static AssertHandler h = [](std::string_view expr, std::string_view msg, std::string_view file,
                              int line) {
    Log::Error("assertion failed: {} ({}) at {}:{}", expr, msg, file, line);
    std::abort();
  };
  return h;
}
}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  auto old = Handler();
  Handler() = std::move(handler);
  return old;
}
void AssertFailed(std::string_view expr, std::string_view message, std::string_view file, int line) {
  Handler()(expr, message, file, line);
}
}  // namespace Engine
