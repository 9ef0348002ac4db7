/*
 * Keeps a list of surrogates, each tying a value kind to a class name and its component members,
 * and searches it from either side. Registration replaces by kind, so a kind has at most one
 * entry. Lookups scan the list and return null or a pointer into it, which a later registration
 * may invalidate.
 */
#include "engine/nrbf/SurrogateSelector.h"

#include <algorithm>

#include "engine/nrbf/Format.h"

namespace Engine::Nrbf {

void SurrogateSelector::AddSurrogate(Kind kind, std::string className, std::vector<std::string> members) {
  // A stream can hold at most four components per value.
  if (members.size() > 4) members.resize(4);
  auto it = std::find_if(surrogates_.begin(), surrogates_.end(), [&](const Surrogate& s) { return s.kind == kind; });
  Surrogate s{kind, std::move(className), std::move(members)};
  if (it != surrogates_.end()) *it = std::move(s);
  else surrogates_.push_back(std::move(s));
}

const Surrogate* SurrogateSelector::ForKind(Kind kind) const {
  for (const Surrogate& s : surrogates_)
    if (s.kind == kind) return &s;
  return nullptr;
}

const Surrogate* SurrogateSelector::ForClass(std::string_view className) const {
  for (const Surrogate& s : surrogates_)
    if (s.className == className) return &s;
  return nullptr;
}

const SurrogateSelector& SurrogateSelectorCreator::Create() {
  // The lambda runs once, even if several threads make the first call together; the result is
  // const, so pointers into it stay valid.
  static const SurrogateSelector selector = [] {
    SurrogateSelector s;
    s.AddSurrogate(Kind::Vector2, std::string(kVector2Class), {"x", "y"});
    s.AddSurrogate(Kind::Vector3, std::string(kVector3Class), {"x", "y", "z"});
    s.AddSurrogate(Kind::Quaternion, std::string(kQuaternionClass), {"x", "y", "z", "w"});
    s.AddSurrogate(Kind::Color, std::string(kColorClass), {"r", "g", "b", "a"});
    return s;
  }();
  return selector;
}

}  // namespace Engine::Nrbf
