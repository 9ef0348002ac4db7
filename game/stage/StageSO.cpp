/*
 * Works out what a stage needs loaded while it is played. LoadIntros starts the streamed intros,
 * IntrosLoaded polls the handles and AddressableIntros reads them; before LoadIntros has run there
 * are no handles, and IntrosLoaded reports true. For characters, a section index is turned into
 * the animators of that section and its surroundings, which ManageLoadedCharacters passes to the
 * animator manager.
 */
#include "game/stage/StageSO.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/scene/World.h"
#include "game/core/streaming/AnimatorManager.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(StageSO, "Core.Stages.StageSO");

void StageSO::VisitFields(Engine::FieldVisitor& v) {
  v.Field("intros", intros);
  v.Field("introsAssetReferences", introsAssetReferences);
  v.Field("stageBoundary", stageBoundary);
  v.Field("playerStartPos", playerStartPos);
  v.Field("lightDirection", lightDirection);
  v.Field("paths", paths);
  v.Field("nextStage", nextStage);
  v.Field("defaultSurface", defaultSurface);
  v.Field("instantPlay", instantPlay);
  v.Field("instantPlayerSpawn", instantPlayerSpawn);
  v.Field("isBonusLevel", isBonusLevel);
  v.Field("instantHideWait", instantHideWait);
  v.Field("levelTimeBonus", levelTimeBonus);
  v.Field("anticipatedTime", anticipatedTime);
  v.Field("isLastLevel", isLastLevel);
  v.Field("achievementOnWon", achievementOnWon);
}

// Every stage scores its time against the same numbers, whatever an asset was given.
int StageSO::LevelTimeBonus() {
  levelTimeBonus = 10000;
  return levelTimeBonus;
}

float StageSO::AnticipatedTime() {
  anticipatedTime = 180;
  return anticipatedTime;
}

void StageSO::LoadIntros() {
  if (introsAssetReferences.empty()) return;
  auto* world = Engine::World::Current();
  if (!world) return;
  // Resizing keeps the handles already stored, so a repeated call can tell which references have a
  // load: with three references and two loading, only the third starts.
  referenceLoads_.resize(introsAssetReferences.size());
  for (size_t i = 0; i < introsAssetReferences.size(); ++i) {
    if (referenceLoads_[i].IsValid()) continue;  // already loading or loaded
    referenceLoads_[i] = Engine::AssetStreamer::Of(*world).LoadAssetAsync<IntroSO>(introsAssetReferences[i]);
    _introsHandles.push_back(referenceLoads_[i]);
  }
}

void StageSO::UnloadIntros() {
  for (auto& handle : _introsHandles) handle.Release();
  _introsHandles.clear();
}

bool StageSO::IntrosLoaded() const {
  return std::all_of(_introsHandles.begin(), _introsHandles.end(), [](const auto& h) { return h.IsDone(); });
}

std::vector<std::shared_ptr<IntroSO>> StageSO::AddressableIntros() const {
  std::vector<std::shared_ptr<IntroSO>> out;
  // One entry is pushed per handle, null or not, so callers have to test each one, as
  // Stage::Intros does.
  for (const auto& handle : _introsHandles) out.push_back(handle.Result());
  return out;
}

std::vector<Engine::AssetReference> StageSO::SectionAnimators(PathID pathID, int sectionIndex) const {
  // Matched by the path's own id, not by its position; if two paths share an id, the first is
  // used.
  auto path = std::find_if(paths.begin(), paths.end(), [pathID](const StoryPath& p) { return p.pathID == pathID; });
  if (path == paths.end()) return {};
  const auto& sections = path->sections;
  // An index outside the path gives null, which gather ignores, so the first and last sections
  // need no special case.
  auto section = [&sections](int i) -> const StageSectionSO* {
    return i >= 0 && i < static_cast<int>(sections.size()) ? sections[static_cast<size_t>(i)].get() : nullptr;
  };
  std::vector<std::shared_ptr<Character::CharacterSO>> characters;
  auto gather = [&characters](const StageSectionSO* s) {
    if (!s) return;
    auto of = s->Characters();
    characters.insert(characters.end(), of.begin(), of.end());
  };
  // For index 2 of five sections this gathers sections 2, 1 and 3, then the additional section of
  // 2. That order carries over to the animators within each of the two passes below.
  const StageSectionSO* current = section(sectionIndex);
  gather(current);
  if (sectionIndex > 0) gather(section(sectionIndex - 1));
  gather(section(sectionIndex + 1));
  if (current) gather(current->AdditionalSectionToLoad().get());

  // Used animators first, then dependency animators, each address once.
  std::vector<Engine::AssetReference> out;
  auto add = [&out](const std::string& address) {
    if (address.empty()) return;
    if (std::none_of(out.begin(), out.end(), [&address](const auto& r) { return r.address == address; }))
      out.emplace_back(address);
  };
  for (const auto& c : characters)
    if (c) add(c->UsedAnimator);
  for (const auto& c : characters)
    if (c) add(c->DependencyAnimator);
  return out;
}

void StageSO::ManageLoadedCharacters(PathID pathID, int sectionIndex) {
  // An unknown path stops here, because SectionAnimators would return an empty list and the
  // manager releases whatever is not listed.
  if (std::none_of(paths.begin(), paths.end(), [pathID](const StoryPath& p) { return p.pathID == pathID; })) return;
  if (auto* manager = AnimatorManager::Instance()) manager->ManageLoadedCharacters(SectionAnimators(pathID, sectionIndex));
}

}  // namespace Core::Stages
