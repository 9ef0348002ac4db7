/*
 * Models a side limit of the play area that can stop players one by one. The distance methods tell
 * how far a point is from the limit, slant included, while the per-slot flags say whom it blocks.
 * SetXPosAndYRot places and arms it, and PlayerHasReachedBound lets a single player through.
 */
#include "game/stage/GameBound.h"

#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/character/Unit.h"
#include "game/stage/PlayerSlot.h"

namespace Core {

ENGINE_REGISTER_CLASS(GameBound, "Core.GameBound");

void GameBound::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("typeOfBound", typeOfBound);
  v.Field("boundWitdh", boundWitdh);
  v.Field("alpha", alpha);
}

int GameBound::SlotOf(const Character::Unit& unit) {
  const auto* slot = dynamic_cast<const PlayerSlot*>(unit.MyPlayerSlot());
  // Slots outside 0 to 3 give -1, which callers treat as not blocked and not blockable.
  return slot && slot->Index() >= 0 && slot->Index() < 4 ? slot->Index() : -1;
}

float GameBound::X() const { return transform()->position().x; }

bool GameBound::BlocksPlayers() const {
  for (bool b : blockPlayer)
    if (b) return true;
  return false;
}

bool GameBound::IsPlayerBlocked(const Character::Unit& unit) const {
  const int i = SlotOf(unit);
  return i >= 0 && blockPlayer[static_cast<size_t>(i)];
}

float GameBound::GetXBoundOffset(float z) const {
  // 1 / tan(90° - a) is tan(a): written so, a straight bound needs no division. A bound slanted a
  // right angle (parallel to the stage) has no finite offset and is taken as straight; past it the
  // slant leans back the other way, up to a straight bound again at 180°.
  const float a = std::fabs(alpha);
  if (a == 0 || std::fmod(a, 180.f) == 90) return 0;
  constexpr float degToRad = 3.14159265358979f / 180.f;
  // At alpha 45 a point 2 beyond the slant's origin in z gives 2, and at -45 it gives -2.
  const float o = (z - SlantOriginZ) * std::tan(a * degToRad);
  return alpha < 0 ? -o : o;
}

float GameBound::GetDistance(Engine::Vector3 p) const {
  const float lx = transform()->InverseTransformPoint(p).x;
  const float o = GetXBoundOffset(p.z);
  // Positive on the play side, 0 at the edge, negative past it. With width 1 and no slant, local x
  // 3 at a left bound gives 2, and so does local x -3 at a right one.
  return typeOfBound == BoundType::Left ? lx - boundWitdh - o : o - lx - boundWitdh;
}

float GameBound::GetDistance(const Character::Unit& unit) const { return GetDistance(unit.transform()->position()); }

void GameBound::SetCollisionWithPlayer(const Character::Unit& unit, bool enable) {
  if (const int i = SlotOf(unit); i >= 0) blockPlayer[static_cast<size_t>(i)] = enable;
}

void GameBound::SetCollisionWithPlayers(const std::vector<Character::Unit*>& players, bool enable) {
  for (const Character::Unit* u : players)
    if (u) SetCollisionWithPlayer(*u, enable);
}

void GameBound::SetEnabled(bool enable) { blockPlayer = {enable, enable, enable, enable}; }

void GameBound::PlayerHasReachedBound(Character::Unit* unit) {
  if (!unit) return;
  // Unblocked before the event, so listeners see the player already free to pass.
  SetCollisionWithPlayer(*unit, false);
  onPlayerTriggerEvent.Invoke(unit);
}

void GameBound::SetXPosAndYRot(float xPosition, float yRotation, bool cantGoBack) {
  // Zero for both values means no bound here, so blocking is switched off.
  if (xPosition == 0 && yRotation == 0) {
    placed_ = false;
    SetEnabled(false);
    return;
  }
  placed_ = true;
  const Engine::Vector3 p = transform()->position();
  // With cantGoBack the bound moves only towards larger x: standing at 10 and asked for 8, it
  // keeps its place and slant but still blocks all slots again.
  if (!cantGoBack || xPosition > p.x) {
    transform()->SetPosition({xPosition, p.y, p.z});
    alpha = yRotation;
  }
  SetEnabled(true);
}

}  // namespace Core
