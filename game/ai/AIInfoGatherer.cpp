/*
 * Picks a target for an AI unit and measures the situation around it. GatherInfo is the entry:
 * gatherers take turns through a frame number kept per world, and on its turn a unit runs
 * FullUpdate. That chooses the target first, because the ally count afterwards is measured against
 * it. Between turns the public fields keep their last values, while timed flags are checked
 * against the clock whenever they are read. Local and global flags go through the same helpers and
 * differ in the map they use.
 */
#include "game/ai/AIInfoGatherer.h"

#include <cmath>
#include <limits>

#include "engine/core/Random.h"
#include "engine/core/StringHash.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/ICharacterRoster.h"
#include "game/ai/TaskSupport.h"
#include "game/ai/WorldState.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/CharacterServices.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/stage/CameraMovement.h"

namespace Core::AI {

using Core::Character::Unit;

namespace {
float Now() { return Engine::Time::time(); }

// Setting a flag again can lengthen it but never shorten it. For a flag that runs until 12,
// setting it for 1 second at time 10 gives 11, so 12 stays.
void SetExpiry(std::unordered_map<int32_t, float>& flags, int32_t key, float time) {
  const float expiry = Now() + time;
  auto [it, added] = flags.emplace(key, expiry);
  if (!added && expiry > it->second) it->second = expiry;
}
// An expired entry reads as unset even while it is still in the map, so the answer does not depend
// on when Prune runs. At exactly the expiry time the flag is already off.
bool Live(const std::unordered_map<int32_t, float>& flags, int32_t key) {
  auto it = flags.find(key);
  return it != flags.end() && it->second > Now();
}
void Prune(std::unordered_map<int32_t, float>& flags) {
  const float now = Now();
  std::erase_if(flags, [&](const auto& e) { return e.second < now; });
}
// A name and its hash address the same entry, so a flag set by text can be read by key.
int32_t Key(std::string_view flag) { return Engine::StringToHash(flag); }
}  // namespace

// ---- damage recorder -----------------------------------------------------------------------

std::array<std::pair<float, float>, AIInfoGatherer::DamageRecorder::recordLenght>
AIInfoGatherer::DamageRecorder::Unwritten() {
  // Slots never written hold no damage at time 0: while the clock is younger than a window they
  // count as zero-amount instances, as the first registration's entry does.
  std::array<std::pair<float, float>, recordLenght> r;
  r.fill({0.f, 0.f});
  return r;
}

// Takes the current hp and derives the loss from the previous call: going from 100 to 80 stores
// 20. The first call starts from -1 and a heal gives a negative difference, so both store 0, yet
// each takes a slot.
void AIInfoGatherer::DamageRecorder::RegisterDamage(float currentHp) {
  if (currentHp == lastHp) return;
  // The pointer moves before the write, so it stays on the newest entry; once the ring is full the
  // oldest entry is overwritten.
  currentIndexPointer = (currentIndexPointer + 1) % recordLenght;
  record[currentIndexPointer] = {std::max(lastHp - currentHp, 0.f), Now()};
  lastHp = currentHp;
}

// Sums the kept entries only, so a long window misses losses that were already overwritten.
float AIInfoGatherer::DamageRecorder::DamageOverTime(float time) const {
  const float since = Now() - time;
  float sum = 0;
  for (auto& [amount, at] : record)
    if (at > since) sum += amount;
  return sum;
}

// Counts entries rather than losses: a heal inside the window adds one as well.
int AIInfoGatherer::DamageRecorder::DamageInstancesOverTime(float time) const {
  const float since = Now() - time;
  int n = 0;
  for (auto& e : record)
    if (e.second > since) ++n;
  return n;
}

// ---- gatherer ------------------------------------------------------------------------------

AIInfoGatherer::Shared& AIInfoGatherer::SharedState(const Engine::Component* near) {
  return WorldState<Shared>(near);
}

AIInfoGatherer::AIInfoGatherer(Unit* u) : unit(u) {
  if (auto* s = u ? dynamic_cast<Core::Character::EnemyCharacterStats*>(u->MyStats()) : nullptr)
    Agression = s->aggression;
}

int AIInfoGatherer::TotalEnemies() const {
  auto* roster = Engine::ServiceRegistry::Find<ICharacterRoster>(unit.Get());
  return roster ? static_cast<int>(roster->Players().size()) : 0;
}

// With gatherers A and B called in that order, frame 10 updates A, frame 11 updates B, frame 12
// does nothing, frame 13 releases both and frame 14 updates A again.
void AIInfoGatherer::GatherInfo(Engine::Vector3 myPosition) {
  Unit* u = unit.Get();
  if (!u) return;
  Shared& shared = SharedState(u);
  const auto f = static_cast<int64_t>(Engine::Time::frameCount());
  // Some gatherer updated in this frame or the one before, so others may still be due in this
  // cycle.
  if (waitForOtherGatherersBeforeNextTirgger && shared.lastTrigFrame + 1 >= f) return;
  if (waitForOtherGatherersBeforeNextTirgger) {
    // A frame passed without a full update after this gatherer's turn: the cycle is over.
    if (shared.lastTrigFrame > 0) Prune(shared.globalFlags);
    // With -1 the other waiting gatherers pass the test above in this same frame, and they skip
    // pruning the shared flags a second time.
    shared.lastTrigFrame = -1;
    waitForOtherGatherersBeforeNextTirgger = false;
    return;
  }
  // Another gatherer has claimed this frame. The wait flag stays clear, so this one tries again on
  // its next call.
  if (shared.lastTrigFrame == f) return;
  waitForOtherGatherersBeforeNextTirgger = true;
  shared.lastTrigFrame = f;
  FullUpdate(myPosition);
}

void AIInfoGatherer::FullUpdate(Engine::Vector3 myPosition) {
  Unit* u = unit.Get();
  FindTarget(myPosition);
  if (auto* bounds = Engine::ServiceRegistry::Find<Core::Character::IStageBounds>(u)) {
    currentSection = {bounds->CameraLeftX(), bounds->CameraRightX()};
    depthBand = {bounds->DepthMinZ(), bounds->DepthMaxZ()};
  }
  // A stage camera's view replaces the stage's x range; the depth band still comes from the stage.
  if (const Core::CameraMovement* cam = TaskSupport::StageCamera(u)) {
    const Engine::Vector2 view = cam->GetCurrentView();
    currentSection = {view.x, view.y};
  }
  // Hp is sampled once per full update, so several hits between two turns merge into one entry.
  if (auto* s = u->MyStats()) damageRecorder.RegisterDamage(s->hp);

  // FindTarget has already used the previous count in its switching margin; from here it is
  // rebuilt for the chosen target.
  AlliesNearbyTarget = 0;
  if (Engine::Transform* t = Target.Get()) {
    TotalAllies = 0;
    const Engine::Vector3 T = t->position();
    const float r = Engine::Vector3::Distance(myPosition, T);
    if (auto* team = u->MyTeam())
      for (Core::Character::IUnit* ally : team->GetTeamAllies()) {
        auto* a = dynamic_cast<Unit*>(ally);
        // A unit back in its pool keeps its place on the roster; it fights nobody.
        if (!a || a == u || !a->MyStats() || a->MyStats()->hp <= 0 || !a->gameObject()->activeInHierarchy()) continue;
        ++TotalAllies;
        auto* bt = dynamic_cast<BehaviourTreeAIController*>(a->MyController());
        // An ally run by a behaviour tree counts as nearby only if it is after the same target;
        // one with another controller is judged by place alone.
        if (bt && bt->InfoGatherer()->Target.Get() != t) continue;
        const Engine::Vector3 ap = a->transform()->position();
        // Both x offsets from the target need the same sign. With the target at x 10 and this unit
        // at 6, an ally at 8 gives -4 * -2 = 8 and is nearer, so it counts; one at 12 gives -8 and
        // does not.
        if ((myPosition.x - T.x) * (ap.x - T.x) > 0 && Engine::Vector3::Distance(ap, T) < r) ++AlliesNearbyTarget;
      }
  }
  Prune(localFlags);
}

void AIInfoGatherer::FindTarget(Engine::Vector3 myPosition) {
  Unit* u = unit.Get();
  auto* roster = u ? Engine::ServiceRegistry::Find<ICharacterRoster>(u) : nullptr;
  if (!roster) return;
  const std::vector<Unit*> players = roster->Players();
  if (players.empty()) {
    auto* bt = dynamic_cast<BehaviourTreeAIController*>(u->MyController());
    if (bt && !bt->AIEnabled()) return;
    // Nobody to fight: any walk stops where the unit stands.
    if (auto* c = u->MyController()) c->GoToPosition(myPosition, false, true, 2, 1, false, 0.3f);
    return;
  }
  // Lower is better. A player 6 away who is hit or standing up scores 16, so one 8 away who can
  // use move A, scoring 7, is preferred.
  auto score = [&](Unit* p) {
    float s = Engine::Vector3::Distance(myPosition, p->transform()->position());
    auto* bridge = p->Animator();
    if (bridge && (bridge->IsHit ||
                   dynamic_cast<Core::Character::BasicCharacterBehaviour::StandupState*>(bridge->GetActiveAnimationState())))
      s += 10;
    if (bridge)
      if (auto* rec = bridge->States().CurrentRecord(0); rec && rec->CanDoAction(Core::Character::MoveType::A)) s -= 1;
    return s;
  };
  float a;
  if (!Target.Get() || !Enemy.Get()) {
    Target = players.front()->transform();
    Enemy = players.front();
    // The largest score makes any other player win the comparison below, so the front player stays
    // only if the list holds no other.
    a = std::numeric_limits<float>::max();
  } else {
    a = score(Enemy.Get());
  }
  // Refreshed before the loop, so the vector is current even when the target does not change.
  DistanceToTarget = Target.Get()->position() - myPosition;
  const bool boss = dynamic_cast<Core::Character::BossCharacterPlaystyleSO*>(u->MyCharacterPlaystyle()) != nullptr;
  for (Unit* p : players) {
    if (!p || p->transform() == Target.Get()) continue;
    const float g = score(p);
    // The margin stops flipping between similar scores. For a boss it is random: a draw of 0.5
    // gives almost 0, one of 0.92 or more gives the cap of 10. For others it is 3 with no allies
    // nearby, and -1 with two, so a crowded unit accepts a slightly worse player.
    const bool better = boss ? a > g + std::min(std::pow(Engine::Random::Value(), 16.f), 0.25f) * 40
                             : a > g + 3 - 2 * AlliesNearbyTarget;
    if (better) {
      Target = p->transform();
      Enemy = p;
      DistanceToTarget = Target.Get()->position() - myPosition;
      // The first player to beat the margin is taken, not the best one, so roster order matters.
      break;
    }
  }
}

bool AIInfoGatherer::IsPositionWithinCurrentSection(Engine::Vector3 pos, Engine::Vector3& clampedPos) const {
  const auto [L, R] = currentSection;
  Engine::Vector3 c = pos;
  // In a view narrower than 3.5 the two limits cross; the left one is tested first and wins for a
  // position below it.
  c.x = pos.x < L + 1.75f ? L + 1.75f : (pos.x > R - 1.75f ? R - 1.75f : pos.x);
  c.z = std::clamp(pos.z, depthBand.first + 0.5f, depthBand.second - 0.5f);
  clampedPos = {0, 0, 0};
  // The wider search runs only when the first finds nothing. If both fail, or there is no path
  // service, clampedPos stays at the origin.
  if (auto* paths = Engine::ServiceRegistry::Find<Core::Character::IPathService>(unit.Get())) {
    Engine::Vector3 found;
    if (paths->NearestWalkable(c, 5, found) || paths->NearestWalkable(c, 10, found)) clampedPos = found;
  }
  // Height is ignored. In a view from -10 to 10, x 9 is pulled in to 8.25; if that spot is
  // walkable the shift of 0.75 makes the answer false.
  return std::fabs(clampedPos.x - pos.x) < 0.25f && std::fabs(clampedPos.z - pos.z) < 0.25f;
}

void AIInfoGatherer::SetFlag(int32_t key, float time) { SetExpiry(localFlags, key, time); }
void AIInfoGatherer::SetFlag(std::string_view flag, float time) { SetFlag(Key(flag), time); }
bool AIInfoGatherer::GetFlag(int32_t key) const { return Live(localFlags, key); }
bool AIInfoGatherer::GetFlag(std::string_view flag) const { return GetFlag(Key(flag)); }
void AIInfoGatherer::ResetFlag(int32_t key) { localFlags.erase(key); }
void AIInfoGatherer::ResetFlag(std::string_view flag) { ResetFlag(Key(flag)); }

void AIInfoGatherer::SetGlobalFlag(int32_t key, float time, const Engine::Component* near) {
  SetExpiry(SharedState(near).globalFlags, key, time);
}
void AIInfoGatherer::SetGlobalFlag(std::string_view flag, float time, const Engine::Component* near) {
  SetGlobalFlag(Key(flag), time, near);
}
bool AIInfoGatherer::GetGlobalFlag(int32_t key, const Engine::Component* near) {
  return Live(SharedState(near).globalFlags, key);
}
bool AIInfoGatherer::GetGlobalFlag(std::string_view flag, const Engine::Component* near) {
  return GetGlobalFlag(Key(flag), near);
}
// Erasing ends the flag at once for every reader in that world, which setting a shorter time
// cannot do.
void AIInfoGatherer::ResetGlobalFlag(int32_t key, const Engine::Component* near) {
  SharedState(near).globalFlags.erase(key);
}
void AIInfoGatherer::ResetGlobalFlag(std::string_view flag, const Engine::Component* near) {
  ResetGlobalFlag(Key(flag), near);
}

}  // namespace Core::AI
