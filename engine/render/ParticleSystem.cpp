/*
 * Simulates a particle system on the CPU: Update passes the frame time to Simulate, which ages and
 * moves the live particles, then emits new ones from the rate and the bursts. All emission ends in
 * SpawnOne, which places one particle and may set off sub-emitters through EmitAt on other
 * systems. Three flags steer this: emitting_ while new particles are due, playing_ until the last
 * one is gone, and paused_ to freeze everything. Positions and velocities are kept in world or
 * local space according to simulationSpace, so every step that touches them must respect it.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"

namespace Engine {

ENGINE_ENUM_NAMES(ParticleSystemSimulationSpace, {"Local", 0}, {"World", 1})
ENGINE_ENUM_NAMES(ParticleSystemSubEmitterType, {"Birth", 0}, {"Death", 1})
ENGINE_REGISTER_CLASS(ParticleSystem, "Engine.ParticleSystem");

void ParticleSubEmitter::VisitFields(FieldVisitor& v) {
  v.Field("system", system);
  v.Field("type", type);
  v.Field("emitCount", emitCount);
  v.Field("emitProbability", emitProbability);
}

void ParticleBurst::VisitFields(FieldVisitor& v) {
  v.Field("time", time);
  v.Field("count", count);
}

// Only settings are visited; run-time state such as the live particles, the clock and the flags
// stays out.
void ParticleSystem::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("duration", duration);
  v.Field("looping", looping);
  v.Field("playOnAwake", playOnAwake);
  v.Field("startLifetime", startLifetime);
  v.Field("startSpeed", startSpeed);
  v.Field("startSize", startSize);
  v.Field("startColor", startColor);
  v.Field("gravity", gravity);
  v.Field("simulationSpace", simulationSpace);
  v.Field("maxParticles", maxParticles);
  v.Field("randomSeed", randomSeed);
  v.Field("rateOverTime", rateOverTime);
  v.Field("bursts", bursts);
  v.Field("direction", direction);
  v.Field("coneAngle", coneAngle);
  v.Field("shapeRadius", shapeRadius);
  v.Field("shapeSprite", shapeSprite);
  v.Field("colorOverLifetimeStart", colorOverLifetimeStart);
  v.Field("colorOverLifetimeEnd", colorOverLifetimeEnd);
  v.Field("sizeOverLifetime", sizeOverLifetime);
  v.Field("subEmittersEnabled", subEmittersEnabled);
  v.Field("subEmitters", subEmitters);
}

template <class F>
void ParticleSystem::ForTree(bool withChildren, F f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
  if (!withChildren) {
    PlaySelf();
    return;
  }
  std::vector<ParticleSystem*> tree = GetComponentsInChildren<ParticleSystem>(true);
  for (ParticleSystem* ps : tree) {
    bool sub = false;
    // A system that another one in the tree uses as a sub-emitter is not started here; it gets its
    // particles from its parent's births and deaths. The parent != ps test keeps a system that
    // lists itself from being skipped.
    for (ParticleSystem* parent : tree) sub = sub || (parent != ps && ps->IsSubEmitterOf(*parent));
    if (!sub) ps->PlaySelf();
  }
}

bool ParticleSystem::IsSubEmitterOf(const ParticleSystem& parent) const {
  for (const ParticleSubEmitter& e : parent.subEmitters)
    if (e.system.Get() == this) return true;
  return false;
}
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForTree(withChildren, [behavior](ParticleSystem& ps) { ps.StopSelf(behavior); });
}
void ParticleSystem::Clear(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}
void ParticleSystem::Pause(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) {
    // Only a playing system can be paused; otherwise the next PlaySelf would merely lift the pause
    // and start nothing.
    if (ps.playing_) ps.paused_ = true;
  });
}

void ParticleSystem::PlaySelf() {
  if (paused_) {  // a paused system goes on where it stood
    paused_ = false;
    return;
  }
  // Playing while still emitting changes nothing. A system that has stopped emitting restarts its
  // clock here, and particles still alive are kept.
  if (emitting_) return;
  playing_ = emitting_ = true;
  time_ = 0;
  emitDebt_ = 0;
  nextBurst_ = 0;
  if (randomSeed != 0) {
    // A fixed seed is set again on every start, so each play draws the same sequence.
    ownRandom_.Seed(static_cast<uint64_t>(randomSeed));
  } else {
    const uint64_t worldSeed = world() ? world()->settings().seed : 1;
    // Mixes the world seed, this component's id and a play counter, so that systems differ from
    // each other and a replay differs from the play before.
    ownRandom_.Seed(worldSeed * 0x9E3779B97F4A7C15ULL ^ (GetId().Packed() << 16) ^ ++plays_);
  }
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
  emitting_ = false;
  // Lifting the pause lets the remaining particles age and die; Simulate does nothing while
  // paused_ is set.
  paused_ = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
  // With particles left, playing_ stays set until Simulate sees the last one go.
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::EmitAt(int count, Vector3 at) {
  for (int i = 0; i < count; ++i) SpawnOne(&at);
}

void ParticleSystem::SpawnOne(const Vector3* at) {
  // At the limit the request is dropped without a word, before any random number is drawn.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  // The draws below come in a fixed order; adding or moving one changes how effects with a fixed
  // seed look.
  Rng& rng = ownRandom_;
  Particle p;
  Vector3 local;
  // A sprite takes precedence over the radius: the point falls in the rectangle spanned by its
  // corners. With neither, particles start at the origin of the system.
  if (shapeSprite) {
    auto c = SpriteCorners(*shapeSprite);
    local = {rng.Range(c[0].x, c[1].x), rng.Range(c[0].y, c[3].y), 0};
  } else if (shapeRadius > 0) {
    Vector2 d = rng.InsideUnitCircle() * shapeRadius;
    local = {d.x, d.y, 0};
  }
  // A direction within the cone about `direction`.
  Vector3 d = direction.sqrMagnitude() > 0 ? direction.normalized() : Vector3{0, 1, 0};
  // Crosses d with an axis it is not close to, since a cross product of near-parallel vectors is
  // almost zero and has no usable direction. For d = (1, 0, 0) the y axis is used.
  Vector3 a = std::fabs(d.x) < 0.9f ? Vector3::Cross(d, {1, 0, 0}).normalized() : Vector3::Cross(d, {0, 1, 0}).normalized();
  Vector3 b = Vector3::Cross(d, a);
  const float phi = rng.Range(0.f, 6.2831853f);
  const float theta = rng.Range(0.f, coneAngle) * 0.017453293f;
  Vector3 axis = a * std::cos(phi) + b * std::sin(phi);
  // Tilts d by theta about a unit axis at right angles to it, so the result keeps length 1. For d
  // = (0, 1, 0), phi 0 and theta 30 degrees, axis is (0, 0, -1) and dir is (0.5, 0.866, 0).
  Vector3 dir = d * std::cos(theta) + Vector3::Cross(axis, d) * std::sin(theta);
  const float speed = rng.Range(startSpeed.x, startSpeed.y);
  p.velocity = dir * speed;
  p.position = local;
  // The given point is in world space, so a locally simulated system has to bring it into its own
  // space before storing it.
  if (at) {
    // The shape is laid out about the given point, turned and scaled as this system is.
    const Vector3 offset = transform()->TransformVector(local);
    p.position = simulationSpace == ParticleSystemSimulationSpace::World ? *at + offset
                                                                         : transform()->InverseTransformPoint(*at + offset);
    if (simulationSpace == ParticleSystemSimulationSpace::World) p.velocity = transform()->TransformDirection(p.velocity);
  } else if (simulationSpace == ParticleSystemSimulationSpace::World) {
    p.position = transform()->localToWorldMatrix().MultiplyPoint3x4(local);
    p.velocity = transform()->TransformDirection(p.velocity);
  }
  // The floor keeps the age divided by lifetime in ColorOf and SizeOf from dividing by zero.
  p.lifetime = std::max(0.001f, rng.Range(startLifetime.x, startLifetime.y));
  p.startSize = rng.Range(startSize.x, startSize.y);
  p.startColor = startColor;
  particles_.push_back(p);
  // p is a local copy, so it stays valid even if a sub-emitter adds to this system and particles_
  // reallocates.
  FireSubEmitters(ParticleSystemSubEmitterType::Birth, p);
}

void ParticleSystem::FireSubEmitters(ParticleSystemSubEmitterType type, const Particle& p) {
  // firing_ ends cycles: if A emits into B and B back into A, A still gets the particles but does
  // not fire its sub-emitters again.
  if (!subEmittersEnabled || subEmitters.empty() || firing_) return;
  const Vector3 at = simulationSpace == ParticleSystemSimulationSpace::World
                         ? p.position
                         : transform()->localToWorldMatrix().MultiplyPoint3x4(p.position);
  firing_ = true;
  for (const ParticleSubEmitter& e : subEmitters) {
    ParticleSystem* sub = e.system.Get();
    if (e.type != type || !sub || sub == this || e.emitCount <= 0) continue;
    // A draw at or above the probability skips this entry. At 1 or more nothing is drawn, so the
    // random sequence does not advance.
    if (e.emitProbability < 1 && ownRandom_.Value() >= e.emitProbability) continue;
    sub->EmitAt(e.emitCount, at);
  }
  firing_ = false;
}

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0) return;
  // Age and move the live particles; the dead go (order kept: older ones draw first).
  const Vector3 g = simulationSpace == ParticleSystemSimulationSpace::World
                        ? gravity
                        : transform()->InverseTransformDirection(gravity);
  // Survivors slide down over the dead in place: if particle 1 of 0 to 3 dies, 2 moves to 1, 3
  // moves to 2, and the list shrinks to three.
  size_t keep = 0;
  std::vector<Particle> died;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Copied before its slot is overwritten. It has not been moved in this step, so the death
      // fires from where the particle last stood.
      if (subEmittersEnabled && !subEmitters.empty()) died.push_back(p);
      continue;
    }
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    if (keep != i) particles_[keep] = p;
    ++keep;
  }
  particles_.resize(keep);
  // After the pass: a sub-emitter may emit back into this system.
  for (const Particle& p : died) FireSubEmitters(ParticleSystemSubEmitterType::Death, p);

  if (emitting_) {
    time_ += dt;
    emitDebt_ += rateOverTime * dt;
    const int n = static_cast<int>(emitDebt_);
    // Carries the fraction over so that low rates still add up: rate 10 with dt 0.25 gives 2.5,
    // which emits 2 and keeps 0.5, and the next step emits 3.
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    // Bursts are listed in time order; each fires once per cycle.
    auto fireBursts = [this] {
      for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_; ++nextBurst_) Emit(bursts[nextBurst_].count);
    };
    // Runs before the wrap, so bursts near the end of a cycle are not lost when a step passes the
    // duration.
    fireBursts();
    if (time_ >= duration) {
      if (looping) {
        // Keeps the overshoot: with duration 2, a time of 2.1 becomes 0.1, and bursts due by then
        // fire in this same step. The floor avoids a remainder by zero.
        time_ = std::fmod(time_, std::max(duration, 0.0001f));
        nextBurst_ = 0;
        fireBursts();
      } else {
        emitting_ = false;
      }
    }
  }
  // Particles outlive emission, so a system that does not loop counts as playing until its last
  // particle dies.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
  return p.startColor * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
}

float ParticleSystem::SizeOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
  // A particle of start size 2 with sizeOverLifetime (1, 0), a quarter through its life, has size
  // 2 * 0.75 = 1.5.
  return p.startSize * (sizeOverLifetime.x + (sizeOverLifetime.y - sizeOverLifetime.x) * t);
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
  // A system switched off leaves nothing behind; switched on again it starts afresh.
  StopSelf(ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

}  // namespace Engine
