/*
 * Runs a bag through Idle, Falling, Walk and Spawn. StartBag triggers the animator, whose events
 * call StartFall and later StartSpawnCharacter, while Update moves the bag and lands it. Each wait
 * for an event sets eventDeadline_, and Update makes the call itself once that time has passed.
 * Both event methods therefore ignore a second call, whichever side comes first.
 */
#include "game/stage/Bag.h"

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/audio/SoundManager.h"
#include "game/character/CharacterSO.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/EffectManager.h"
#include "game/stage/GameManager.h"

namespace Core {

ENGINE_REGISTER_CLASS(Bag, "Core.Bag");
ENGINE_REGISTER_MESSAGE(Bag, StartFall);
ENGINE_REGISTER_MESSAGE(Bag, StartSpawnCharacter);

void Bag::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("animator", animator);
  v.Field("visuals", visuals);
  v.Field("fallingSpeed", fallingSpeed);
  v.Field("walkingSpeed", walkingSpeed);
  v.Field("walkingDir", walkingDir);
  v.Field("delay", delay);
  v.Field("characterSpawnOffset", characterSpawnOffset);
  v.Field("characterInBag", characterInBag);
  v.Field("spawnBounceEffect", spawnBounceEffect);
  v.Field("dustUnderBags", dustUnderBags);
}

std::vector<Engine::SpriteRenderer*> Bag::GetVisuals() {
  std::vector<Engine::SpriteRenderer*> out;
  for (auto& r : visuals)
    if (Engine::SpriteRenderer* s = r.Get()) out.push_back(s);
  return out;
}

void Bag::Start() {
  // A bag started in the frame it woke keeps its fall.
  if (!started_) currentState = BagState::Idle;
  if (Engine::Animator* a = animator.Get()) a->SetFloat("Speed", Engine::Random::Range(0.89f, 1.11f));
}

void Bag::StartBag() {
  if (started_) return;
  started_ = true;
  if (Engine::Animator* a = animator.Get()) a->SetTrigger("Start");
  if (Engine::ParticleSystem* dust = dustUnderBags.Get()) dust->Play(true);
  // Without an animator nothing calls the fall: it starts at once.
  if (!animator.Get()) StartFall();
  else eventDeadline_ = Engine::Time::time() + EventTimeout;
}

void Bag::StartFall() {
  // An event that arrives after the deadline has already started the fall must not throw a sliding
  // bag back to Falling.
  if (currentState != BagState::Idle) return;
  currentState = BagState::Falling;
  eventDeadline_ = -1;
}

void Bag::StartSpawnCharacter() {
  if (AnimationFinished) return;
  // Set before anything can return, so the release counts as finished even when there is no game
  // manager, spawner or character.
  AnimationFinished = true;
  eventDeadline_ = -1;
  auto* gm = dynamic_cast<GameManager*>(Engine::ServiceRegistry::Find<IGameManager>(this));
  if (!gm) return;
  if (characterInBag && gm->Spawner())
    gm->Spawner()->SpawnEnemy(characterInBag, transform()->position() + characterSpawnOffset,
                              Character::SpawnVariants::LayingOnTheGround);
  else if (!characterInBag)
    Engine::Log::WarningOn(this, "Bag: no character in the bag");
  // The callback runs after the blinking, when the object may already be destroyed, so it holds a
  // Ref and checks it instead of keeping a plain pointer.
  Engine::Ref<Engine::GameObject> self(gameObject());
  if (BlinkingController* blinking = gm->Blinking())
    blinking->StartBlinking(
        this, [self] { if (Engine::GameObject* go = self.Get()) go->SetActive(false); }, BlinkStartFrequency,
        BlinkEndFrequency, BlinkDelay);
  else
    gameObject()->SetActive(false);
}

void Bag::Land() {
  if (spawnBounceEffect)
    if (auto* fx = dynamic_cast<EffectManager*>(Engine::ServiceRegistry::Find<IEffectService>(this)))
      fx->SpawnEffect<CharacterBounceAndSmokeEffect>(transform()->position(), false);
  if (auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this)) sound->PlayBodyBagFallSound();
  currentState = BagState::Walk;
  if (Engine::Animator* a = animator.Get()) a->SetTrigger("Walk");
  // The end point is fixed once, from the landing position. The default direction {2, 0, -4} is
  // about 4.47 long; with the release 0.5 before the end, the bag slides about 4 units, roughly
  // one second at speed 4.
  targetPos = transform()->position() + walkingDir;
}

void Bag::Update() {
  const float dt = Engine::Time::deltaTime();
  // An animator event that never comes: the bag goes on by itself.
  if (eventDeadline_ >= 0 && Engine::Time::time() >= eventDeadline_) {
    if (currentState == BagState::Idle) StartFall();
    else if (currentState == BagState::Spawn) StartSpawnCharacter();
  }
  switch (currentState) {
    case BagState::Falling: {
      const Engine::Vector3 p = transform()->position();
      // Landing is noticed one frame after the height is passed: from -0.5 a step of 0.18 leads to
      // -0.68, and the next Update calls Land. The bag is not lifted back to GroundY.
      if (p.y >= GroundY)
        transform()->SetPosition({p.x, p.y - fallingSpeed * dt, p.z});
      else
        Land();
      break;
    }
    case BagState::Walk: {
      const Engine::Vector3 p = transform()->position();
      if ((targetPos - p).magnitude() < ArriveDistance) {
        currentState = BagState::Spawn;
        if (Engine::Animator* a = animator.Get()) {
          a->SetTrigger("Spawn");
          eventDeadline_ = Engine::Time::time() + EventTimeout;
        } else {
          // Without an animator no event can come, so the release follows at once.
          StartSpawnCharacter();
        }
      } else {
        transform()->SetPosition(p + walkingDir.normalized() * (walkingSpeed * dt));
      }
      break;
    }
    case BagState::Idle:
    case BagState::Spawn:
      break;
  }
}

}  // namespace Core
