#pragma once
// A small particle emitter: rate over time and timed bursts, lifetime, start speed in a cone,
// gravity, colour and size over life, emission from a circle or a sprite's area, world or local
// space; play, stop (emission ends, live particles finish, or cleared), clear, pause. Play, Stop
// and Clear act on the children's systems too unless told otherwise. The sibling
// ParticleSystemRenderer draws the particles as one batch of sprite quads.
#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Random.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

struct ParticleBurst {
  /// Seconds into the cycle.
  float time = 0;
  int count = 1;
  void VisitFields(FieldVisitor& v);
};

/// When a sub-emitter fires: as a particle is born, or where it dies of age.
enum class ParticleSystemSubEmitterType { Birth = 0, Death = 1 };

class ParticleSystem;

/// Another system that emits `emitCount` particles at a particle of this one when it is born or
/// dies (with `emitProbability` in [0, 1]); the other system's own shape spreads them about that
/// point. A system named as a sub-emitter emits only through its parent: the parent's Play does
/// not start its rate or bursts.
struct ParticleSubEmitter {
  Ref<ParticleSystem> system;
  ParticleSystemSubEmitterType type = ParticleSystemSubEmitterType::Death;
  int emitCount = 1;
  float emitProbability = 1;
  void VisitFields(FieldVisitor& v);
};

struct Particle {
  Vector3 position;  // world or local, by the simulation space
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  Color startColor = Color::white();
};

class ParticleSystem : public Component {
 public:
  ENGINE_CLONEABLE(ParticleSystem)
  void VisitFields(FieldVisitor& v) override;

  // ---- main ---------------------------------------------------------------------------------
  /// Seconds of one emission cycle.
  float duration = 1;
  bool looping = true;
  bool playOnAwake = true;
  /// (min, max) picked uniformly per particle.
  Vector2 startLifetime{1, 1};
  Vector2 startSpeed{1, 1};
  Vector2 startSize{0.2f, 0.2f};
  Color startColor = Color::white();
  /// Acceleration in world units per second squared.
  Vector3 gravity{0, 0, 0};
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  int maxParticles = 1000;
  /// A fixed seed replayed at every Play; 0: a seed of the world's seed, the object and the
  /// play. Particles never draw from the world's stream, so effects leave gameplay rolls alone.
  int randomSeed = 0;
  // ---- emission -----------------------------------------------------------------------------
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  // ---- shape --------------------------------------------------------------------------------
  /// Start direction (local), spread in a cone of `coneAngle` degrees about it.
  Vector3 direction{0, 1, 0};
  float coneAngle = 25;
  /// Particles start within this radius of the origin in the local x-y plane.
  float shapeRadius = 0;
  /// When set, particles start within this sprite's quad instead (as laid out in the object).
  std::shared_ptr<Sprite> shapeSprite;
  // ---- over lifetime ------------------------------------------------------------------------
  /// The start colour is multiplied by a blend from the first to the second over a life.
  Color colorOverLifetimeStart = Color::white();
  Color colorOverLifetimeEnd = Color::white();
  /// Size multiplier at birth and at death.
  Vector2 sizeOverLifetime{1, 1};
  // ---- sub-emitters -------------------------------------------------------------------------
  /// The module's switch: off, no sub-emitter fires.
  bool subEmittersEnabled = true;
  std::vector<ParticleSubEmitter> subEmitters;

  // ---- control ------------------------------------------------------------------------------
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  void Pause(bool withChildren = true);
  /// Emits `count` particles now (playing or not).
  void Emit(int count);
  /// Emits `count` particles about the world point `at` (the shape laid out there, as
  /// sub-emitters do), playing or not.
  void EmitAt(int count, Vector3 at);
  /// Advances the simulation by `dt` seconds (the frame's update does this with the frame time).
  void Simulate(float dt);

  /// Emitting, or stopped with particles still alive.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return emitting_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  /// The colour and size of `p` at its age.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void PlaySelf();
  void StopSelf(ParticleSystemStopBehavior behavior);
  void SpawnOne(const Vector3* at = nullptr);
  void FireSubEmitters(ParticleSystemSubEmitterType type, const Particle& p);
  bool IsSubEmitterOf(const ParticleSystem& parent) const;
  template <class F>
  void ForTree(bool withChildren, F f);

  std::vector<Particle> particles_;
  bool playing_ = false, emitting_ = false, paused_ = false;
  float time_ = 0;
  float emitDebt_ = 0;
  size_t nextBurst_ = 0;
  Rng ownRandom_;
  uint64_t plays_ = 0;
  // Set while this system's sub-emitters fire: a loop of systems stops at the first repeat.
  bool firing_ = false;
};

}  // namespace Engine
