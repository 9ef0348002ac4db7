#pragma once
// Ready-made tweens: any value through a getter and a setter, and the usual targets
// (positions, scales, anchored positions, alpha, colours, material properties). Tweens on
// components are tied to them: destroying the component (or its object) kills the tween.
// All durations are in seconds; the tween starts on the next frame's animation pass.
#include <functional>
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenSystem.h"

namespace Engine {

class CanvasGroup;
class Graphic;
class Material;
class RectTransform;
class Transform;
class World;

namespace Tweens {

/// From the getter's value (read when the tween starts) to `end`.
TweenHandle To(World& world, std::function<float()> get, std::function<void(float)> set, float end, float duration);
TweenHandle To(World& world, std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration);
TweenHandle To(World& world, std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration);
TweenHandle To(World& world, std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);

TweenHandle Move(Transform& t, Vector3 to, float duration);
TweenHandle LocalMove(Transform& t, Vector3 to, float duration);
TweenHandle Scale(Transform& t, Vector3 to, float duration);
TweenHandle AnchorPos(RectTransform& r, Vector2 to, float duration);
TweenHandle Fade(CanvasGroup& g, float to, float duration);
/// The graphic's colour alpha.
TweenHandle Fade(Graphic& g, float to, float duration);
TweenHandle ColorTo(Graphic& g, Color to, float duration);
/// A float or colour property of a material; dies with the material.
TweenHandle MaterialFloat(World& world, const std::shared_ptr<Material>& m, std::string property, float to, float duration);
TweenHandle MaterialColor(World& world, const std::shared_ptr<Material>& m, std::string property, Color to, float duration);

TweenHandle Sequence(World& world);
/// Kills every tween tied to `target`; returns how many.
int Kill(World& world, const Object* target, bool complete = false);

}  // namespace Tweens
}  // namespace Engine
