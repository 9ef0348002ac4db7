/*
 * Keeps a character's attach points facing the way its sprite faces. Update works out the sprite's
 * horizontal direction each frame and calls Flip only when the sign changes, with `oldDirX` as the
 * memory between calls.
 */
#include "game/combat/weapons/WeaponHolder.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

ENGINE_REGISTER_CLASS(Weapons::WeaponTransform, "Core.Weapons.WeaponTransform");
ENGINE_REGISTER_CLASS(WeaponHolder, "Core.WeaponHolder");

void Weapons::WeaponTransform::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("weaponType", weaponType);
}

// Empty references are skipped and the first match wins, so list order decides between duplicates.
Engine::Transform* WeaponHolder::GetTransform(Weapons::WeaponType weaponType) const {
  for (auto& t : weaponTransforms)
    if (auto* w = t.Get(); w && w->weaponType == weaponType) return w->transform();
  return nullptr;
}

// Mirrors the attach points through the x scale; a direction of 0 counts as right.
void WeaponHolder::Flip(float dirX) {
  oldDirX = dirX;
  transform()->SetLocalScale(dirX < 0 ? Engine::Vector3{-1, 1, 1} : Engine::Vector3{1, 1, 1});
  Engine::Vector3 p = transform()->localPosition();
  p.z = -0.1f;
  transform()->SetLocalPosition(p);
}

void WeaponHolder::Update() {
  auto* r = renderer.Get();
  if (!r) return;
  // Characters turn by mirroring a parent of the sprite as well as by turning it.
  float x = r->transform()->right().x * (r->transform()->lossyScale().x < 0 ? -1.f : 1.f);
  // Mirrorings cancel out: a right x of 1 under a negative scale gives -1, and flipX makes it 1
  // again. An x of exactly 0 keeps the last facing.
  if (r->flipX) x = -x;
  if ((x > 0 && oldDirX < 0) || (x < 0 && oldDirX > 0)) Flip(x);
}

void WeaponHolder::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("renderer", renderer);
  v.Field("weaponTransforms", weaponTransforms);
}

}  // namespace Core
