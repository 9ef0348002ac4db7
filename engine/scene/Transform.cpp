/*
 * Works out world poses from local values on demand and keeps the links of the object tree. A read
 * climbs to the parent first, caches its result and clears its stale bit; a change sets bits
 * downwards through MarkStale. Setters of world values convert to local space through the parent
 * and end in the local setters, so invalidation happens in one place. SetParent changes links,
 * scene and active state together, and relies on reading the old world pose first.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace Engine {

void Transform::MarkStale(uint8_t bits) {
  stale_ |= bits;
  // If a child's matrix alone was read, childrenRead_ is 1. A move passes bits 3, meets that 1,
  // visits the children and leaves 0, so until a child reads again a further move stops here.
  if (!(childrenRead_ & bits)) return;
  childrenRead_ &= uint8_t(~bits);
  for (Transform* c : children_)
    if ((c->stale_ & bits) != bits) c->MarkStale(bits);
}

const Matrix4x4& Transform::WorldMatrix() const {
  if (stale_ & kMatrix) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    // The parent's matrix is brought up to date first, so a fresh matrix never sits below a stale
    // one.
    worldMatrix_ = parent_ ? parent_->WorldMatrix() * local : local;
    MarkRead(kMatrix);
  }
  return worldMatrix_;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  if (stale_ & kInverse) {
    worldInverse_ = WorldMatrix().inverse();
    MarkRead(kInverse);
  }
  return worldInverse_;
}

Vector3 Transform::position() const {
  // A transform's own rotation and scale do not move its origin, so the parent's matrix is enough
  // and this one's stays uncomputed.
  return parent_ ? parent_->WorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

// A root clears its bits too: a child's cached value then marks it as read.
Quaternion Transform::rotation() const {
  if (!parent_) {
    stale_ &= uint8_t(~kRotation);
    return localRotation_;
  }
  if (stale_ & kRotation) {
    worldRotation_ = parent_->rotation() * localRotation_;
    MarkRead(kRotation);
  }
  return worldRotation_;
}

void Transform::SetRotation(Quaternion q) {
  SetLocalRotationExactly((parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized());
}

Vector3 Transform::lossyScale() const {
  if (!parent_) {
    stale_ &= uint8_t(~kScale);
    return localScale_;
  }
  if (stale_ & kScale) {
    worldScale_ = Vector3::Scale(parent_->lossyScale(), localScale_);
    MarkRead(kScale);
  }
  return worldScale_;
}

Vector3 Transform::TransformPoint(Vector3 p) const { return WorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::TransformVector(Vector3 v) const { return WorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

// The local form turns the step but does not scale it, so its length stays in world units under a
// scaled parent.
void Transform::Translate(Vector3 d, bool worldSpace) {
  if (worldSpace)
    SetPosition(position() + d);
  else
    SetPosition(position() + TransformDirection(d));
}

void Transform::Rotate(Vector3 e, bool worldSpace) {
  Quaternion q = Quaternion::Euler(e);
  if (worldSpace)
    SetRotation(q * rotation());
  else
    SetLocalRotation(localRotation_ * q);
}

void Transform::LookAt(Vector3 target, Vector3 up) {
  Vector3 d = target - position();
  // A target within about a millionth of a unit gives no usable direction, and the rotation stays
  // as it is.
  if (d.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, up));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* p) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == p) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  // Siblings may share a name: for "a/b", when the first "a" has no "b" below it, the next "a" is
  // tried.
  for (Transform* c : children_) {
    if (c->gameObject()->name() == head) {
      if (slash == std::string_view::npos) return c;
      if (auto* r = c->Find(path.substr(slash + 1))) return r;
    }
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto& l = parent_->children_;
    return static_cast<int>(std::find(l.begin(), l.end(), this) - l.begin());
  }
  if (Scene* s = gameObject()->scene()) {
    auto& l = s->roots_;
    return static_cast<int>(std::find(l.begin(), l.end(), gameObject()) - l.begin());
  }
  return 0;
}

void Transform::SetSiblingIndex(int i) {
  auto move = [i](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The clamp runs after the erase: in a list of three, two remain, so an index of 1 << 30
    // becomes 2, the last place.
    int at = std::clamp(i, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, item);
  };
  if (parent_)
    move(parent_->children_, this);
  else if (gameObject()->scene())
    move(gameObject()->scene()->roots_, gameObject());
}

void Transform::DetachChildren() {
  // SetParent erases from children_, so the loop walks a copy.
  auto kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  if (!gameObject()->world().CheckHandle(p)) return;
  if (p && p->IsChildOf(this)) return;  // would make a cycle
  // The world pose has to be read before parent_ changes; afterwards these calls would answer for
  // the new parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  World& w = gameObject()->world();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    w.RemoveRoot(gameObject());
  }
  parent_ = p;
  Invalidate();
  w.TouchTree(gameObject());
  if (p) {
    p->AdoptChild(this);
    Scene* s = p->gameObject()->scene();
    if (s != gameObject()->scene()) {
      std::function<void(Transform*)> setScene = [&](Transform* t) {
        t->gameObject()->scene_ = s;
        for (Transform* c : t->children_) setScene(c);
      };
      setScene(this);
    }
  } else {
    w.AddRoot(gameObject()->scene(), gameObject());
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = p ? p->lossyScale() : Vector3::one();
    // A world scale of 6 under a parent scale of 2 gives a local 3. An axis where the parent's
    // scale is almost zero keeps the world value instead of dividing.
    auto div = [](float a, float b) { return std::abs(b) > 1e-8f ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    Invalidate();
  }
  for (auto& c : gameObject()->components()) c->OnTransformParentChanged();
  w.UpdateActiveInHierarchy(gameObject());
}

}  // namespace Engine
