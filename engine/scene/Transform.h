#pragma once
// Position, rotation and scale of an object, relative to its parent.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace Engine {

namespace detail {
// Numbers every change of any transform, so a change is never numbered like an earlier one.
inline constinit uint64_t transformChanges = 0;
}  // namespace detail

class Transform : public Component {
 public:
  Transform() : changedAt_(++detail::transformChanges) {}
  Transform(const Transform&) = delete;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    if (Same(p, localPosition_)) return;
    localPosition_ = p;
    Invalidate(kMoved);
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { SetLocalRotationExactly(q.normalized()); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    if (Same(s, localScale_)) return;
    localScale_ = s;
    Invalidate(kScaled);
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotationExactly(Quaternion::Euler(e)); }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  /// World scale ignoring rotation skew.
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
  }

  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  Matrix4x4 localToWorldMatrix() const { return WorldMatrix(); }
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  /// Rotation only.
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  /// Rotation and scale.
  Vector3 TransformVector(Vector3 v) const;
  Vector3 InverseTransformVector(Vector3 v) const;

  void Translate(Vector3 d, bool worldSpace = false);
  void Rotate(Vector3 eulerDeg, bool worldSpace = false);
  void LookAt(Vector3 target, Vector3 up = Vector3::up());

  Transform* parent() const { return parent_; }
  /// Re-parents under `p` (none: to the scene root); keeps the world pose when asked.
  void SetParent(Transform* p, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return (i >= 0 && i < childCount()) ? children_[i] : nullptr; }
  /// First direct child with this name; "a/b" walks down.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* p) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void DetachChildren();

  /// Moves whenever the world pose may have changed: a set of this transform's position,
  /// rotation, scale or parent, or any change above it. A reader keeps the count it saw and
  /// skips reading a pose that did not change. Never 0.
  uint64_t changeCount() const {
    uint64_t c = changedAt_;
    for (const Transform* t = parent_; t; t = t->parent_) c = std::max(c, t->changedAt_);
    return c;
  }

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class GameObject;
  friend class World;
  // World pose, kept until this transform or one above it changes. A stale bit on a transform
  // means the same bit is stale on everything below it, so marking stops at a stale transform.
  // A move leaves world rotation and scale as they were.
  enum : uint8_t { kMatrix = 1, kInverse = 2, kRotation = 4, kScale = 8, kAll = 15 };
  enum : uint8_t { kMoved = kMatrix | kInverse, kTurned = kMoved | kRotation, kScaled = kMoved | kScale };
  // Every change, whatever is already stale, takes a new number: the count reads the highest
  // number on the way up, so it moves with a change above without a walk down.
  void Invalidate(uint8_t bits = kAll) {
    changedAt_ = ++detail::transformChanges;
    if ((stale_ & bits) != bits) MarkStale(bits);
  }
  void MarkStale(uint8_t bits);
  // A set to the value held, bit for bit, changes nothing: the cached pose and the count stay.
  template <class T>
  static bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
  void SetLocalRotationExactly(Quaternion q) {
    if (Same(q, localRotation_)) return;
    localRotation_ = q;
    Invalidate(kTurned);
  }
  // What a newcomer holds is not known here, so the next change marks every child again.
  void AdoptChild(Transform* c) {
    children_.push_back(c);
    childrenRead_ = kAll;
  }
  /// Clears a stale bit once its value is computed, noting it on the parent.
  void MarkRead(uint8_t bit) const {
    if (parent_) parent_->childrenRead_ |= bit;
    stale_ &= uint8_t(~bit);
  }
  const Matrix4x4& WorldMatrix() const;

  // What a pose read or a change touches first, together.
  Transform* parent_ = nullptr;
  uint64_t changedAt_;  // the number of this transform's last change
  mutable uint8_t stale_ = kAll;
  // Bits some child may have cleared since this one last marked its children: where none
  // did, every child is still stale and marking need not visit them.
  mutable uint8_t childrenRead_ = 0;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_;
  std::vector<Transform*> children_;
  mutable Matrix4x4 worldMatrix_;
  mutable Matrix4x4 worldInverse_;
};

/// What a reader last saw of a component's transform. Keyed by the component's id: another
/// component's transform reads as changed, even at the same address.
class PoseSeen {
 public:
  /// Notes `c`'s transform as seen; true when it is another's, or its world pose may have changed.
  bool Changed(const Component& c) {
    const uint64_t count = c.transform()->changeCount();
    if (count == count_ && c.GetId() == of_) return false;
    count_ = count;
    of_ = c.GetId();
    return true;
  }

 private:
  uint64_t count_ = 0;
  ObjectId of_;
};

}  // namespace Engine
