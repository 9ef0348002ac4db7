/*
 * Tracks the surfaces that enabled themselves in a world and the debug lines drawn for navigation.
 * Surfaces enter and leave through Add and Remove, and queries get the usable ones from
 * Surfaces(). The Show functions only store what to draw; DrawDebug draws it, and PostFrame drops
 * timed entries by game time.
 */
#include "engine/navigation/NavigationSystem.h"

#include <algorithm>

#include "engine/navigation/NavMeshSurface.h"
#include "engine/scene/World.h"

namespace Engine {

NavigationSystem& NavigationSystem::Of(World& world) {
  if (auto* s = world.GetSystem<NavigationSystem>()) return *s;
  return *world.AddSystem<NavigationSystem>();
}

// Null only when there is no current world; otherwise the system is created on first use.
NavigationSystem* NavigationSystem::Current() {
  World* w = World::Current();
  return w ? &Of(*w) : nullptr;
}

void NavigationSystem::Add(NavMeshSurface* s) {
  // Removing first keeps a surface from being listed twice when it is added again.
  Remove(s);
  surfaces_.emplace_back(s);
}

void NavigationSystem::Remove(NavMeshSurface* s) {
  // Empty references are swept out in the same pass.
  surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(),
                                 [&](const Ref<NavMeshSurface>& r) { return r.IsNone() || r.Get() == s; }),
                  surfaces_.end());
}

std::vector<NavMeshSurface*> NavigationSystem::Surfaces() const {
  std::vector<NavMeshSurface*> out;
  for (auto& r : surfaces_)
    if (NavMeshSurface* s = r.Get(); s && s->data()) out.push_back(s);
  return out;
}

void NavigationSystem::ShowPath(const World& world, const std::vector<Vector3>& corners) {
  const auto frame = static_cast<long long>(world.time().frameCount);
  // The first path of a new frame clears the older ones, and further paths in that frame add up.
  // Two paths found in frame 10 are still shown in frame 50 if none came between.
  if (frame != shownFrame_) shownPaths_.clear(), shownFrame_ = frame;
  shownPaths_.push_back(corners);
}

void NavigationSystem::ShowTimedPath(const World& world, const std::vector<Vector3>& corners, Color color,
                                     float seconds) {
  timedPaths_.push_back({corners, color, world.time().time + seconds});
}

void NavigationSystem::ShowMark(const World& world, Vector3 point, bool found, float seconds) {
  marks_.push_back({point, found, world.time().time + seconds});
}

void NavigationSystem::PostFrame(World& world) {
  const double now = world.time().time;
  // A mark made at time 5 for 1 second goes at the first PostFrame whose time is 6 or more.
  std::erase_if(marks_, [now](const Mark& m) { return m.until <= now; });
  std::erase_if(timedPaths_, [now](const TimedPath& p) { return p.until <= now; });
}

void NavigationSystem::DrawDebug(DebugDraw& out) const {
  constexpr Color kFound{0.1f, 1.0f, 0.1f, 1}, kMissed{1.0f, 0.1f, 0.1f, 1};
  for (const Mark& m : marks_)
    out.Line({m.point.x, m.point.y - 1, m.point.z}, {m.point.x, m.point.y + 1, m.point.z}, m.found ? kFound : kMissed);
  for (NavMeshSurface* s : Surfaces())
    for (auto& [a, b] : s->data()->PolygonEdges()) out.Line(a, b, DebugColors::Navigation);
  // Starting at 1 means a path of no corners or one draws nothing.
  for (auto& path : shownPaths_)
    for (size_t i = 1; i < path.size(); ++i) out.Line(path[i - 1], path[i], DebugColors::Path);
  for (const TimedPath& p : timedPaths_)
    for (size_t i = 1; i < p.corners.size(); ++i) out.Line(p.corners[i - 1], p.corners[i], p.color);
}

}  // namespace Engine
