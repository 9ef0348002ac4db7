#pragma once
// Catches failed engine asserts while it lives, so a test can check that a misuse is reported
// and that the call then falls back to its safe value. Restores the previous handler on exit.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Assert.h"

namespace Engine::Testing {

class AssertRecorder {
 public:
  struct Failure {
    std::string expression;
    std::string message;
  };
  AssertRecorder();
  ~AssertRecorder();
  AssertRecorder(const AssertRecorder&) = delete;
  AssertRecorder& operator=(const AssertRecorder&) = delete;

  const std::vector<Failure>& failures() const { return failures_; }
  /// Whether a failure's message contains `text`.
  bool Saw(std::string_view text) const;
  void Clear() { failures_.clear(); }

 private:
  std::vector<Failure> failures_;
  AssertHandler previous_;
};

}  // namespace Engine::Testing
