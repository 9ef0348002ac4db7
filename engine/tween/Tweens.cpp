/*
 * Builds tweens for plain values, components and material properties on top of
 * TweenSystem::Create. They all go through Between, which turns a getter and a setter into the
 * start and apply functions. OnComponent wraps it for components, adding a weak reference and a
 * target, while the material tweens use a weak pointer and a lifetime check instead. Sequence and
 * Kill pass straight on to the world's TweenSystem.
 */
#include "engine/tween/Tweens.h"

#include "engine/render/Material.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine::Tweens {
namespace {

// The start and apply functions are separate closures, so they share the start value through
// `from`: the first writes it once, the second reads it every frame. T needs addition, subtraction
// and scaling by a float.
template <class T>
TweenHandle Between(World& world, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
  auto from = std::make_shared<T>();
  return TweenSystem::Of(world).Create(
      duration, [get = std::move(get), from] { *from = get ? get() : T{}; },
      [set = std::move(set), from, end](float t) {
        // Works from the stored start, not the current value, so rounding does not build up and
        // other writes to the value are overwritten. From 10 to 20, t = 0.25 sets 12.5.
        if (set) set(*from + (end - *from) * t);
      });
}

// A tween on one field of a component, reached through a weak handle so a destroyed
// component is never touched; the tween is tied to the component.
template <class C, class T, class Get, class Set>
TweenHandle OnComponent(C& c, T end, float duration, Get get, Set set) {
  Ref<C> ref(&c);
  World* w = c.world();
  if (!w) w = World::Current();
  // With no world to run in, the result is an empty handle, on which chained calls do nothing.
  if (!w) return {};
  return Between<T>(
             *w, [ref, get]() -> T { return ref ? get(*ref.Get()) : T{}; },
             [ref, set](T v) {
               if (C* p = ref.Get()) set(*p, v);
             },
             end, duration)
      .SetTarget(&c);
}

}  // namespace

TweenHandle To(World& w, std::function<float()> g, std::function<void(float)> s, float end, float d) {
  return Between<float>(w, std::move(g), std::move(s), end, d);
}
TweenHandle To(World& w, std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end, float d) {
  return Between<Vector2>(w, std::move(g), std::move(s), end, d);
}
TweenHandle To(World& w, std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float d) {
  return Between<Vector3>(w, std::move(g), std::move(s), end, d);
}
TweenHandle To(World& w, std::function<Color()> g, std::function<void(Color)> s, Color end, float d) {
  return Between<Color>(w, std::move(g), std::move(s), end, d);
}

TweenHandle Move(Transform& t, Vector3 to, float d) {
  return OnComponent(t, to, d, [](Transform& x) { return x.position(); }, [](Transform& x, Vector3 v) { x.SetPosition(v); });
}
TweenHandle LocalMove(Transform& t, Vector3 to, float d) {
  return OnComponent(t, to, d, [](Transform& x) { return x.localPosition(); },
                     [](Transform& x, Vector3 v) { x.SetLocalPosition(v); });
}
TweenHandle Scale(Transform& t, Vector3 to, float d) {
  return OnComponent(t, to, d, [](Transform& x) { return x.localScale(); },
                     [](Transform& x, Vector3 v) { x.SetLocalScale(v); });
}
TweenHandle AnchorPos(RectTransform& r, Vector2 to, float d) {
  return OnComponent(r, to, d, [](RectTransform& x) { return x.anchoredPosition; },
                     [](RectTransform& x, Vector2 v) { x.anchoredPosition = v; });
}
TweenHandle Fade(CanvasGroup& g, float to, float d) {
  return OnComponent(g, to, d, [](CanvasGroup& x) { return x.alpha; }, [](CanvasGroup& x, float v) { x.alpha = v; });
}
TweenHandle Fade(Graphic& g, float to, float d) {
  return OnComponent(g, to, d, [](Graphic& x) { return x.color.a; }, [](Graphic& x, float v) { x.color.a = v; });
}
// Writes the whole colour, alpha included, so while a Fade runs on the same graphic, the tween
// updated later in the frame decides the alpha.
TweenHandle ColorTo(Graphic& g, Color to, float d) {
  return OnComponent(g, to, d, [](Graphic& x) { return x.color; }, [](Graphic& x, Color v) { x.color = v; });
}

TweenHandle MaterialFloat(World& w, const std::shared_ptr<Material>& m, std::string prop, float to, float d) {
  // Held weakly so that a running tween does not keep the material alive. The lifetime check kills
  // the tween once the last owner lets go; with no target set, Kill(target) does not find it.
  std::weak_ptr<Material> weak = m;
  return Between<float>(
             w, [weak, prop] { auto p = weak.lock(); return p ? p->GetFloat(prop) : 0.0f; },
             [weak, prop](float v) {
               if (auto p = weak.lock()) p->SetFloat(prop, v);
             },
             to, d)
      .SetLifetime([weak] { return !weak.expired(); });
}
TweenHandle MaterialColor(World& w, const std::shared_ptr<Material>& m, std::string prop, Color to, float d) {
  std::weak_ptr<Material> weak = m;
  return Between<Color>(
             w, [weak, prop] { auto p = weak.lock(); return p ? p->GetColor(prop) : Color{}; },
             [weak, prop](Color v) {
               if (auto p = weak.lock()) p->SetColor(prop, v);
             },
             to, d)
      .SetLifetime([weak] { return !weak.expired(); });
}

TweenHandle Sequence(World& w) { return TweenSystem::Of(w).CreateSequence(); }

int Kill(World& w, const Object* target, bool complete) {
  // Looks the system up without creating it, so a kill in a world that never had tweens adds
  // nothing and returns 0.
  auto* s = w.GetSystem<TweenSystem>();
  return s ? s->Kill(target, complete) : 0;
}

}  // namespace Engine::Tweens
