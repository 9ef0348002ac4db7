#pragma once
// Root of every class the class registry can create by name.
namespace Engine {
class FieldVisitor;
class Reflected {
 public:
  virtual ~Reflected() = default;
  /// Lists the class's serialised fields once (see engine/serialization/FieldVisitor.h);
  /// overrides call their base class's first.
  virtual void VisitFields(FieldVisitor&) {}
};
}  // namespace Engine
