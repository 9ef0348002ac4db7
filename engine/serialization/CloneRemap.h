#pragma once
// Points the object references of cloned components at the clones of their targets, so a
// clone's internal references stay inside the clone (references to outside objects are kept).
#include <utility>
#include <vector>

namespace Engine {
class Object;
class Reflected;

namespace Serialization {
using ClonePairs = std::vector<std::pair<const Object*, Object*>>;
void RemapClonedReferences(const ClonePairs& pairs);
/// Copies fields of a component that has no copy constructor (see ENGINE_CLONEABLE).
void CopyComponentFields(const Reflected& from, Reflected& to);
}  // namespace Serialization
}  // namespace Engine
