/*
 * Runs one world: it owns the objects, scenes and systems, and Step takes them through a frame in
 * a fixed order. A component enters through OnComponentAttached, is woken and enabled by
 * ApplyLifecycle, started by RunStarts, and only then has its bits set in passFlags_, which
 * RunPass reads. Destroy only queues an id; the objects are freed near the end of Step, while
 * DestroyImmediate frees at once. Removed entries leave gaps in components_ and objects_, closed
 * after the passes, so an index stays good while a pass runs.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Assert.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/serialization/CloneRemap.h"

namespace Engine {

namespace {
World* g_current = nullptr;
}

World* World::Current() { return g_current; }
void World::MakeCurrent() { g_current = this; }

World::World(WorldSettings settings)
    : settings_(settings), clock_(std::make_unique<FakeClock>()), random_(settings.seed) {
  time_.fixedDeltaTime = settings.fixedDeltaTime;
  scheduler_ = std::make_unique<Scheduler>(*this);
  persistent_ = std::make_unique<Scene>(nextSceneHandle_++, "DontDestroyOnLoad", -1, "");
  persistentScene_ = persistent_.get();
  // Root objects made without a scene go to the active one, so a world needs one from the start.
  activeScene_ = CreateScene("Untitled");
  lastClock_ = clock_->Now();
  services_ = AddSystem<ServiceRegistry>();
  MakeCurrent();
}

World::~World() {
  // Callbacks that run during the teardown reach this world through Current(); the world that was
  // current before is put back at the end, or none if it was this one.
  World* prev = g_current;
  MakeCurrent();
  destroying_ = true;
  scheduler_.reset();  // routine frames may hold references to objects: free them first
  // Destroying the objects below still asks the scheduler to stop their routines, so an empty one
  // takes the place of the old.
  scheduler_ = std::make_unique<Scheduler>(*this);
  std::vector<Scene*> all;
  for (auto& s : scenes_) all.push_back(s.get());
  all.push_back(persistentScene_);
  for (Scene* s : all) {
    // Destroying a root takes it out of roots_, so the loop needs its own copy.
    auto roots = s->roots_;
    for (GameObject* go : roots) DestroyObjectNow(go);
  }
  scheduler_.reset();
  objects_.clear();
  components_.clear();
  passFlags_.clear();
  typedLists_.clear();
  typedListIndex_.clear();
  typedMembership_.clear();
  // Objects are gone; now the systems, newest first. Each leaves the look-up before it is
  // destroyed, so one that reaches for another on its way out finds only systems still alive.
  // The service registry, made with the world, is the last to go.
  while (!systems_.empty()) {
    std::unique_ptr<WorldSystem> last = std::move(systems_.back());
    systems_.pop_back();
    std::erase(orderedSystems_, last.get());
    std::erase_if(systemsByType_, [&](const auto& entry) { return entry.second == last.get(); });
    if (last.get() == services_) services_ = nullptr;
    last.reset();
  }
  g_current = (prev == this) ? nullptr : prev;
}

void World::SetClock(std::unique_ptr<IClock> clock) {
  clock_ = std::move(clock);
  // Without a new starting point the next Step would measure from a time read on the old clock.
  lastClock_ = clock_->Now();
}

bool World::CheckHandle(const Object* o) const {
  if (!o) return true;
  // This test comes before the casts, which must not look into a destroyed object. None passes,
  // and so does an object that is neither a GameObject nor a Component; a component attached to
  // nothing has no owner and fails.
  if (!ENGINE_VERIFY(Object::IsLive(o), "a destroyed object was passed to the world")) return false;
  const World* owner = nullptr;
  if (auto* go = dynamic_cast<const GameObject*>(o))
    owner = go->world_;
  else if (auto* c = dynamic_cast<const Component*>(o))
    owner = c->gameObject_ ? c->gameObject_->world_ : nullptr;
  else
    return true;
  return ENGINE_VERIFY(owner == this, "an object of another world was passed to the world");
}

bool World::CheckScene(const Scene* s) const {
  if (!s || s == persistentScene_) return true;
  for (auto& own : scenes_)
    if (own.get() == s) return true;
  return ENGINE_VERIFY(false, "a scene this world does not hold was passed to the world");
}

void World::CheckSystemAdded() const {
  ENGINE_ASSERT(!destroying_, "a system was added or asked for while the world is tearing down");
}

// ---- frame ---------------------------------------------------------------------------------

template <class Hook>
void World::ForEachSystem(Hook&& hook) {
  struct Walk {
    World& w;
    explicit Walk(World& world) : w(world) { ++w.systemWalks_; }
    ~Walk() {
      if (--w.systemWalks_ == 0) w.retiredSystemLists_.clear();
    }
  } walk(*this);
  // The walk keeps a pointer to the list's storage. When SortSystems runs meanwhile, it moves that
  // list into retiredSystemLists_, which leaves the storage in place until the outermost walk
  // ends. A system added during the walk is first called in a later one.
  WorldSystem* const* list = orderedSystems_.data();
  const size_t n = orderedSystems_.size();
  for (size_t i = 0; i < n; ++i) hook(*list[i]);
}

void World::Step() {
  MakeCurrent();
  double now = clock_->Now();
  // A clock that steps back counts as no time passed, so the totals never decrease.
  double raw = std::max(0.0, now - lastClock_);
  lastClock_ = now;

  time_.frameCount++;
  time_.unscaledDeltaTime = raw;
  time_.unscaledTime += raw;
  time_.realtimeSinceStartup += raw;
  // Only the scaled time is capped: with a raw step of 0.5, a maximum of 0.1 and a scale of 0.5,
  // deltaTime is 0.05 while unscaledTime still gains 0.5.
  time_.deltaTime = std::min(raw, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;

  ForEachSystem([this](WorldSystem& s) { s.EarlyUpdate(*this); });

  RunStarts();
  RunFixedSteps();

  // Picks up what the fixed steps enabled, so those components get Start before this frame's
  // Update.
  RunStarts();
  RunPass(&Component::Update, Component::kPassUpdate);
  scheduler_->ResumeFrame();

  ForEachSystem([this](WorldSystem& s) { s.Animate(*this); });

  RunPass(&Component::LateUpdate, Component::kPassLateUpdate);

  ForEachSystem([this](WorldSystem& s) { s.Render(*this); });

  scheduler_->ResumeEndOfFrame();
  onEndOfFrame.Invoke();

  // Timed requests that are due join the ordinary queue here, so they are freed by the next call
  // and not a frame later. Compaction follows, once the gaps have been made.
  ProcessTimedDestroys();
  ProcessDestroys();
  CompactComponents();
  scheduler_->Collect();

  ForEachSystem([this](WorldSystem& s) { s.PostFrame(*this); });
}

void World::RunFixedSteps() {
  const double dt = time_.fixedDeltaTime;
  int steps = 0;
  // With a step of 0.02, fixedTime 0 and time 0.05, steps run to 0.02 and 0.04 and the last 0.01
  // carries over to the next frame. The small margin lets a step that is exactly due run despite
  // rounding.
  while (time_.fixedTime + dt <= time_.time + 1e-9) {
    if (steps >= time_.maxFixedStepsPerFrame) {
      // Too far behind: drop the rest rather than spiral.
      time_.fixedTime = time_.time;
      break;
    }
    ++steps;
    time_.fixedTime += dt;
    time_.fixedUnscaledTime = time_.unscaledTime;
    time_.fixedStepCount++;
    time_.inFixedStep = true;
    RunPass(&Component::FixedUpdate, Component::kPassFixedUpdate);
    ForEachSystem([this](WorldSystem& s) { s.FixedStep(*this); });
    scheduler_->ResumeFixed();
    time_.inFixedStep = false;
    if (steps > 1) RunStarts();
  }
}

void World::RunPass(void (Component::*fn)(), uint8_t pass) {
  // Components added during the pass wait for the next one; a change to one further on counts
  // when the pass gets there, as its flags change with it. Runs of eight that the pass skips
  // are tested at once: nothing runs while they are, so none of them can change meanwhile.
  const size_t n = components_.size();
  // The multiplication copies the pass bit into each of eight bytes: 4 becomes 0x0404040404040404,
  // so one AND tests eight components.
  const uint64_t mask = pass * 0x0101010101010101ull;
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      uint64_t eight;
      std::memcpy(&eight, passFlags_.data() + i, sizeof eight);
      if ((eight & mask) == 0) {
        i += 8;
        continue;
      }
    }
    // A component removed earlier in the pass has flags 0, so its null entry is never called.
    if (passFlags_[i] & pass) (components_[i]->*fn)();
    ++i;
  }
}

void World::RefreshPasses(Component* c) {
  const size_t i = c->listIndex_;
  // A component that is not in the list, such as a Transform, must not write to the flags of
  // whichever component holds that index.
  if (i >= components_.size() || components_[i] != c) return;
  // Every condition has to hold for any bit to be set, so no frame callback comes before Start.
  // Whatever changes one of them must call this again.
  const bool live = c->wantsFrame_ && c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_;
  passFlags_[i] = live ? uint8_t(Component::kAllPasses & ~c->skippedPasses_) : 0;
}

void World::RunStarts() {
  while (!pendingStart_.empty()) {
    // Start may queue more components; they go into the emptied list while this batch is walked.
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& ref : batch) {
      Component* c = ref.Get();
      if (!c) continue;
      // Cleared before the checks below, so a component passed over here because it is inactive
      // can be queued again when it is next enabled.
      c->queuedForStart_ = false;
      if (c->started_ || !c->awoken_ || !c->IsActiveAndEnabled()) continue;
      // Set before the call, so that a component disabled and enabled again inside its own Start
      // is not queued a second time.
      c->started_ = true;
      RefreshPasses(c);
      c->Start();
    }
    // Components added by a Start start in the same pass, after the ones before them.
  }
}

void World::QueueStart(Component* c) {
  if (c->started_ || c->queuedForStart_) return;
  c->queuedForStart_ = true;
  pendingStart_.emplace_back(c);
}

// ---- lifecycle -----------------------------------------------------------------------------

void World::RegisterComponent(Component* c) {
  c->listIndex_ = components_.size();
  c->wantsFrame_ = c->WantsFrameCallbacks();
  components_.push_back(c);
  // passFlags_ runs index for index with components_, so both must grow, shrink and move together.
  // The refresh below needs both entries in place.
  passFlags_.push_back(0);
  RefreshPasses(c);
  AddToTypedLists(c);
}

void World::UnregisterComponent(Component* c) {
  size_t i = c->listIndex_;
  if (i < components_.size() && components_[i] == c) {
    // The entry becomes a gap and is not erased, because a pass may be walking the list by index.
    components_[i] = nullptr;
    passFlags_[i] = 0;
    componentsDirty_ = true;
    RemoveFromTypedLists(c);
  }
}

void World::TouchTree(GameObject* go) {
  go->lookupStamp_ = ++hierarchyVersion_;
  if (go->transform_)
    for (Transform* t : go->transform_->children_) TouchTree(t->gameObject());
}

// ---- type queries ----------------------------------------------------------------------------

const std::vector<World::TypedEntry>& World::TypedEntries(std::type_index type, TypedCast cast) const {
  // The first query for a type scans all registered components; after that, AddToTypedLists and
  // RemoveFromTypedLists keep its list current, so later queries return it directly.
  auto [it, made] = typedListIndex_.try_emplace(type, typedLists_.size());
  if (!made) return typedLists_[it->second].entries;
  TypedIndex& list = typedLists_.emplace_back(TypedIndex{cast, {}});
  for (Component* c : components_)
    if (c)
      if (void* t = cast(c)) list.entries.push_back({c, t});
  return list.entries;
}

const World::TypedMembership& World::MembershipOf(Component* c) const {
  // Whether a component is of a queried type depends on its class only: cast once per class.
  TypedMembership& m = typedMembership_[std::type_index(typeid(*c))];
  // The checked count remembers how many lists this class was tested against: with 3 lists and a
  // count of 2, only the newest is cast. Lists are only ever appended while the world lives, so
  // their indexes stay valid.
  for (; m.checked < typedLists_.size(); ++m.checked)
    if (typedLists_[m.checked].cast(c)) m.lists.push_back(uint32_t(m.checked));
  return m;
}

void World::AddToTypedLists(Component* c) {
  if (typedLists_.empty()) return;
  // Membership is shared by the class, but the cast pointer belongs to this one object, so it is
  // taken here.
  for (uint32_t i : MembershipOf(c).lists) typedLists_[i].entries.push_back({c, typedLists_[i].cast(c)});
}

void World::RemoveFromTypedLists(Component* c) {
  if (typedLists_.empty()) return;
  for (uint32_t i : MembershipOf(c).lists) {
    auto& entries = typedLists_[i].entries;
    auto at = std::find_if(entries.begin(), entries.end(), [c](const TypedEntry& e) { return e.component == c; });
    if (at != entries.end()) entries.erase(at);
  }
}

void World::OnComponentAttached(Component* c) {
  TouchTree(c->gameObject_);
  // Transforms stay out of components_, so neither the frame passes nor the typed lists ever see
  // one.
  if (!dynamic_cast<Transform*>(c)) RegisterComponent(c);
  ApplyLifecycle(c);
}

void World::SetComponentEnabled(Component* c, bool) {
  RefreshPasses(c);
  ApplyLifecycle(c);
}

// Brings a component's callbacks in line with its state, and may be called at any time: awoken_
// and enableApplied_ record what has already been delivered. Both are set before the callback they
// stand for, so a nested call does not repeat it. While waking is suspended nothing is delivered,
// and WakeTree has to make up for it later.
void World::ApplyLifecycle(Component* c) {
  if (wakeSuspended_ > 0) return;
  GameObject* go = c->gameObject_;
  if (!go) return;
  if (go->scene_ && go->scene_->hidden()) return;  // templates are only cloned, never live
  if (go->activeInHierarchy_) {
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
      // Awake may have switched the object off or taken the component away, and then OnEnable must
      // not follow.
      if (!c->gameObject_ || !go->activeInHierarchy_) return;
    }
    if (c->enabled_ && !c->enableApplied_) {
      c->enableApplied_ = true;
      c->OnEnable();
      QueueStart(c);
    } else if (!c->enabled_ && c->enableApplied_) {
      DisableComponent(c);
    }
  } else if (c->enableApplied_) {
    DisableComponent(c);
  }
}

void World::DisableComponent(Component* c) {
  if (!c->enableApplied_) return;
  c->enableApplied_ = false;
  c->OnDisable();
}

void World::UpdateActiveInHierarchy(GameObject* go) {
  GameObject* parent = go->ParentObject();
  // An object is active only if it and everything above it are: one with activeSelf_ set under an
  // inactive parent gets false.
  bool now = go->activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
  if (now != go->activeInHierarchy_) {
    go->activeInHierarchy_ = now;
    // All flags are brought up to date before the first callback runs, so a callback that starts
    // other work finds them matching the new state.
    for (auto& c : go->components_) RefreshPasses(c.get());
    if (!now) scheduler_->StopHostObject(go->GetId());
    // OnEnable or OnDisable may add components and move the list's storage, so it is walked by
    // index. The children below are copied for the same reason.
    for (size_t i = 0; i < go->components_.size(); ++i) ApplyLifecycle(go->components_[i].get());
  }
  auto kids = go->transform_ ? go->transform_->children_ : std::vector<Transform*>{};
  for (Transform* t : kids) UpdateActiveInHierarchy(t->gameObject());
}

void World::WakeTree(GameObject* root) {
  if (!CheckHandle(root)) return;
  // An inactive object ends the walk, since nothing below it can be active either.
  if (!root || !root->activeInHierarchy_) return;
  for (size_t i = 0; i < root->components_.size(); ++i) ApplyLifecycle(root->components_[i].get());
  auto kids = root->transform_->children_;
  for (Transform* t : kids) WakeTree(t->gameObject());
}

// ---- objects -------------------------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, Transform* parent, Scene* scene) {
  if (!CheckHandle(parent) || !CheckScene(scene)) return nullptr;
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* go = owned.get();
  // Remembers the owner's place in objects_, so destruction finds it without a search.
  // CompactComponents renumbers it when it closes gaps.
  go->worldIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  ++objectCount_;
  go->scene_ = parent ? parent->gameObject()->scene() : (scene ? scene : activeScene_);
  {
    // The parent link and active state are not set yet, so attaching the Transform must not
    // deliver any callback.
    WakeSuspension quiet(*this);
    go->transform_ = go->AddComponent<Transform>();
    go->transform_->objectTransform_ = go->transform_;
  }
  if (parent) {
    go->transform_->parent_ = parent;
    // Linked directly and not through SetParent: a new transform has no world pose to keep and
    // sits in no root list.
    parent->AdoptChild(go->transform_);
    go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy_;
  } else {
    AddRoot(go->scene_, go);
  }
  return go;
}

void World::AddRoot(Scene* s, GameObject* go) {
  if (!s) s = activeScene_;
  go->scene_ = s;
  s->roots_.push_back(go);
}

void World::RemoveRoot(GameObject* go) {
  if (Scene* s = go->scene_) {
    auto& r = s->roots_;
    r.erase(std::remove(r.begin(), r.end(), go), r.end());
  }
}

GameObject* World::CloneTree(const GameObject& src, Transform* parent, Scene* scene, CloneMap& map) {
  GameObject* go = CreateGameObject(src.name(), parent, scene);
  // Each source and its copy are noted as a pair, so that references between parts of the original
  // can later be pointed at the matching copies.
  map.emplace_back(&src, go);
  map.emplace_back(src.transform(), go->transform());
  go->tag_ = src.tag_;
  go->layer_ = src.layer_;
  go->activeSelf_ = src.activeSelf_;
  // Written straight to the field, without UpdateActiveInHierarchy, because callbacks wait until
  // the whole copy is complete.
  go->activeInHierarchy_ = src.activeSelf_ && (parent ? parent->gameObject()->activeInHierarchy_ : true);
  Transform* st = src.transform();
  go->transform_->localPosition_ = st->localPosition_;
  go->transform_->localRotation_ = st->localRotation_;
  go->transform_->localScale_ = st->localScale_;
  // The local values were set past their setters, so the cached pose has to be marked stale by
  // hand.
  go->transform_->Invalidate();
  for (auto& c : src.components_) {
    if (c.get() == st) continue;
    auto copy = c->Clone();
    if (!copy) {
      copy = ClassRegistry::Create<Component>(ClassRegistry::NameOf(*c));
      // A component that can be neither cloned nor created by its class name is left out of the
      // copy.
      if (!copy) continue;
      Serialization::CopyComponentFields(*c, *copy);  // no copy constructor: copy the listed fields
      copy->enabled_ = c->enabled_;
    }
    Component* raw = go->Attach(std::move(copy));
    map.emplace_back(c.get(), raw);
  }
  for (Transform* child : st->children_) CloneTree(*child->gameObject(), go->transform_, scene, map);
  return go;
}

GameObject* World::CloneUnder(const GameObject& original, Transform* parent, CloneMap& map) {
  // Under a part of the original itself the copy is built apart and attached after, or the
  // walk would meet the copy growing inside the tree it copies and never end.
  if (parent && parent->IsChildOf(original.transform())) {
    GameObject* root = CloneTree(original, nullptr, parent->gameObject()->scene(), map);
    // Passing false keeps the local values, so the result has the same local pose as a copy built
    // directly under the parent.
    root->transform()->SetParent(parent, false);
    return root;
  }
  return CloneTree(original, parent, parent ? nullptr : activeScene_, map);
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiatePlaced(original, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  return InstantiatePlaced(original, parent, &position, &rotation);
}

GameObject* World::InstantiatePlaced(const GameObject& original, Transform* parent, const Vector3* position,
                                     const Quaternion* rotation) {
  if (!ENGINE_VERIFY(Object::IsLive(&original), "a destroyed object was passed to Instantiate")) return nullptr;
  if (!CheckHandle(parent)) return nullptr;
  CloneMap map;
  GameObject* root;
  {
    // Waking waits until the copy is placed and its references are remapped, so Awake sees the
    // final pose and the copy's own parts, not those of the original.
    WakeSuspension quiet(*this);
    root = CloneUnder(original, parent, map);
    if (position) root->transform()->SetPosition(*position);
    if (rotation) root->transform()->SetRotation(*rotation);
    Serialization::RemapClonedReferences(map);
    if (cloneFixup) cloneFixup(map);
  }
  // Inside an outer suspension the copy stays asleep, and whoever holds that suspension has to
  // wake it.
  if (!IsWakeSuspended()) WakeTree(root);
  return root;
}

void World::Destroy(Object* o) {
  if (!CheckHandle(o)) return;
  if (!o || o->destroyRequested_) return;
  if (!ENGINE_VERIFY(!dynamic_cast<Transform*>(o), "A Transform cannot be destroyed on its own; destroy its object"))
    return;
  // The mark makes a second request do nothing. The queue holds an id and not a pointer, so an
  // object freed earlier by other means is simply skipped.
  o->destroyRequested_ = true;
  pendingDestroy_.push_back(o->GetId());
}

void World::Destroy(Object* o, float delay) {
  if (!CheckHandle(o)) return;
  if (!o) return;
  if (!ENGINE_VERIFY(!dynamic_cast<Transform*>(o), "A Transform cannot be destroyed on its own; destroy its object"))
    return;
  if (delay <= 0) return Destroy(o);
  // The delay runs on scaled time: at time 10 a delay of 2.5 is due in the frame where time
  // reaches 12.5. The object is not marked yet, so a plain Destroy can still take it sooner.
  timedDestroy_.emplace_back(time_.time + delay, o->GetId());
}

void World::DestroyImmediate(Object* o) {
  if (!CheckHandle(o)) return;
  if (!o) return;
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    DestroyObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (!ENGINE_VERIFY(!dynamic_cast<Transform*>(c), "A Transform cannot be destroyed on its own; destroy its object"))
      return;
    DestroyComponentNow(c);
  }
}

void World::ProcessTimedDestroys() {
  if (timedDestroy_.empty()) return;
  // Entries still waiting move to the front and due ones to the back. The order among those due at
  // once is not kept.
  auto due = std::partition(timedDestroy_.begin(), timedDestroy_.end(),
                            [&](auto& e) { return e.first > time_.time; });
  std::vector<ObjectId> ids;
  for (auto it = due; it != timedDestroy_.end(); ++it) ids.push_back(it->second);
  timedDestroy_.erase(due, timedDestroy_.end());
  for (auto id : ids) Destroy(Object::Resolve(id));
}

void World::ProcessDestroys() {
  // OnDestroy may request more destruction, which the next round handles in the same frame. After
  // 64 rounds the rest stays queued for the next frame, so objects that keep replacing themselves
  // cannot hang the loop.
  for (int guard = 0; guard < 64 && !pendingDestroy_.empty(); ++guard) {
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (ObjectId id : batch) {
      Object* o = Object::Resolve(id);
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyObjectNow(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
    }
  }
}

// Works in phases over the whole tree: OnBeforeDestroy, then stop routines and disable, then
// OnDestroy, then unlink, unregister and free. No part is freed until every part has had its
// callbacks, so an OnDestroy can still reach its parent or siblings. The weak handles skip parts
// that a callback has already destroyed. OnBeforeDestroy is left out while the world itself is
// torn down.
void World::DestroyObjectNow(GameObject* go) {
  if (!destroying_) {
    std::vector<Ref<Component>> before;
    std::function<void(GameObject*)> gather = [&](GameObject* g) {
      for (auto& c : g->components_) before.emplace_back(c.get());
      for (Transform* t : g->transform_->children_) gather(t->gameObject());
    };
    gather(go);
    for (auto& r : before)
      if (Component* c = r.Get(); c && c->awoken_) c->OnBeforeDestroy();
    if (!Object::Resolve(go->GetId())) return;
  }
  // Collect the tree first: callbacks below may change it.
  std::vector<Ref<GameObject>> tree;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    tree.emplace_back(g);
    g->destroyRequested_ = true;
    for (Transform* t : g->transform_->children_) collect(t->gameObject());
  };
  collect(go);
  for (auto& r : tree) {
    GameObject* g = r.Get();
    if (!g) continue;
    scheduler_->StopHostObject(g->GetId());
    for (size_t i = 0; i < g->components_.size(); ++i) DisableComponent(g->components_[i].get());
  }
  for (auto& r : tree) {
    GameObject* g = r.Get();
    if (!g) continue;
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->awoken_) {
        // Cleared before the call, so a destroy request made from inside OnDestroy does not run it
        // twice.
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
  }
  if (!go->transform_) return;
  ++hierarchyVersion_;
  // Detach the root, then free every object of the tree.
  if (Transform* p = go->transform_->parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), go->transform_), sib.end());
    go->transform_->parent_ = nullptr;
    go->transform_->Invalidate();
  } else {
    RemoveRoot(go);
  }
  // The whole tree leaves the component lists before the first object is freed, so they never hold
  // a pointer to a freed component.
  for (auto& r : tree) {
    GameObject* g = r.Get();
    if (!g) continue;
    for (auto& c : g->components_) UnregisterComponent(c.get());
  }
  for (auto& r : tree) {
    GameObject* g = r.Get();
    if (!g) continue;
    size_t idx = g->worldIndex_;
    if (idx < objects_.size() && objects_[idx].get() == g) {
      // Moved out first, so the slot already reads as empty while the object's destructor runs.
      // The empty slot remains until compaction.
      auto owned = std::move(objects_[idx]);
      --objectCount_;
      owned.reset();
    }
  }
}

void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject_;
  c->destroyRequested_ = true;
  scheduler_->StopHost(c->GetId());
  DisableComponent(c);
  if (c->awoken_) {
    c->awoken_ = false;
    c->OnDestroy();
  }
  UnregisterComponent(c);
  // A component attached to nothing has no list that owns it, so there is nothing to free here.
  if (!go) return;
  TouchTree(go);
  auto& list = go->components_;
  for (auto i = list.begin(); i != list.end(); ++i) {
    if (i->get() == c) {
      // Ownership is held until the list and found_ no longer mention the component; it is freed
      // on leaving this block.
      auto owned = std::move(*i);
      list.erase(i);
      go->found_.clear();
      break;
    }
  }
}

void World::CompactComponents() {
  if (componentsDirty_) {
    // Those before the first gap keep their places.
    size_t kept = std::find(components_.begin(), components_.end(), nullptr) - components_.begin();
    // With A, gap, B, C the first gap is at 1: B moves to 1 and C to 2, each with its flags and
    // new index, and both lists shrink to 3.
    for (size_t i = kept; i < components_.size(); ++i)
      if (Component* c = components_[i]) {
        c->listIndex_ = kept;
        components_[kept] = c;
        passFlags_[kept++] = passFlags_[i];
      }
    components_.resize(kept);
    passFlags_.resize(kept);
    componentsDirty_ = false;
  }
  // Closing gaps here costs a pass over all objects, so it waits until more than half the slots
  // are empty: with 100 slots, at 49 objects but not at 50.
  if (objects_.size() > 64 && objectCount_ < objects_.size() / 2) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
  }
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!CheckHandle(go)) return;
  if (!go) return;
  // Only a root can change scene, so for an object deep in a tree the whole tree moves.
  GameObject* root = go->transform()->root()->gameObject();
  MoveGameObjectToScene(root, persistentScene_);
}

// ---- scenes --------------------------------------------------------------------------------

Scene* World::CreateScene(std::string name, int buildIndex, std::string path) {
  scenes_.push_back(std::make_unique<Scene>(nextSceneHandle_++, std::move(name), buildIndex, std::move(path)));
  return scenes_.back().get();
}

void World::RemoveScene(Scene* scene) {
  if (!CheckScene(scene)) return;
  if (!scene || scene == persistentScene_) return;
  auto roots = scene->roots_;
  for (GameObject* go : roots) DestroyObjectNow(go);
  scene->loaded_ = false;
  // Looked up after the objects are gone, because their callbacks may create scenes and move the
  // storage of scenes_.
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == scene; });
  if (activeScene_ == scene) {
    // A visible scene takes over if there is one, and a hidden one is never chosen. If none is
    // left, a new empty scene is made below, so activeScene_ is never none afterwards.
    activeScene_ = nullptr;
    for (auto& s : scenes_)
      if (s.get() != scene && !s->hidden()) {
        activeScene_ = s.get();
        break;
      }
  }
  if (it != scenes_.end()) scenes_.erase(it);
  if (!activeScene_) activeScene_ = CreateScene("Untitled");
}

bool World::SetActiveScene(Scene* scene) {
  if (!CheckScene(scene)) return false;
  if (!scene || scene == persistentScene_ || !scene->isLoaded()) return false;
  activeScene_ = scene;
  return true;
}

Scene* World::GetSceneByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}
Scene* World::GetSceneByBuildIndex(int index) const {
  // Run-time scenes share the index -1, so a negative index matches nothing.
  for (auto& s : scenes_)
    if (s->buildIndex() == index && index >= 0) return s.get();
  return nullptr;
}
Scene* World::GetSceneByHandle(int handle) const {
  // The persistent scene is held apart from scenes_, so it needs its own test; the look-ups by
  // name and build index do not find it.
  if (persistentScene_->handle() == handle) return persistentScene_;
  for (auto& s : scenes_)
    if (s->handle() == handle) return s.get();
  return nullptr;
}

void World::MoveGameObjectToScene(GameObject* go, Scene* scene) {
  if (!CheckHandle(go) || !CheckScene(scene)) return;
  if (!go || !scene) return;
  if (go->transform()->parent()) {
    Log::WarningOn(go, "Only root objects can move to another scene");
    return;
  }
  RemoveRoot(go);
  std::function<void(GameObject*)> set = [&](GameObject* g) {
    // Each object stores its own scene, so the change has to reach every object below the root.
    g->scene_ = scene;
    for (Transform* t : g->transform_->children_) set(t->gameObject());
  };
  set(go);
  scene->roots_.push_back(go);
}

// ---- queries -------------------------------------------------------------------------------

GameObject* World::Find(std::string_view name) const {
  // Goes through objects in the order they were created, so the oldest match wins. Inactive
  // objects and those in hidden scenes are passed over.
  for (auto& o : objects_)
    if (o && o->activeInHierarchy_ && o->name_ == name && o->scene_ && !o->scene_->hidden()) return o.get();
  return nullptr;
}
GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && o->activeInHierarchy_ && o->tag_ == tag && o->scene_ && !o->scene_->hidden()) return o.get();
  return nullptr;
}
std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && o->activeInHierarchy_ && o->tag_ == tag && o->scene_ && !o->scene_->hidden()) out.push_back(o.get());
  return out;
}

// ---- notifications -------------------------------------------------------------------------

void World::NotifyApplicationFocus(bool focused) {
  MakeCurrent();
  auto snapshot = components_;
  for (Component* c : snapshot)
    if (c && c->IsActiveAndEnabled() && IsQueryable(c)) c->OnApplicationFocus(focused);
  onApplicationFocus.Invoke(focused);
}

void World::NotifyApplicationPause(bool paused) {
  MakeCurrent();
  auto snapshot = components_;
  for (Component* c : snapshot)
    if (c && c->IsActiveAndEnabled() && IsQueryable(c)) c->OnApplicationPause(paused);
}

void World::RequestQuit() {
  if (quitRequested_) return;
  // Set before the callbacks, so a handler that asks to quit again returns at once. Nothing here
  // clears it, so the callbacks run once per world.
  quitRequested_ = true;
  MakeCurrent();
  auto snapshot = components_;
  for (Component* c : snapshot)
    if (c && c->IsActiveAndEnabled() && IsQueryable(c)) c->OnApplicationQuit();
  onQuit.Invoke();
}

void World::SortSystems() {
  // A walk in progress still reads the old list, so it is set aside and not overwritten.
  if (systemWalks_ > 0) retiredSystemLists_.push_back(std::move(orderedSystems_));
  orderedSystems_.clear();
  for (auto& s : systems_) orderedSystems_.push_back(s.get());
  // Systems with equal Order() keep the order in which they were added, which is why the sort has
  // to be stable.
  std::stable_sort(orderedSystems_.begin(), orderedSystems_.end(),
                   [](WorldSystem* a, WorldSystem* b) { return a->Order() < b->Order(); });
}

// ---- shortcuts -----------------------------------------------------------------------------

GameObject* Instantiate(const GameObject& original, Transform* parent) {
  // The free functions act on the current world. Without one, this reports the failure and returns
  // none, while the destroy calls below do nothing.
  World* w = World::Current();
  if (!ENGINE_VERIFY(w, "Instantiate needs a current world")) return nullptr;
  return w->Instantiate(original, parent);
}
void Destroy(Object* o) {
  if (auto* w = World::Current()) w->Destroy(o);
}
void Destroy(Object* o, float delay) {
  if (auto* w = World::Current()) w->Destroy(o, delay);
}
void DestroyImmediate(Object* o) {
  if (auto* w = World::Current()) w->DestroyImmediate(o);
}
void DontDestroyOnLoad(GameObject* go) {
  if (auto* w = World::Current()) w->DontDestroyOnLoad(go);
}

}  // namespace Engine
