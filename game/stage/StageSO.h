#pragma once
// A stage as designers describe it: its story paths of sections, where players start, the
// camera's first limits, its intros and the stage after it. The stage scene is loaded by this
// asset's own name.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/scenes/SceneHelpers.h"
#include "game/progression/Achievement.h"
#include "game/stage/StageSectionSO.h"
#include "game/story/StoryAssets.h"

namespace Core::Stages {

class StageSO : public Engine::DataAsset {
 public:
  enum class PathID { Main = 0, Secret1 = 1 };
  ENGINE_ENUM_NAMES_FRIEND(PathID, {"Main", 0}, {"Secret1", 1})

  struct StoryPath {
    std::vector<std::shared_ptr<StageSectionSO>> sections;  // in play order
    StageSO::PathID pathID = StageSO::PathID::Main;
    const std::vector<std::shared_ptr<StageSectionSO>>& Sections() const { return sections; }
    StageSO::PathID PathID() const { return pathID; }
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("sections", sections);
      v.Field("pathID", pathID);
    }
  };

  /// Intro sequences played when the stage has loaded.
  std::vector<std::shared_ptr<IntroSO>> intros;
  /// Intro sequences loaded on demand.
  std::vector<Engine::AssetReference> introsAssetReferences;
  /// (lowest x, highest x) of the camera at the stage start.
  Engine::Vector2 stageBoundary;
  /// Player spawn point; its x is counted from the camera's left visible edge.
  Engine::Vector3 playerStartPos;
  /// Euler angles of the global light.
  Engine::Vector3 lightDirection;
  /// The story paths; the Main path (at index 0) is played from the start.
  std::vector<StoryPath> paths;
  std::shared_ptr<StageSO> nextStage;
  Core::SurfaceType defaultSurface = Core::SurfaceType::Default;
  bool instantPlay = true;
  bool instantPlayerSpawn = false;
  bool isBonusLevel = false;
  bool instantHideWait = false;
  int levelTimeBonus = 10000;
  float anticipatedTime = 180;
  bool isLastLevel = false;
  std::shared_ptr<::Achievement> achievementOnWon;
  /// The intro loads started by LoadIntros.
  std::vector<Engine::AssetHandle<IntroSO>> _introsHandles;

  const std::string& StageName() const { return name(); }
  const std::vector<std::shared_ptr<IntroSO>>& Intros() const { return intros; }
  Engine::Vector2 StageBoundary() const { return stageBoundary; }
  Engine::Vector3 PlayerStartPos() const { return playerStartPos; }
  Engine::Vector3 LightDirection() const { return lightDirection; }
  const std::vector<StoryPath>& Paths() const { return paths; }
  const std::shared_ptr<StageSO>& NextStage() const { return nextStage; }
  Core::SurfaceType DefaultSurface() const { return defaultSurface; }
  bool InstantPlay() const { return instantPlay; }
  bool InstantPlayerSpawn() const { return instantPlayerSpawn; }
  bool IsBonusLevel() const { return isBonusLevel; }
  bool InstantHideWait() const { return instantHideWait; }
  bool IsLastLevel() const { return isLastLevel; }
  const std::shared_ptr<::Achievement>& AchievementOnWon() const { return achievementOnWon; }
  /// The time bonus of every stage: 10000, written back into the field on every read.
  int LevelTimeBonus();
  /// The anticipated play time of every stage: 180 s, written back into the field on every read.
  float AnticipatedTime();

  /// Starts loading every streamed intro that is not loading yet.
  void LoadIntros();
  /// Releases every intro load and forgets them.
  void UnloadIntros();
  /// True when no intro load is held or all of them are done (failed ones count as done).
  bool IntrosLoaded() const;
  /// The loaded intros in load order (none for a failed load or an asset of another type).
  std::vector<std::shared_ptr<IntroSO>> AddressableIntros() const;

  /// The animators the section at `sectionIndex` of path `pathID` needs, with its neighbours
  /// and its additional section; empty when no path has that id.
  std::vector<Engine::AssetReference> SectionAnimators(PathID pathID, int sectionIndex) const;
  /// Hands SectionAnimators to the animator manager, which keeps them and releases the others.
  void ManageLoadedCharacters(PathID pathID, int sectionIndex);

  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  /// The load each reference started, by reference position.
  std::vector<Engine::AssetHandle<IntroSO>> referenceLoads_;
};

}  // namespace Core::Stages
