#pragma once
// Easing curves: progress 0..1 in, eased progress out (0 at 0, 1 at 1).
namespace Engine {

enum class Ease { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic };

/// The ease a tween gets unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float EaseValue(Ease ease, float t);

enum class LoopType {
  Restart,  // each loop starts again from the start value
  Yoyo,     // every other loop runs backwards
};

}  // namespace Engine
