/*
 * Turns a data error into one line of text and either holds it in the calling thread's innermost
 * Capture or emits it to the log, the running count, the first and last texts, and the handler.
 * Captures are per thread; the rest is shared by all threads.
 */
#include "engine/serialization/DataErrors.h"

#include <mutex>

#include "engine/core/Log.h"

namespace Engine {
namespace {
struct State {
  std::mutex mutex;
  size_t count = 0;
  std::string first;
  std::string last;
  std::function<void(const std::string&)> handler;
};
State& S() {
  static State s;
  return s;
}
thread_local DataErrors::Capture* t_capture = nullptr;
}  // namespace

// Captures nest as a stack, so they must end in reverse order, on the thread that made them.
DataErrors::Capture::Capture() : outer_(t_capture) { t_capture = this; }
DataErrors::Capture::~Capture() { t_capture = outer_; }

void DataErrors::Capture::Forward() {
  std::vector<std::string> kept = std::move(reports_);
  reports_.clear();
  for (std::string& text : kept) {
    // Each call moves reports up one level only; they are emitted when the outermost capture
    // forwards them.
    if (outer_) outer_->reports_.push_back(std::move(text));
    else DataErrors::Emit(std::move(text));
  }
}

void DataErrors::Report(std::string_view file, std::string_view path, std::string_view what) {
  std::string text = fmt::format("{}: {}: {}", file.empty() ? "<data>" : file, path.empty() ? "/" : path, what);
  if (t_capture) {
    t_capture->reports_.push_back(std::move(text));
    return;
  }
  Emit(std::move(text));
}

void DataErrors::Emit(std::string text) {
  Log::Error("{}", text);
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(S().mutex);
    if (S().count++ == 0) S().first = text;
    S().last = text;
    // Copied under the lock but called after its release, so a handler can itself call Count or
    // SetHandler without deadlock.
    handler = S().handler;
  }
  if (handler) handler(text);
}

size_t DataErrors::Count() {
  std::lock_guard lock(S().mutex);
  return S().count;
}

const std::string& DataErrors::First() { return S().first; }

std::string DataErrors::Last() {
  std::lock_guard lock(S().mutex);
  return S().last;
}

void DataErrors::Reset() {
  std::lock_guard lock(S().mutex);
  S().count = 0;
  S().first.clear();
}

void DataErrors::SetHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(S().mutex);
  S().handler = std::move(handler);
}
}  // namespace Engine
