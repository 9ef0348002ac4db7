/*
 * Spawns visual effects from pools and offers itself to the world as several services. Awake makes
 * the controllers and registers the services; Start runs Init, which waits for the effect data,
 * fills the tables, makes the pools and sets ready_, before which Spawn returns null. The
 * SpawnEffect forms turn a type, name or record into a record and meet in Spawn, which picks a
 * random variant, places it and starts TurnoffEffect to end it. Follow and MoveWithGround move an
 * object after its spawn. The remaining methods push units and pass sound and feedback calls on.
 */
#include "game/fx/EffectManager.h"

#include "game/audio/AudioAttacksPlayer.h"
#include "game/audio/SoundManager.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/character/UnitAttachmentViews.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/FeedbackModules.h"
#include "game/core/data/DataContainer.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/FeelManager.h"
#include "game/fx/SpecificEffectSpawner.h"
#include "game/fx/TrappedEffectController.h"
#include "game/stage/PoolCreator.h"

namespace Core {

ENGINE_REGISTER_CLASS(EffectManager, "Core.EffectManager");

namespace {

// IUnit is an interface, so the cast crosses over to the component side of the object. Null comes
// back for a null unit, for one that is no component and for an object without a Unit.
Character::Unit* UnitFrom(Character::IUnit* u) {
  auto* c = dynamic_cast<Engine::Component*>(u);
  return c ? c->GetComponent<Character::Unit>() : nullptr;
}
// Null for a null component or one without UnitCombat, so a routine can pass in a Ref's content
// after a wait and test just the result.
ICombatUnit* CombatOf(Engine::Component* c) {
  Character::UnitCombat* uc = c ? c->GetComponent<Character::UnitCombat>() : nullptr;
  return uc;
}

}  // namespace

EffectManager::EffectManager() = default;
// A copy is a fresh manager: tables and controllers are made when it wakes and starts.
EffectManager::EffectManager(const EffectManager& o) : Singleton<EffectManager>(o) {}
EffectManager::~EffectManager() = default;

void EffectManager::Awake() {
  // Mixing a constant into the world's seed gives effects their own random sequence, still the
  // same on each run with one seed.
  random.Seed(world()->settings().seed ^ 0xEFFEC7ULL);
  blinking_ = std::make_unique<BlinkingController>(this);
  bodies_ = std::make_unique<BodiesController>(this);
  Singleton::Awake();
  // A second manager (a stage's own beside the managers scene's) goes: the first keeps serving.
  if (IsDestroyRequested()) return;
  // Each interface is checked by itself, so a service that something else already provides stays
  // in place.
  auto& r = world()->services();
  if (!r.Get<IEffectService>()) r.Provide<IEffectService>(this);
  if (!r.Get<Character::IHitStateServices>()) r.Provide<Character::IHitStateServices>(this);
  if (!r.Get<IBlinkingService>()) r.Provide<IBlinkingService>(this);
  if (!r.Get<IBodiesService>()) r.Provide<IBodiesService>(this);
  if (!r.Get<ICombatFeedbackHandler>()) r.Provide<ICombatFeedbackHandler>(this);
}

void EffectManager::Start() { StartRoutine(Init()); }

void EffectManager::OnDestroy() {
  // Withdrawn before the object goes, so that lookups no longer find this manager.
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

// Asks for the container once per frame until it is there; there is no time limit.
Engine::Routine EffectManager::Init() {
  DataContainer* container = nullptr;
  while (!(container = DataContainer::GetContainer("Core.EffectSO", DataContainer::Accessor::NoTag)))
    co_await Engine::NextFrame();
  InitEffectsSO(container->Data);
  // In the container's order, not the table's: the table is keyed by address, and pools made in
  // a different order each run would make two runs of one seed differ.
  for (const auto& asset : container->Data)
    if (auto e = std::dynamic_pointer_cast<EffectSO>(asset); e && e->visual)
      PoolCreator::GeneratePool(e->numberOfEffects, e.get());
  // Set last, since Spawn needs both the tables and the pools.
  ready_ = true;
}

// Fills three tables from the records, skipping assets that are no EffectSO. For two records A and
// B of one class, typeToAccessor_ holds only A, while effectsSOsOLD lists both; effectsSOs groups
// them by what Accessor returns.
void EffectManager::InitEffectsSO(const std::vector<std::shared_ptr<Engine::DataAsset>>& data) {
  effectsSOs.clear();
  typeToAccessor_.clear();
  effectsSOsOLD.clear();
  for (const auto& asset : data) {
    auto e = std::dynamic_pointer_cast<EffectSO>(asset);
    if (!e) continue;
    effectsSOs[e->Accessor()].push_back(e);
    // Dereferencing gives the record's real class, not EffectSO, and lookups by type depend on
    // that.
    const std::type_index type(typeid(*e));
    // emplace keeps the first record of a type and ignores later ones.
    typeToAccessor_.emplace(type, e);
    effectsSOsOLD[type].push_back(e);
  }
}

// ---- spawning ------------------------------------------------------------------------------

Engine::GameObject* EffectManager::SpawnEffect(Engine::Vector3 position, EffectSO* accessor, bool lookLeft,
                                               WaitUntil wait, bool startActive) {
  if (!accessor) return nullptr;
  // The false is includeDuration: with a wait condition the effect ends as soon as the condition
  // holds.
  return Spawn(position, accessor, lookLeft, std::move(wait), false, startActive);
}

Engine::GameObject* EffectManager::SpawnEffect(Engine::Vector3 position, std::type_index effectType, bool lookLeft,
                                               WaitUntil wait, bool startActive) {
  // Finds the first record of the type; Spawn may still choose another variant of it.
  auto it = typeToAccessor_.find(effectType);
  if (it == typeToAccessor_.end()) return nullptr;
  return SpawnEffect(position, it->second.get(), lookLeft, std::move(wait), startActive);
}

Engine::GameObject* EffectManager::SpawnEffect(const Pointer<Engine::Transform, Engine::Vector3>& position,
                                               EffectSO* accessor, bool lookLeft, WaitUntil wait,
                                               bool includeDuration, bool startActive) {
  if (!accessor) return nullptr;
  Engine::GameObject* obj = Spawn(position.Value(), accessor, lookLeft, std::move(wait), includeDuration, startActive);
  // With isFake set the object is placed once and not followed.
  if (obj && !position.isFake) {
    // Keeps the shift that Spawn applied. With the point at (10, 0, 0) and the object at (9, 1, 0)
    // the offset is (-1, 1, 0), and Follow adds it to the point each frame.
    const Engine::Vector3 offset = obj->transform()->position() - position.Value();
    // Pooled objects are reused, so the address alone cannot tell two spawns apart. A routine
    // started with generation 4 ends once the table says 5.
    const uint64_t gen = ++followGen_;
    following_[obj] = gen;
    StartRoutine(Follow(Engine::Ref<Engine::GameObject>(obj), position, offset, gen));
  }
  return obj;
}

Engine::Routine EffectManager::Follow(Engine::Ref<Engine::GameObject> obj, Pointer<Engine::Transform, Engine::Vector3> point,
                                      Engine::Vector3 offset, uint64_t gen) {
  // Runs after the frame's updates, so the point wins over the effect's own drift; ends when the
  // target is gone, the object goes back to its pool or is spawned again.
  for (;;) {
    Engine::GameObject* go = obj.Get();
    auto it = go ? following_.find(go) : following_.end();
    // A differing generation belongs to a newer follower, so the entry is left alone here; below
    // it is this routine's own and is erased.
    if (it == following_.end() || it->second != gen) co_return;
    if (!go->activeSelf() || !point.target) {
      following_.erase(it);
      co_return;
    }
    go->transform()->SetPosition(point.Value() + offset);
    co_await Engine::NextFrame();
  }
}

Engine::GameObject* EffectManager::SpawnEffect(const Pointer<Engine::Transform, Engine::Vector3>& position,
                                               std::type_index effectType, bool lookLeft, WaitUntil wait,
                                               bool includeDuration) {
  auto it = typeToAccessor_.find(effectType);
  if (it == typeToAccessor_.end()) return nullptr;
  return SpawnEffect(position, it->second.get(), lookLeft, std::move(wait), includeDuration, true);
}

// Tries the name as given, then with the namespace: SmashEffect is looked up as SmashEffect and
// next as Core.SmashEffect.
const Engine::ClassInfo* EffectManager::EffectClass(const std::string& className) {
  const Engine::ClassInfo* info = Engine::ClassRegistry::Find(className);
  return info ? info : Engine::ClassRegistry::Find("Core." + className);
}

Engine::GameObject* EffectManager::SpawnEffectByName(Engine::Vector3 position, const std::string& className,
                                                     bool lookLeft, WaitUntil wait, bool startActive,
                                                     bool includeDuration) {
  const Engine::ClassInfo* info = EffectClass(className);
  if (!info) return nullptr;
  auto it = typeToAccessor_.find(info->type);
  if (it == typeToAccessor_.end()) return nullptr;
  // Spawn takes includeDuration before startActive, the reverse of this method's order; both are
  // bool, so the compiler would not notice a swap.
  return Spawn(position, it->second.get(), lookLeft, std::move(wait), includeDuration, startActive);
}

void EffectManager::SpawnWithDelay(float delay, Engine::Vector3 position, std::shared_ptr<EffectSO> accessor,
                                   bool lookLeft, WaitUntil wait) {
  StartRoutine(DelayedEffectSpawn(delay, position, std::move(accessor), lookLeft, std::move(wait)));
}

// Takes the record as a shared_ptr by value, which keeps it alive through the delay.
Engine::Routine EffectManager::DelayedEffectSpawn(float delay, Engine::Vector3 position,
                                                  std::shared_ptr<EffectSO> accessor, bool lookLeft, WaitUntil wait) {
  co_await Engine::WaitForSeconds(delay);
  // The last true is startActive: a Vector3 position selects the overload that has no
  // includeDuration.
  SpawnEffect(position, accessor.get(), lookLeft, std::move(wait), true);
}

// The common end of the spawn calls. Returns null before Init has finished, for an unknown record,
// without a pool manager or when the pool gives no object. The steps after GetItem run in an order
// that matters, since later ones override scale and duration.
Engine::GameObject* EffectManager::Spawn(Engine::Vector3 position, EffectSO* accessor, bool lookLeft, WaitUntil wait,
                                         bool includeDuration, bool startActive) {
  if (!ready_ || !accessor) return nullptr;
  const std::vector<std::shared_ptr<EffectSO>>* variants = nullptr;
  // Looks the record up as a key first; one that is not a key falls back to all the records of its
  // class.
  if (auto it = effectsSOs.find(accessor); it != effectsSOs.end()) variants = &it->second;
  else if (auto c = effectsSOsOLD.find(std::type_index(typeid(*accessor))); c != effectsSOsOLD.end())
    variants = &c->second;
  // With three variants the pick below must lie in 0 to 2, so Range is used as excluding its upper
  // bound. An empty list has to be turned away first.
  if (!variants || variants->empty()) return nullptr;
  // Keeps the variant alive through the spawn even if a table changes meanwhile.
  std::shared_ptr<EffectSO> variant =
      (*variants)[static_cast<size_t>(random.Range(0, static_cast<int>(variants->size())))];

  PoolManager* pools = PoolManager::Instance();
  if (!pools) return nullptr;
  Engine::GameObject* obj = nullptr;
  // Goes through the template for its rotation; the position passed along is replaced below.
  if (variant->usePrefabRotation) {
    Engine::GameObject* tmpl = variant->PoolableGameObject();
    const Engine::Vector3 p = tmpl ? tmpl->transform()->position() : Engine::Vector3{};
    const Engine::Quaternion q = tmpl ? tmpl->transform()->rotation() : Engine::Quaternion::identity();
    obj = pools->GetItem(variant.get(), p, q, true, startActive);
  } else {
    obj = pools->GetItem(variant.get(), true);
  }
  if (!obj) return nullptr;
  // The object may still have a follower from its last use; without its entry that routine ends at
  // its next step and cannot drag the new effect away.
  following_.erase(obj);

  if (!variant->customAudioClip.IsEmpty())
    if (auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this))
      sound->PlayClip(variant->customAudioClip, Audio::ClipType::SFX);
  const Engine::Vector3 off = variant->offset;
  // The x offset is mirrored with the facing: at x 10 with an offset of 1 the effect stands at 11
  // looking right and at 9 looking left.
  obj->transform()->SetPosition(position + Engine::Vector3{lookLeft ? -off.x : off.x, off.y, off.z});
  // Needed for both branches above, as the second GetItem call is not told about startActive.
  obj->SetActive(startActive);
  if (!variant->isImpact && variant->allowFlipping) Flip(obj, lookLeft);
  // Mirrors the whole object, children included, and replaces its local scale with 1 or -1 on x
  // and 1 elsewhere.
  if (variant->flipX) obj->transform()->SetLocalScale({lookLeft ? -1.f : 1.f, 1, 1});

  float duration = variant->effectDuration;
  bool withDuration = includeDuration;
  // Tests below go by the class of the record asked for, while offset, flips and duration come
  // from the chosen variant.
  const std::type_index accessorType(typeid(*accessor));
  // On this stage the two cape effects end after 0.9 seconds without a wait condition, or as soon
  // as the condition holds with one.
  if ((accessorType == typeid(ZezizCapeEffect) || accessorType == typeid(VuzeDadCapeEffect)) &&
      StageName() == "Stage4") {
    duration = 0.9f;
    withDuration = false;
  }
  // The condition is moved away here and must not be used further down.
  StartRoutine(TurnoffEffect(obj, std::move(wait), duration, withDuration));
  if (accessor->MoveWithGround()) StartRoutine(MoveWithGround(obj->transform()));
  // Reverses the sign set by the flipX line, so it must come after it: looking left gives 1 here
  // instead of -1.
  if ((accessorType == typeid(SmashEffect) || accessorType == typeid(CrushEffect)) && IsSecretLevelOne() &&
      variant->flipX)
    obj->transform()->SetLocalScale({lookLeft ? 1.f : -1.f, 1, 1});
  return obj;
}

// An object without sprites, such as one made of particles only, is turned by 180 degrees of yaw
// instead. Both ways set the facing rather than toggle it, so a reused object does not keep its
// old one.
void EffectManager::Flip(Engine::GameObject* obj, bool lookLeft) {
  auto renderers = obj->GetComponentsInChildren<Engine::SpriteRenderer>(true);
  if (renderers.empty()) {
    const Engine::Vector3 e = obj->transform()->eulerAngles();
    obj->transform()->SetEulerAngles({e.x, lookLeft ? 180.f : 0.f, e.z});
    return;
  }
  for (auto* r : renderers) r->flipX = lookLeft;
}

// Without a condition the effect ends after duration. With a duration of 2 and a condition that
// comes true after 3 seconds it ends at about 5 with includeDuration and at about 3 without.
Engine::Routine EffectManager::TurnoffEffect(Engine::Ref<Engine::GameObject> obj, WaitUntil waitUntil, float duration,
                                             bool includeDuration) {
  if (waitUntil) {
    co_await Engine::WaitUntil(waitUntil);
    if (includeDuration) co_await Engine::WaitForSeconds(duration);
  } else {
    co_await Engine::WaitForSeconds(duration);
  }
  // The object may have been destroyed during the waits.
  Engine::GameObject* go = obj.Get();
  if (!go) co_return;
  // An effect with this controller is ended by Hide; the others are switched off directly.
  if (auto* trapped = go->GetComponent<TrappedEffectController>()) trapped->Hide();
  else go->SetActive(false);
}

Engine::Routine EffectManager::MoveWithGround(Engine::Ref<Engine::Transform> t) {
  // Ends when chase mode does or the object is destroyed; outside chase mode it ends without
  // moving anything. A speed of 0.2 moves the effect by -0.2 on z each frame.
  while (Character::CharacterMovement::ChaseMode && t) {
    // Per frame, not per second: the ground scrolls by its speed each frame too.
    t->SetPosition(t->position() + Engine::Vector3{0, 0, -1} * Character::CharacterServices::TiledParalaxSpeed);
    co_await Engine::NextFrame();
  }
}

// Draws from the same random sequence as Spawn, so an added call changes which variants later
// spawns pick for a given seed.
std::shared_ptr<EffectSO> EffectManager::GetEffectResources(std::type_index effectType) {
  auto it = effectsSOsOLD.find(effectType);
  if (it == effectsSOsOLD.end() || it->second.empty()) {
    Engine::Log::Error("NULL EFFECT IN LIST OR COUNT 0");
    return nullptr;
  }
  return it->second[static_cast<size_t>(random.Range(0, static_cast<int>(it->second.size())))];
}

// The pointer leads into the table and is valid only until InitEffectsSO clears it. An unknown
// type gives null without a log entry.
const std::vector<std::shared_ptr<EffectSO>>* EffectManager::GetEffectsResources(std::type_index effectedType) {
  auto it = effectsSOsOLD.find(effectedType);
  return it == effectsSOsOLD.end() ? nullptr : &it->second;
}

// The stage object's name in the scene, not its data asset's.
std::string EffectManager::StageName() const {
  auto* game = Engine::ServiceRegistry::Find<Character::IGameService>(this);
  return game ? game->StageObjectName() : std::string();
}

bool EffectManager::IsSecretLevelOne() const {
  auto* game = Engine::ServiceRegistry::Find<Character::IGameService>(this);
  return game && game->IsSecretLevelOne();
}

// ---- pushes --------------------------------------------------------------------------------

Engine::Routine EffectManager::PushUnit(Engine::Ref<Engine::Component> attacker, Engine::Ref<Engine::Component> defender,
                                        float duration, bool setImmune, Engine::Vector3 velocity) {
  // Immunity starts before the short wait and lasts the duration as passed, without the clamp
  // below.
  if (setImmune)
    if (ICombatUnit* d = CombatOf(defender.Get())) d->SetImmune(duration);
  co_await Engine::WaitForSeconds(0.05);
  if (!attacker || !defender) co_return;
  // Keeps the push between 1 and 10 seconds: 0.5 becomes 1, 2 stays 2 and 20 becomes 10. It counts
  // from after the wait.
  const float end = Engine::Time::time() + std::clamp(duration, 1.f, 10.f);
  ICombatUnit* d = CombatOf(defender.Get());
  if (!d) co_return;
  // A zero velocity asks for the default push, as PushBackEnemiesAndBurn does with its empty
  // braces.
  Engine::Vector3 v = velocity == Engine::Vector3{0, 0, 0} ? Engine::Vector3{25, 12, 0} : velocity;
  const bool right = defender->transform()->position().x > attacker->transform()->position().x;
  // The push leads away from the attacker whatever sign was passed: 25 becomes 25 for a defender
  // on the right and -25 for one on the left or at the same x.
  v.x = right ? std::fabs(v.x) : -std::fabs(v.x);
  ConstantSpeedInstance motion(v, defender->transform()->position(), 1, 3, 0.5f, {0, 0}, 0.1f, 5, false, false, {});
  d->StartConstantSpeed(motion, true);
  // The defender is looked up again each frame, as it may be destroyed meanwhile. The loop also
  // ends early once the constant-speed motion is over.
  while (Engine::Time::time() < end) {
    Engine::Component* c = defender.Get();
    ICombatUnit* live = CombatOf(c);
    if (!live || !live->HasActiveConstantSpeed()) co_return;
    live->SustainMotion(true);
    co_await Engine::NextFrame();
  }
}

// Turns the unit to face the attacker and throws it away from them. A unit at x 3 with the
// attacker at 5 faces right and is pushed with x -20.
void EffectManager::PushBackItself(Character::Unit* unit, Character::Unit* attacker) {
  if (!unit || !attacker) return;
  unit->SetImmune(0.1f, false);
  if (auto* m = unit->MyCharacterMovement()) {
    if (unit->transform()->position().x < attacker->transform()->position().x) m->ForceFlipToRight();
    else m->ForceFlipToLeft();
  }
  if (auto* a = unit->Animator()) a->SetHitFall(true);
  StartRoutine(PushUnit(Engine::Ref<Engine::Component>(attacker), Engine::Ref<Engine::Component>(unit), 2, true,
                        {20, 12, 0}));
}

void EffectManager::PushBackEnemiesAndBurn(Character::Unit* unit, const std::vector<Character::Unit*>* enemies) {
  // Only a unit with a player slot can trigger this.
  if (!unit || !unit->MyPlayerSlot()) return;
  unit->SetImmune(0.1f, false);
  std::vector<Character::Unit*> list;
  // A given list is used as it is, so an empty one pushes nobody; only a null pointer falls back
  // to the enemies of the unit's team.
  if (enemies) list = *enemies;
  else if (auto* team = unit->MyTeam())
    for (Character::IUnit* m : team->GetEnemies())
      if (auto* eu = UnitFrom(m)) list.push_back(eu);
  for (Character::Unit* e : list) {
    if (!e) continue;
    if (auto* m = e->MyCharacterMovement()) {
      if (e->transform()->position().x < unit->transform()->position().x) m->ForceFlipToRight();
      else m->ForceFlipToLeft();
    }
    if (auto* a = e->Animator()) a->SetHitFall(true);
    // Runs on the pushed enemy, so it stops with that enemy, whereas PushBackItself runs its push
    // on this manager.
    e->StartRoutine(PushUnit(Engine::Ref<Engine::Component>(unit), Engine::Ref<Engine::Component>(e), 2, false, {}));
    if (auto* burn = e->BurningEffect()) burn->SwapToRedBurningMaterial(false, 0);
  }
}

// ---- the states' and modules' calls ----------------------------------------------------------

void EffectManager::SpawnWithDelay(float delay, Engine::Vector3 position, const std::shared_ptr<EffectSO>& effect,
                                   bool lookLeft) {
  SpawnWithDelay(delay, position, effect, lookLeft, WaitUntil{});
}

Engine::GameObject* EffectManager::SpawnEffect(Engine::Vector3 position, const std::shared_ptr<EffectSO>& effect,
                                               bool lookLeft, bool startActive) {
  return SpawnEffect(position, effect.get(), lookLeft, WaitUntil{}, startActive);
}

void EffectManager::OnHitFeedback(const AttackConfig& config, Character::IUnit* attacker, Character::IUnit* victim) {
  // The hit call is reached through the concrete FeelManager, so without a service, or with
  // another kind of one, nothing happens.
  if (auto* feel = Engine::ServiceRegistry::Find<IFeelService>(this))
    if (auto* fm = dynamic_cast<FeelManager*>(feel)) fm->OnHitFeedback().OnHit(&config, UnitFrom(attacker), UnitFrom(victim));
}

bool EffectManager::SpawnBounceEffect(Character::IUnit& unit, float offsetX) {
  return SpecificEffectSpawner::SpawnBounceEffect(UnitFrom(&unit), offsetX);
}

Engine::GameObject* EffectManager::SpawnEffect(const std::string& effectType, Engine::Vector3 position, bool lookLeft,
                                               std::function<bool()> endWhen, bool startActive, bool includeDuration) {
  return SpawnEffectByName(position, effectType, lookLeft, std::move(endWhen), startActive, includeDuration);
}

Engine::GameObject* EffectManager::SpawnFollowingEffect(const std::string& effectType,
                                                        const Pointer<Engine::Transform, Engine::Vector3>& position,
                                                        bool lookLeft, std::function<bool()> endWhen,
                                                        bool includeDuration) {
  const Engine::ClassInfo* info = EffectClass(effectType);
  return info ? SpawnEffect(position, info->type, lookLeft, std::move(endWhen), includeDuration) : nullptr;
}

void EffectManager::SetEffectParticlesPaused(Engine::GameObject* effect, bool paused) {
  if (!effect) return;
  for (auto* ps : effect->GetComponentsInChildren<Engine::ParticleSystem>(true)) {
    // The false limits the call to this one system, as the loop already visits the children.
    if (paused) ps->Pause(false);
    else ps->Play(false);
  }
}

// Does nothing if the config has no such module. A missing unit is passed on as a null combat.
void EffectManager::SpawnGenericEffect(const AttackConfig& config, Character::IUnit* user, Character::IUnit* affected) {
  Attacks::EffectSpawnGeneric* module = nullptr;
  if (!config.TryGetModule(module) || !module) return;
  auto* u = UnitFrom(user);
  auto* a = UnitFrom(affected);
  module->Spawn(u ? u->MyCombat() : nullptr, a ? a->MyCombat() : nullptr);
}

void EffectManager::PlayAttackSound(Character::IUnit* unit, Character::AttackSoundType type, CharacterAudioType audio,
                                    AttackType attack) {
  if (auto* player = Engine::ServiceRegistry::Find<Audio::AudioAttacksPlayer>(this))
    player->PlayTableSound(unit, type, audio, attack);
}

void EffectManager::StopEffectSound(const std::string& effectType, float fadeTime) {
  const Engine::ClassInfo* info = Engine::ClassRegistry::Find(effectType);
  if (!info) info = Engine::ClassRegistry::Find("Core." + effectType);
  // An unknown class is treated like a class without a record, so the test below covers both.
  auto it = info ? typeToAccessor_.find(info->type) : typeToAccessor_.end();
  auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this);
  if (it != typeToAccessor_.end() && it->second && sound) sound->StopClip(it->second->customAudioClip, true, fadeTime);
}

void EffectManager::StopFeedback(const std::string& feedbackType) {
  auto* feel = dynamic_cast<FeelManager*>(Engine::ServiceRegistry::Find<IFeelService>(this));
  if (!feel) return;
  // The null pointer only selects the name list by its type. Names must match exactly, and an
  // unknown one stops nothing.
  for (auto& e : EngineEnumNames(static_cast<FeedbackType*>(nullptr)))
    if (e.name == feedbackType) feel->StopFeedback(static_cast<FeedbackType>(e.value));
}

void EffectManager::PushUnit(Character::IUnit& from, Character::IUnit& target, float time, bool immune,
                             Engine::Vector3 velocity) {
  Character::Unit* f = UnitFrom(&from);
  Character::Unit* t = UnitFrom(&target);
  if (!f || !t) return;
  // Refs let the routine notice when either unit is destroyed during the push.
  StartRoutine(PushUnit(Engine::Ref<Engine::Component>(f), Engine::Ref<Engine::Component>(t), time, immune, velocity));
}

}  // namespace Core
