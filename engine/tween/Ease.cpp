/*
 * Turns progress into eased progress with a closed formula per curve, after clamping the input to
 * 0..1.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace Engine {

float EaseValue(Ease ease, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  constexpr float pi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // Two half parabolas meet at 0.5: 0.25 gives 0.125, and 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = -2 * t + 2;
      return 1 - u * u * u / 2;
    }
  }
  // Reached only by a value outside the enum's list, which then runs linearly.
  return t;
}

}  // namespace Engine
