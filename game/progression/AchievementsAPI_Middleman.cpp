/*
 * Keeps achievement flags and counters in the save store under a prefix plus the name. An
 * achievement call loads the map under its key, looks at or sets the entry of User(), and writes
 * the whole map back when something changed, so other users' flags survive. User() gets its answer
 * from the virtual GetUser() and caches it, which lets a derived class change whose flags are used
 * by overriding that one method. Counters are one number per key, not split by user.
 */
#include "game/progression/AchievementsAPI_Middleman.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/core/porting/SaveManager.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/progression/IPlatformGameService.h"
#include "game/stage/StageServices.h"

namespace {
using Flags = std::map<std::string, bool>;
}

AchievementsAPI_Middleman::AchievementsAPI_Middleman(Porting::SaveManager* store, const Engine::Component* owner)
    : store_(store), owner_(owner) {}

// The service is looked up again on every call, so one that appears or leaves while the game runs
// is noticed.
IPlatformGameService* AchievementsAPI_Middleman::Service() const {
  return Engine::ServiceRegistry::Find<IPlatformGameService>(owner_);
}

std::string AchievementsAPI_Middleman::User() {
  // The member is public and may be filled directly, so a non-empty value counts as known. The
  // flag is what makes an empty answer count too.
  if (userKnown_ || !user.empty()) return user;
  bool local = true;
  if (std::optional<std::string> answer = GetUser(local)) {
    user = *answer;
    userKnown_ = true;
    SetLocalUser(local);
    return user;
  }
  // No answer is treated as the local user for this call only. Nothing is cached, so a later
  // sign-in is picked up by the next call.
  SetLocalUser(true);
  return LOCAL;
}

std::string AchievementsAPI_Middleman::UserForLog() {
  // User() has to run before LocalUser(), because a first answer sets the flag that LocalUser()
  // returns.
  const std::string u = User();
  return LocalUser() ? u : std::string("(platform user)");
}

std::optional<std::string> AchievementsAPI_Middleman::GetUser(bool& outLocalOnly) {
  outLocalOnly = true;
  return std::string(LOCAL);
}

// The return value is true on every path; the answer is in outStatus. Reading can also write: a
// value that is no flag map is replaced, and a user without an entry gets one set to false. A key
// that does not exist is not created.
bool AchievementsAPI_Middleman::TryGetAchievementUnlockedBase(const std::string& name, bool& outStatus) {
  outStatus = false;
  if (!store_) return true;
  const std::string key = ACHIEVEMENT + name;
  const Engine::Nrbf::Value* stored = store_->data.Find(key);
  if (!stored) return true;
  Flags flags;
  const std::string u = User();
  if (!Porting::SaveValue<Flags>::From(*stored, flags)) {
    store_->Set(key, Flags{{u, false}});
    Engine::Log::Info("Old data for achievement {} and user {}, create data with value {}", key, UserForLog(), false);
    return true;
  }
  if (auto it = flags.find(u); it != flags.end()) {
    outStatus = it->second;
    return true;
  }
  Engine::Log::Info("No user {} found for achievement {}, add false", UserForLog(), key);
  // For example, {"@Local": true} read by user "p1" becomes {"@Local": true, "p1": false} and
  // reports false. The old "@Local" flag stays for CheckSignedOutBackup to find.
  flags[u] = false;
  store_->Set(key, flags);
  return true;
}

bool AchievementsAPI_Middleman::TryGetAchievementUnlocked(const std::string& name, bool& outStatus) {
  return TryGetAchievementUnlockedBase(name, outStatus);
}

bool AchievementsAPI_Middleman::CheckBackup(const std::string& name) {
  bool status = false;
  TryGetAchievementUnlockedBase(name, status);
  return status;
}

bool AchievementsAPI_Middleman::CheckSignedOutBackup(const std::string& name) {
  // Called first so that the local flag tested on the next line belongs to the current user.
  const std::string u = User();
  if (!store_ || LocalUser() || u == LOCAL) return false;
  Flags flags;
  const Engine::Nrbf::Value* stored = store_->data.Find(ACHIEVEMENT + name);
  if (!stored || !Porting::SaveValue<Flags>::From(*stored, flags)) return false;
  auto it = flags.find(LOCAL);
  return it != flags.end() && it->second;
}

bool AchievementsAPI_Middleman::TryUnlockAchievement(const std::string& name) {
  if (!store_) return true;
  const std::string key = ACHIEVEMENT + name;
  Flags flags;
  const Engine::Nrbf::Value* stored = store_->data.Find(key);
  // A missing or unreadable value starts from an empty map, and clear() drops whatever a failed
  // conversion left behind.
  if (!stored || !Porting::SaveValue<Flags>::From(*stored, flags)) flags.clear();
  flags[User()] = true;
  store_->Set(key, flags);
  return true;
}

bool AchievementsAPI_Middleman::TryUnlockAchievementPlatform(const std::string&) { return false; }

namespace {
template <class T>
bool ReadStat(Porting::SaveManager* store, const std::string& key, T& out) {
  // Set before the lookup, so a missing or non-numeric counter reads as -1 together with a false
  // return.
  out = -1;
  const Engine::Nrbf::Value* v = store ? store->data.Find(key) : nullptr;
  if (!v) return false;
  // A counter written as the other number kind still reads.
  switch (v->kind()) {
    case Engine::Nrbf::Kind::Int32: out = static_cast<T>(v->AsInt32()); return true;
    case Engine::Nrbf::Kind::Float: out = static_cast<T>(v->AsFloat()); return true;
    case Engine::Nrbf::Kind::Int64: out = static_cast<T>(v->AsInt64()); return true;
    case Engine::Nrbf::Kind::Double: out = static_cast<T>(v->AsDouble()); return true;
    default: return false;
  }
}
}  // namespace

bool AchievementsAPI_Middleman::TryGetStat(const std::string& name, float& outStatus) {
  return ReadStat(store_, STATS + name, outStatus);
}
bool AchievementsAPI_Middleman::TryGetStat(const std::string& name, int& outStatus) {
  return ReadStat(store_, STATS + name, outStatus);
}

template <class T>
void AchievementsAPI_Middleman::StoreStat(const std::string& key, T value) {
  if (!store_) return;
  // Without a game manager in the owner's world the game counts as being in the menus, and the
  // value is saved at once.
  const bool save = !Engine::ServiceRegistry::Find<Core::IGameManager>(owner_);
  auto* loading = Core::LoadingManager::HasInstance() ? Core::LoadingManager::Instance() : nullptr;
  const Engine::Callback<> writeStore(store_, &Porting::SaveManager::Save, "Save");
  // Any pending write is removed first. Many kills in a stage then leave one subscription instead
  // of one per kill, and an immediate save leaves none. This relies on a callback built from the
  // same arguments matching the earlier one.
  if (loading) loading->OnLoadingStart() -= writeStore;
  store_->Set(key, value, save);
  // During a stage the store is written when the next scene change begins, not at every kill.
  if (!save && loading) loading->OnLoadingStart() += writeStore;
}

bool AchievementsAPI_Middleman::TrySetStat(const std::string& name, float status) {
  StoreStat(STATS + name, status);
  return true;
}
bool AchievementsAPI_Middleman::TrySetStat(const std::string& name, int status) {
  StoreStat(STATS + name, static_cast<int32_t>(status));
  return true;
}
