/*
 * Holds the game's save as one in-memory dictionary and leaves storage to the platform back-end.
 * Set, Delete and DeleteAll change the dictionary first and then ask for a write through Save,
 * which runs the back-end's routine on the services object. The handle in saveCoroutine ties the
 * calls together: Save replaces the waiting routine, SavePending asks about it, and Flush stops it
 * and writes at once. The SaveValue conversions at the end decide which stored kinds a C++ type
 * accepts.
 */
#include "game/core/porting/SaveManager.h"

#include "engine/core/Log.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/PlatformBase.h"

namespace Porting {

using Engine::Nrbf::ElementKind;
using Engine::Nrbf::ElementType;
using Engine::Nrbf::Kind;
using Engine::Nrbf::Value;

SaveManager::SaveManager(PlatformBase* platform)
    : data(Value::Dictionary(ElementKind::Object)), currentPlatform(platform) {}

void SaveManager::Delete(const std::string& key) {
  data.Erase(key);
  Save();
}

void SaveManager::DeleteAll() {
  data.ClearEntries();
  Save();
}

std::vector<std::string> SaveManager::GetKeys(const std::string& path) const {
  std::vector<std::string> out;
  for (auto& k : data.Keys())
    if (k.starts_with(path)) out.push_back(k);
  return out;
}

std::vector<std::string> SaveManager::GetKeys(const std::string& path, const std::string& searchPattern) const {
  std::vector<std::string> out;
  for (auto& k : data.Keys())
    if (k.starts_with(path) && k.ends_with(searchPattern)) out.push_back(k);
  return out;
}

void SaveManager::Save() {
  GameServices* host = GameServices::Instance.Get();
  if (!host || !currentPlatform) {
    Engine::Log::Warning("SaveManager: no services object to write the save from; the store keeps its data");
    return;
  }
  // Three requests in one frame leave just the third routine waiting. The earlier ones lose
  // nothing, because the back-end serialises the whole store as it stands when the write happens.
  if (saveCoroutine) host->StopRoutine(saveCoroutine);
  saveCoroutine = host->StartRoutine(currentPlatform->Save());
}

void SaveManager::Flush() {
  if (!currentPlatform) return;
  // A waiting routine would not get its frame if the process is ending, so it is cancelled and the
  // store is written here. This must come before the back-end's Flush, which waits only for writes
  // already handed over.
  if (SavePending()) {
    if (GameServices* host = GameServices::Instance.Get()) host->StopRoutine(saveCoroutine);
    saveCoroutine = {};
    (void)currentPlatform->WriteNow();
  }
  currentPlatform->Flush();
}

void SaveManager::Load() {
  if (currentPlatform) currentPlatform->Load();
}

bool SaveManager::FullyLoaded() const { return currentPlatform ? currentPlatform->SaveLoaded() : false; }

void SaveManager::SaveVersionControl() {
  const Value* v = data.Find(SAVE_VERSION);
  // A missing version, one stored under another type or one below the limit empties the store.
  // With the limit at 0, a stored 0 is kept and -1 is not.
  if (v && v->kind() == Kind::Int32 && v->AsInt32() >= LAST_SUPPORTED_VERSION) return;
  DeleteAll();
  // DeleteAll has removed the version key too, so it is set afterwards; this save request replaces
  // the one DeleteAll made.
  Set<int>(SAVE_VERSION, CURRENT_SAVE_VERSION, true);
}

void SaveManager::LogWrongType(const std::string& key, const Value& v, const char* wanted) {
  Engine::Log::Error("SaveManager: key \"{}\" holds a {} value, read as {}; using the default", key,
                     Engine::Nrbf::KindName(v.kind()), wanted);
}

Value SaveValue<std::map<std::string, bool>>::To(const std::map<std::string, bool>& m) {
  Value d = Value::Dictionary(ElementKind::Bool);
  for (auto& [k, b] : m) d.Set(k, Value(b));
  return d;
}
// Fills `out` as it goes, so one value that is not a bool returns false with `out` partly filled.
// SaveManager::Get then drops it and returns the caller's default.
bool SaveValue<std::map<std::string, bool>>::From(const Value& v, std::map<std::string, bool>& out) {
  if (v.kind() != Kind::Dictionary) return false;
  out.clear();
  for (size_t i = 0; i < v.Count(); ++i) {
    if (v.ValueAt(i).kind() != Kind::Bool) return false;
    out[v.KeyAt(i)] = v.ValueAt(i).AsBool();
  }
  return true;
}

Value SaveValue<std::vector<std::string>>::To(const std::vector<std::string>& list) {
  std::vector<Value> items(list.begin(), list.end());
  return Value::Array(ElementType::Of(ElementKind::String), std::move(items));
}
bool SaveValue<std::vector<std::string>>::From(const Value& v, std::vector<std::string>& out) {
  // To produces an array, but a list of strings is read as well.
  if (v.kind() != Kind::Array && v.kind() != Kind::List) return false;
  out.clear();
  for (auto& item : v.Items()) {
    if (item.kind() != Kind::String) return false;
    out.push_back(item.AsString());
  }
  return true;
}

bool SaveValue<Engine::Vector2>::From(const Value& v, Engine::Vector2& out) {
  if (v.kind() != Kind::Vector2) return false;
  out = {v.Component(0), v.Component(1)};
  return true;
}
bool SaveValue<Engine::Vector3>::From(const Value& v, Engine::Vector3& out) {
  if (v.kind() != Kind::Vector3) return false;
  out = {v.Component(0), v.Component(1), v.Component(2)};
  return true;
}
bool SaveValue<Engine::Quaternion>::From(const Value& v, Engine::Quaternion& out) {
  if (v.kind() != Kind::Quaternion) return false;
  out = {v.Component(0), v.Component(1), v.Component(2), v.Component(3)};
  return true;
}
bool SaveValue<Engine::Color>::From(const Value& v, Engine::Color& out) {
  if (v.kind() != Kind::Color) return false;
  out = {v.Component(0), v.Component(1), v.Component(2), v.Component(3)};
  return true;
}

}  // namespace Porting
