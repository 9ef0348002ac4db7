#include "game/character/StageBoundsDebugDraw.h"

namespace Core::Character {

void DrawStageBounds(Engine::DebugDraw& out, float left, float right, float cameraLeft, float cameraRight) {
  // Upright frames across the walkable depth, so the x where a bound or an edge bites shows.
  constexpr float kNear = -4, kFar = 4, kHeight = 4;
  auto frame = [&](float x, Engine::Color c, const char* label) {
    out.Line({x, 0, kNear}, {x, 0, kFar}, c);
    out.Line({x, kHeight, kNear}, {x, kHeight, kFar}, c);
    out.Line({x, 0, kNear}, {x, kHeight, kNear}, c);
    out.Line({x, 0, kFar}, {x, kHeight, kFar}, c);
    out.Text({x, kHeight, 0}, label, c);
  };
  frame(left, Engine::DebugColors::Bounds, "left bound");
  frame(right, Engine::DebugColors::Bounds, "right bound");
  frame(cameraLeft, Engine::DebugColors::Navigation, "camera left");
  frame(cameraRight, Engine::DebugColors::Navigation, "camera right");
}

}  // namespace Core::Character
