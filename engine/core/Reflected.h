#pragma once
// Root of every class the class registry can create by name.
namespace Engine {
class Reflected {
 public:
  virtual ~Reflected() = default;
};
}  // namespace Engine
