#pragma once
// Marks the entry types that object list assets hold.

namespace Core {

class IListable {
 public:
  virtual ~IListable() = default;
};

}  // namespace Core
