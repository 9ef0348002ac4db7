#pragma once
// Which engine types the stream carries through a surrogate, and how: the class name and the
// float members a vector, quaternion or colour is written under. The reader turns a class of
// that name back into the value kind; without a surrogate it stays a plain record.
#include <string>
#include <string_view>
#include <vector>

#include "engine/nrbf/Value.h"

namespace Engine::Nrbf {

struct Surrogate {
  Kind kind = Kind::Null;
  std::string className;
  std::vector<std::string> members;  // one Single member per component, in component order
};

class SurrogateSelector {
 public:
  /// Registers `kind` under `className`; a second surrogate for the same kind replaces the first.
  void AddSurrogate(Kind kind, std::string className, std::vector<std::string> members);
  const Surrogate* ForKind(Kind kind) const;
  const Surrogate* ForClass(std::string_view className) const;
  size_t Count() const { return surrogates_.size(); }

 private:
  std::vector<Surrogate> surrogates_;
};

/// The one selector the save back-ends hand to the reader and the writer.
class SurrogateSelectorCreator {
 public:
  /// Created on the first call with the 2D and 3D vector, quaternion and colour surrogates.
  static const SurrogateSelector& Create();
};

}  // namespace Engine::Nrbf
