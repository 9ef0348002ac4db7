#pragma once
// The game modifiers' switches as the menu's modifier page writes them. The modifier system
// provides this in its world's services; without one the page's setters do nothing.
#include <string>

namespace UI {

class IMutatorSwitches {
 public:
  virtual ~IMutatorSwitches() = default;
  /// The flag called `name` ("NoItems", "ExplodingCorposes", ... "CustomLives").
  virtual void SetFlag(const std::string& name, bool value) = 0;
  virtual void SetNumberOfLives(int lives) = 0;
};

}  // namespace UI
