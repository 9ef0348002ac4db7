#pragma once
// Base of the character data assets: a named, designer-tuned record.
#include <string>

#include "engine/core/Reflected.h"

namespace Core::Character {

class DataAssetBase : public Engine::Reflected {
 public:
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

 private:
  std::string name_;
};

}  // namespace Core::Character
