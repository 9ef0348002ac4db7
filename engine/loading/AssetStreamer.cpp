/*
 * Queues asset loads and completes them in the next early update, or sooner when a handle waits.
 * Begin resolves the address and puts a shared record in pending_; Complete loads it through the
 * asset database, counts the reference in entries_ and runs the callbacks; ReleaseLoad takes the
 * count back and drops the entry at zero. live_ holds weak pointers to the same records, so
 * releases by instance or by scene can find them without keeping them alive. Handle methods go
 * through the record's owner pointer, which the streamer's destructor clears.
 */
#include "engine/loading/AssetStreamer.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/Json.h"

namespace Engine {

// ---- handles -------------------------------------------------------------------------------

const std::string& AssetHandleBase::error() const {
  static const std::string none;
  return s_ ? s_->error : none;
}

const std::string& AssetHandleBase::key() const {
  static const std::string none;
  return s_ ? s_->key : none;
}

void AssetHandleBase::WaitForCompletion() {
  if (s_ && !s_->done && s_->owner) s_->owner->Complete(*s_);
}

void AssetHandleBase::Release() {
  // The flag sits in the shared record, so after a release through one copy of a handle, releases
  // through the other copies do nothing.
  if (!s_ || s_->released) return;
  if (s_->owner)
    s_->owner->ReleaseLoad(*s_);
  else
    s_->released = true;
}

void AssetHandleBase::AddCompleted(std::function<void()> f) {
  if (!s_ || !f) return;
  if (s_->done)
    f();
  else
    s_->completed.push_back(std::move(f));
}

// ---- streamer ------------------------------------------------------------------------------

AssetStreamer::AssetStreamer(World& world) : world_(world), db_(AssetDatabase::Of(world)) {}

AssetStreamer::~AssetStreamer() {
  for (auto& w : live_)
    if (auto s = w.lock()) {
      s->owner = nullptr;
      // Callbacks that will never run hold their own handle: dropping them breaks the cycle.
      auto never = std::move(s->completed);
      s->completed.clear();
    }
}

AssetStreamer& AssetStreamer::Of(World& world) {
  if (auto* s = world.GetSystem<AssetStreamer>()) return *s;
  return *world.AddSystem<AssetStreamer>(world);
}

void AssetStreamer::LoadAddresses() {
  // Set before the file is looked for, so a missing or bad list isn't tried again on each Resolve.
  addressesLoaded_ = true;
  if (!db_.Exists("addresses.json")) return;
  bool parsed = false, listed = false;
  Serialization::ReadFile(db_.FilePath("addresses.json").string(), "addresses.json", [&](FieldVisitor& v) {
    parsed = true;
    if (v.CurrentKind() != NodeKind::Record) return;
    v.InRecord([&] {
      v.IgnoreRest();
      if (!v.EnterField("addresses")) return;
      if (v.CurrentKind() == NodeKind::Record) {
        listed = true;
        v.InRecord([&] {
          v.ForEachKey([&](const std::string& name) {
            std::string p;
            if (v.CurrentKind() == NodeKind::String) {
              v.String(p);
              p = AssetDatabase::Normalize(p);
            }
            if (p.empty())
              v.Error("expected an asset path inside the assets folder");
            else
              addresses_[name] = p;
          });
        });
      }
      v.ExitField();
    });
  });
  if (parsed && !listed) DataErrors::Report("addresses.json", "/", "expected {\"addresses\": {name: asset path}}");
}

std::string AssetStreamer::Resolve(std::string_view address) {
  if (!addressesLoaded_) LoadAddresses();
  // Listed names win over paths: with the header's example "Vava" gives "characters/Vava.json",
  // while an unlisted address is normalized as a path itself.
  if (auto it = addresses_.find(std::string(address)); it != addresses_.end()) return it->second;
  return AssetDatabase::Normalize(address);
}

std::shared_ptr<detail::StreamLoad> AssetStreamer::Begin(std::string_view address, bool isTemplate, bool instantiate,
                                                         Transform* parent) {
  auto s = std::make_shared<detail::StreamLoad>();
  s->owner = this;
  s->key = Resolve(address);
  // The record is still queued, so an invalid address fails in Complete and reaches its callbacks
  // like other failures.
  if (s->key.empty()) s->error = fmt::format("invalid address '{}'", address);
  s->isTemplate = isTemplate;
  s->instantiate = instantiate;
  s->parent = parent ? parent->gameObject() : nullptr;
  if (Scene* active = world_.GetActiveScene()) s->ownerScene = active->handle();
  pending_.push_back(s);
  // Drops records that no handle holds any more, so the list doesn't grow with each load made.
  std::erase_if(live_, [](auto& w) { return w.expired(); });
  live_.push_back(s);
  return s;
}

AssetHandle<GameObject> AssetStreamer::InstantiateAsync(std::string_view address, Transform* parent) {
  return AssetHandle<GameObject>(Begin(address, true, true, parent));
}

void AssetStreamer::EarlyUpdate(World&) {
  // Moved out because Complete erases from pending_ and callbacks may begin new loads; those land
  // in the emptied list and wait for the next frame.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& s : pending) Complete(*s);
}

void AssetStreamer::Complete(detail::StreamLoad& s) {
  if (s.done) return;
  // Drops only the queue's reference. The caller must hold the record meanwhile, as a handle or
  // the moved batch does.
  std::erase_if(pending_, [&](auto& p) { return p.get() == &s; });
  // Released before it was loaded: nothing was counted, so it ends with no status and its
  // callbacks are dropped.
  if (s.released) {
    s.done = true;
    s.completed.clear();
    return;
  }
  if (s.error.empty()) {
    if (s.isTemplate) {
      if (GameObject* root = db_.LoadTemplate(s.key)) {
        Entry& e = entries_[s.key];
        // One count per successful load: two loads of the same key give 2, and the entry goes with
        // the second release.
        ++e.count;
        e.isTemplate = true;
        s.object = root;
        // The clone takes the template root's place in the record, so ReleaseLoad destroys the
        // clone and leaves the template to the count.
        if (s.instantiate) s.object = world_.Instantiate(*root, s.parent ? s.parent->transform() : nullptr);
      } else {
        s.error = "the template could not be built";
      }
    } else if (auto a = db_.LoadAsset(s.key)) {
      Entry& e = entries_[s.key];
      ++e.count;
      e.asset = a;
      s.asset = std::move(a);
    } else {
      s.error = "the asset could not be loaded";
    }
  }
  s.done = true;
  if (s.error.empty()) {
    s.status = AsyncStatus::Succeeded;
  } else {
    s.status = AsyncStatus::Failed;
    Log::Error("Streaming '{}' failed: {}", s.key, s.error);
  }
  // A callback from Completed holds a handle on this same record. Moving the list out breaks that
  // cycle once the callbacks have run.
  auto callbacks = std::move(s.completed);
  s.completed.clear();
  for (auto& f : callbacks) f();
}

void AssetStreamer::ReleaseLoad(detail::StreamLoad& s) {
  if (s.released) return;
  s.released = true;
  // A pending or failed load added no count, so there is none to take back.
  if (s.status != AsyncStatus::Succeeded) return;
  if (s.instantiate)
    if (GameObject* go = s.object.Get()) world_.Destroy(go);
  s.object.Reset();
  s.asset.reset();
  auto it = entries_.find(s.key);
  if (it == entries_.end()) return;
  if (--it->second.count > 0) return;
  if (it->second.isTemplate) db_.UnloadTemplate(s.key);
  entries_.erase(it);
}

bool AssetStreamer::ReleaseInstance(GameObject* instance) {
  if (!instance) return false;
  for (auto& w : live_)
    if (auto s = w.lock(); s && s->instantiate && !s->released && s->object.Get() == instance) {
      ReleaseLoad(*s);
      return true;
    }
  return false;
}

void AssetStreamer::ReleaseScene(const Scene* scene) {
  if (!scene) return;
  int handle = scene->handle();
  // Loops over a copy, so a load begun while an instance is destroyed can't invalidate the
  // iteration.
  for (auto& w : std::vector(live_))
    if (auto s = w.lock(); s && !s->released && s->ownerScene == handle) ReleaseLoad(*s);
}

int AssetStreamer::ReferenceCount(std::string_view address) const {
  // Resolve may read the address list on first use, hence the cast.
  auto it = entries_.find(const_cast<AssetStreamer*>(this)->Resolve(address));
  return it == entries_.end() ? 0 : it->second.count;
}

}  // namespace Engine
