/*
 * Controls how a unit's sprites are shown: facing, draw order, visibility, rotation and size by
 * depth. The first sprite is the reference: the constructor finds the Offset and Flip transforms
 * above it, and the size, bounds and camera checks read it alone. Facing lives in the sign of
 * Flip's x scale, which the flip methods write and LooksLeft reads back. Depth scaling works on
 * the unit's direct children and depends on the factor remembered from the call before.
 */
#include "game/character/CharacterVisual.h"

#include "game/character/UnitCombat.h"
#include "game/combat/CombatFeedback.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/ColorVariants.h"
#include "game/character/Unit.h"
#include "game/character/VisualMover.h"

namespace Core::Character {

CharacterVisual::CharacterVisual(Unit* unit, std::vector<Engine::SpriteRenderer*> sprites) : unit_(unit) {
  for (auto* s : sprites) {
    visual.emplace_back(s);
    // A null sprite still gets an entry, so an index means the same sprite in both lists;
    // ResetLayers relies on that.
    defaultLayers.push_back(s ? s->sortingOrder : 0);
  }
  // Without a first sprite, Offset, Flip and the mover stay unset, which is why the methods below
  // test them before use.
  if (Engine::SpriteRenderer* ref = Reference()) {
    Offset = ref->transform()->parent();
    if (Offset) Flip = Offset->parent();
    visualMover_ = std::make_unique<Core::Character::VisualMover>(ref->transform(), Offset.Get(), unit);
  }
}

CharacterVisual::~CharacterVisual() = default;

// Replaces the mover made in the constructor and destroys the old one. Null is allowed and simply
// stops the per-frame movement.
void CharacterVisual::SetVisualMover(std::unique_ptr<Core::Character::VisualMover> mover) { visualMover_ = std::move(mover); }

void CharacterVisual::LateUpdate() {
  if (visualMover_) visualMover_->LateUpdate();
}

void CharacterVisual::SetVariant(const Core::ColorVariants& colorVariants) {
  if (Engine::SpriteRenderer* ref = Reference()) colorVariants.SetupColorOnSpriteRenderer(*ref);
}

// False as well when there is no reference sprite, unit or game manager. extends multiplies the
// bounds' extents: an extent of 0.5 with extends 2 is tested as 1.0, so the answer turns true
// before the sprite itself is in view.
bool CharacterVisual::IsVisibleInCamera(float extends) const {
  Engine::SpriteRenderer* ref = Reference();
  auto* game = unit_ ? Engine::ServiceRegistry::Find<IGameService>(unit_) : nullptr;
  return ref && game && game->IsObjectVisibleForCamera(*ref, extends);
}

// Also demands a sprite on the renderer, so it is false after ResetGraphics, when there is nothing
// to draw.
bool CharacterVisual::IsVisibleRendererInCamera(float extends) const {
  Engine::SpriteRenderer* ref = Reference();
  if (!ref || !ref->sprite()) return false;
  return IsVisibleInCamera(extends);
}

// If the first sprite is gone the result is null; no other sprite takes its place.
Engine::SpriteRenderer* CharacterVisual::Reference() const { return visual.empty() ? nullptr : visual.front().Get(); }

bool CharacterVisual::Inverted() const {
  auto* p = unit_ ? unit_->MyCharacterPlaystyle() : nullptr;
  return p && p->InvertedXAxis();
}

void CharacterVisual::FlipRight() {
  if (Engine::Transform* f = Flip.Get()) {
    Engine::Vector3 s = f->localScale();
    f->SetLocalScale({Inverted() ? -std::fabs(s.x) : std::fabs(s.x), s.y, s.z});
  }
  DirectionFlipped(LookDirection::Right);
}

void CharacterVisual::FilpLeft() {
  if (Engine::Transform* f = Flip.Get()) {
    Engine::Vector3 s = f->localScale();
    f->SetLocalScale({Inverted() ? std::fabs(s.x) : -std::fabs(s.x), s.y, s.z});
  }
  DirectionFlipped(LookDirection::Left);
}

// Must mirror the sign rule of the two flip methods, inversion included. Without a Flip the unit
// counts as looking right.
bool CharacterVisual::LooksLeft() const {
  Engine::Transform* f = Flip.Get();
  if (!f) return false;
  const float x = f->localScale().x;
  return Inverted() ? x > 0 : x < 0;
}

// Leaves defaultLayers alone, so ResetLayers can bring back the orders the sprites had at
// construction.
void CharacterVisual::SetLayer(int index) {
  for (auto& r : visual)
    if (r) r->sortingOrder = index;
}

void CharacterVisual::ResetLayers() {
  for (size_t i = 0; i < visual.size() && i < defaultLayers.size(); ++i)
    if (auto* r = visual[i].Get()) r->sortingOrder = defaultLayers[i];
}

void CharacterVisual::ResetLayers(Core::IDyingHandler* /*handler*/) { ResetLayers(); }

void CharacterVisual::ActivateImmuneEffect(Core::AttackDealer* ad, Unit* victim) {
  if (immuneEffectBlocked_ || !victim) return;
  Core::CombatFeedback::ActivateImmuneEffect(ad, victim->MyCombat());
}

void CharacterVisual::SetVisible(bool value) {
  for (auto& r : visual)
    if (r) r->SetEnabled(value);
}

void CharacterVisual::ResetGraphics() {
  for (auto& r : visual)
    if (r) r->SetSprite(nullptr);
}

// Sets an absolute angle, not a further turn. The position p - q * p keeps the pivot p in place:
// with p = (0, 1) and 90 degrees, q * p is (-1, 0), so Offset moves to (1, 1) and the pivot lands
// on (0, 1) again.
void CharacterVisual::SetRotation(float degrees) {
  rotation_ = degrees;
  Engine::Transform* o = Offset.Get();
  if (!o) return;
  const Engine::Quaternion q = Engine::Quaternion::Euler({0, 0, degrees});
  o->SetLocalRotation(q);
  o->SetLocalPosition(parentSpacePivot + q * (parentSpacePivot * -1.f));
}

namespace {
// Compares bits rather than values, so 0 and -0 count as different, while a NaN equals an
// identical NaN and is not written again each frame.
bool SameBits(Engine::Vector3 a, Engine::Vector3 b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}
}  // namespace

// Sizes the unit by depth: z = 0 gives 0.9, z = -5 gives 1.0 and z = 5 gives 0.8. Scaling the
// children leaves the root's own scale untouched.
void CharacterVisual::ScaleWithCameraDistance() {
  if (!unit_) return;
  Engine::Transform* t = unit_->transform();
  // Kept above a small minimum: far back the unit would vanish and the division blow up.
  const float factor = std::max(MinScaleMultiplier, t->position().z * -0.02f + 0.9f);
  for (int i = 0; i < t->childCount(); ++i) {
    Engine::Transform* c = t->GetChild(i);
    const Engine::Vector3 was = c->localScale();
    // Takes out the factor of the last call before applying the new one, or the scales would build
    // up frame by frame. A child at 1.8 under factor 0.9 becomes 1.8 / 0.9 * 1.0 = 2.0 at z = -5.
    const Engine::Vector3 now = was / _lastScaleMultipler * factor;
    // Setting the very same scale changes nothing but marks the child's whole subtree for
    // recomputing its poses; a standing unit would do that every frame.
    if (!SameBits(now, was)) c->SetLocalScale(now);
  }
  _lastScaleMultipler = factor;
}

// Packs the sprite's local extremes as x = top, y = bottom, z = left, w = right; heightFactor
// depends on that order. All zero without a sprite.
Engine::Vector4 CharacterVisual::SpriteSize() const {
  Engine::SpriteRenderer* r = Reference();
  if (!r || !r->sprite()) return {0, 0, 0, 0};
  auto corners = r->LocalCorners();
  float top = corners[0].y, bottom = corners[0].y, left = corners[0].x, right = corners[0].x;
  for (auto& c : corners) {
    top = std::max(top, c.y);
    bottom = std::min(bottom, c.y);
    left = std::min(left, c.x);
    right = std::max(right, c.x);
  }
  return {top, bottom, left, right};
}

// The sprite's height-to-width ratio as turned by its world z angle. For a sprite 2 high and 1
// wide it is 2 at 0 degrees and 0.5 at 90. It falls back to 1 without a sprite or when the divisor
// is nearly zero.
float CharacterVisual::heightFactor() const {
  Engine::SpriteRenderer* r = Reference();
  if (!r || !r->sprite()) return 1;
  const Engine::Vector4 s = SpriteSize();
  const float h = s.x - s.y, w = s.w - s.z;
  const float th = r->transform()->eulerAngles().z * 3.14159265f / 180.f;
  const float div = h * std::sin(th) + w * std::cos(th);
  if (std::fabs(div) < 1e-6f) return 1;
  return std::fabs((h * std::cos(th) + w * std::sin(th)) / div);
}

// Sets the unit's height to the lower edge of the reference sprite's bounds and keeps x and z: a
// centre at 1.0 with extent 0.7 puts the unit at 0.3. Sprites below the unit in the tree move
// along with it.
void CharacterVisual::RepositionAtBottom() {
  Engine::SpriteRenderer* r = Reference();
  if (!r || !unit_) return;
  const Engine::Bounds b = r->bounds();
  Engine::Vector3 p = unit_->transform()->position();
  p.y = b.center.y - b.extents.y;
  unit_->transform()->SetPosition(p);
}

// Sprites that are gone are left out, so positions in this list need not match those in visual.
std::vector<Engine::SpriteRenderer*> CharacterVisual::GetVisuals() {
  std::vector<Engine::SpriteRenderer*> out;
  for (auto& r : visual)
    if (r) out.push_back(r.Get());
  return out;
}

float CharacterVisual::GetDuration() {
  if (CharacterMovement::WackAMoleMode()) return 0;
  auto* p = unit_ ? unit_->MyCharacterPlaystyle() : nullptr;
  return p ? p->Blinking().BlinkingDuration() : 0.f;
}

}  // namespace Core::Character

namespace Core::Character {
// The visual lives and goes with its unit.
Engine::Component* CharacterVisual::BlinkableOwner() { return unit_; }
}  // namespace Core::Character
