#pragma once
// A stepper over a list of choices (an options row): next and previous wrap around.
#include <string>
#include <vector>

#include "engine/core/Multicast.h"

namespace Engine {

class OptionsList {
 public:
  OptionsList() = default;
  explicit OptionsList(std::vector<std::string> choices, int index = 0, bool wrap = true);

  const std::vector<std::string>& Choices() const { return choices_; }
  void SetChoices(std::vector<std::string> choices);
  int Index() const { return index_; }
  /// The current choice; empty text when there are no choices.
  const std::string& Current() const;
  /// Moves to `index` (clamped into range); raises OnIndexChanged when it moved.
  void SetIndex(int index);
  void Next() { Step(+1); }
  void Previous() { Step(-1); }
  /// Moves by `delta`, wrapping around (or stopping at the ends when wrap is off).
  void Step(int delta);

  Multicast<int> OnIndexChanged;

 private:
  std::vector<std::string> choices_;
  int index_ = 0;
  bool wrap_ = true;
};

}  // namespace Engine
