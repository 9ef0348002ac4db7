/*
 * Swaps in an assert handler that copies each failure into a list and puts the earlier handler
 * back on destruction, so nested recorders must end in reverse order.
 */
#include "engine/testing/AssertRecorder.h"

namespace Engine::Testing {

AssertRecorder::AssertRecorder() {
  previous_ = SetAssertHandler([this](std::string_view expr, std::string_view message, std::string_view, int) {
    failures_.push_back({std::string(expr), std::string(message)});
  });
}

AssertRecorder::~AssertRecorder() { SetAssertHandler(std::move(previous_)); }

bool AssertRecorder::Saw(std::string_view text) const {
  for (auto& f : failures_)
    if (f.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace Engine::Testing
