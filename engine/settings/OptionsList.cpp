/*
 * Keeps an index into a list of choices; after construction it changes only through SetIndex,
 * which clamps it and raises the event only on a real move.
 */
#include "engine/settings/OptionsList.h"

#include <algorithm>

namespace Engine {

OptionsList::OptionsList(std::vector<std::string> choices, int index, bool wrap) : choices_(std::move(choices)), wrap_(wrap) {
  index_ = choices_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(choices_.size()) - 1);
}

void OptionsList::SetChoices(std::vector<std::string> choices) {
  choices_ = std::move(choices);
  // Clamps again, since the new list may be shorter.
  SetIndex(index_);
}

const std::string& OptionsList::Current() const {
  static const std::string empty;
  return choices_.empty() ? empty : choices_[static_cast<size_t>(index_)];
}

void OptionsList::SetIndex(int index) {
  int n = static_cast<int>(choices_.size());
  int clamped = n == 0 ? 0 : std::clamp(index, 0, n - 1);
  if (clamped == index_) return;
  index_ = clamped;
  OnIndexChanged.Invoke(index_);
}

void OptionsList::Step(int delta) {
  int n = static_cast<int>(choices_.size());
  if (n == 0) return;
  int next = index_ + delta;
  // A negative remainder needs the second modulo: from index 0 of 3, a step of -1 gives -1, then
  // (-1 + 3) % 3 = 2.
  if (wrap_)
    next = ((next % n) + n) % n;
  SetIndex(next);
}

}  // namespace Engine
