/*
 * Ends an operation once and tells its listeners; Fail stores its reason first, so they can read
 * it.
 */
#include "engine/loading/AsyncOperation.h"

namespace Engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> f) {
  if (!f) return;
  if (done_)
    f(*this);
  else
    completed_.push_back(std::move(f));
}

WaitUntil AsyncOperation::Wait() const {
  return WaitUntil([this] { return done_; });
}

void AsyncOperation::Fail(std::string why) {
  failed_ = true;
  NoteError(std::move(why));
  Finish();
}

void AsyncOperation::Finish() {
  if (done_) return;
  done_ = true;
  if (!failed_) progress_ = 1;
  // done_ is already set, so a listener added from a callback runs at once.
  auto list = std::move(completed_);
  completed_.clear();
  for (auto& f : list) f(*this);
}

}  // namespace Engine
