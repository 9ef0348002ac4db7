/*
 * Plays the part of a platform game service with sets and a map in memory, backed by one text
 * file. Awake loads the file and then offers the component to the world. Reports change only
 * memory and set dirty_; the end of a frame, quitting and destruction write the complete state if
 * that flag is set. The small components below look the service up when they start.
 */
#include "game/progression/LocalAchievementsService.h"

#include <cmath>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SafeFile.h"

ENGINE_REGISTER_CLASS(LocalAchievementsService, "LocalAchievementsService");
ENGINE_REGISTER_CLASS(PlatformSignIn, "PlatformSignIn");
ENGINE_REGISTER_CLASS(PlatformGameServiceInstance, "PlatformGameServiceInstance");
ENGINE_REGISTER_CLASS(SetRichPresence, "SetRichPresence");

void LocalAchievementsService::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("userId", userId);
  v.Field("acceptSignIn", acceptSignIn);
}

std::string LocalAchievementsService::FilePath() { return Engine::DataFolder::PathOf(kFileName); }

void LocalAchievementsService::Awake() {
  // Loading comes before any report can arrive. Each write replaces the file with what is in
  // memory, so a report written without the old entries would erase them.
  Read();
  // A provider already in place keeps its slot.
  if (!world()->services().Get<IPlatformGameService>()) world()->services().Provide<IPlatformGameService>(this);
}

void LocalAchievementsService::OnDestroy() {
  WriteIfChanged();
  world()->services().Withdraw<IPlatformGameService>(this);
}

void LocalAchievementsService::LateUpdate() { WriteIfChanged(); }
void LocalAchievementsService::OnApplicationQuit() { WriteIfChanged(); }

// The answer is known immediately, so IsAuthenticated() can be read right after this call. Asking
// again with acceptSignIn off signs the player out.
void LocalAchievementsService::Authenticate() { authenticated_ = acceptSignIn; }

void LocalAchievementsService::RevealAchievement(const std::string& id) {
  // The insert fails for an identifier already held, so repeated reports cause no new write.
  if (id.empty() || !revealed_.insert(id).second) return;
  dirty_ = true;
}

void LocalAchievementsService::UnlockAchievement(const std::string& id) {
  if (id.empty() || !unlocked_.insert(id).second) return;
  dirty_ = true;
}

void LocalAchievementsService::ReportStat(const std::string& name, double value) {
  auto it = stats_.find(name);
  // A report replaces the old value and does not add to it: 5 followed by 3 leaves 3. An equal
  // value leaves the file alone.
  if (it != stats_.end() && it->second == value) return;
  stats_[name] = value;
  dirty_ = true;
}

void LocalAchievementsService::Read() {
  const std::optional<std::string> text = Engine::SafeFile::ReadText(FilePath());
  if (!text) return;
  std::istringstream in(*text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so a warning names the true position in the file.
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, id;
    fields >> kind >> id;
    double value = 0;
    if (kind == "revealed" && !id.empty()) revealed_.insert(id);
    else if (kind == "unlocked" && !id.empty()) unlocked_.insert(id);
    else if (kind == "stat" && !id.empty() && (fields >> value) && std::isfinite(value)) stats_[id] = value;
    else Engine::Log::Warning("{}:{}: not a reveal, unlock or counter line; ignored", FilePath(), lineNumber);
  }
}

void LocalAchievementsService::WriteIfChanged() {
  if (!dirty_) return;
  // Cleared before writing, so a write that fails is logged once and not every frame. The next
  // change tries again with the full state.
  dirty_ = false;
  std::ostringstream out;
  out << "# Achievements and counters reported to the local game service\n";
  for (const auto& id : revealed_) out << "revealed " << id << "\n";
  for (const auto& id : unlocked_) out << "unlocked " << id << "\n";
  for (const auto& [name, value] : stats_) out << "stat " << name << " " << value << "\n";
  if (!Engine::SafeFile::WriteAll(FilePath(), out.str()))
    Engine::Log::Error("Achievements: could not write {}", FilePath());
}

std::string LocalAchievementsService::Listing(const std::string& path) {
  return Engine::SafeFile::ReadText(path).value_or(std::string());
}

// Looked up once, so a service provided after this point is not seen.
void PlatformGameServiceInstance::Start() { instance_ = Engine::ServiceRegistry::Find<IPlatformGameService>(this); }

void PlatformSignIn::Start() {
  auto* service = Engine::ServiceRegistry::Find<IPlatformGameService>(this);
  if (!service) return;
  service->Authenticate();
  ProcessAuthentication(service->IsAuthenticated());
}

void SetRichPresence::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("key", key);
}
