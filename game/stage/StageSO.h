#pragma once
// A stage as designers describe it. The stage scene is loaded by this asset's own name. So far
// only what the per-scene streaming reads: the story paths and the streamed intros.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/stage/StageSectionSO.h"

namespace Core::Stages {

class StageSO : public Engine::DataAsset {
 public:
  enum class PathID { Main = 0, Secret1 = 1 };
  ENGINE_ENUM_NAMES_FRIEND(PathID, {"Main", 0}, {"Secret1", 1})

  struct StoryPath {
    std::vector<std::shared_ptr<StageSectionSO>> sections;  // in play order
    PathID pathID = PathID::Main;
    const std::vector<std::shared_ptr<StageSectionSO>>& Sections() const { return sections; }
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("sections", sections);
      v.Field("pathID", pathID);
    }
  };

  /// Intro sequences loaded on demand (loaded as data assets).
  std::vector<Engine::AssetReference> introsAssetReferences;
  std::vector<StoryPath> paths;
  /// The intro loads started by LoadIntros.
  std::vector<Engine::AssetHandle<Engine::DataAsset>> _introsHandles;

  const std::string& StageName() const { return name(); }
  const std::vector<StoryPath>& Paths() const { return paths; }

  /// Starts loading every streamed intro that is not loading yet.
  void LoadIntros();
  /// Releases every intro load and forgets them.
  void UnloadIntros();
  /// True when no intro load is held or all of them are done (failed ones count as done).
  bool IntrosLoaded() const;
  /// The loaded intros in load order (none for a failed load).
  std::vector<std::shared_ptr<Engine::DataAsset>> AddressableIntros() const;

  /// The animators the section at `sectionIndex` of path `pathID` needs, with its neighbours
  /// and its additional section; empty when no path has that id.
  std::vector<Engine::AssetReference> SectionAnimators(PathID pathID, int sectionIndex) const;
  /// Hands SectionAnimators to the animator manager, which keeps them and releases the others.
  void ManageLoadedCharacters(PathID pathID, int sectionIndex);

  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  /// The load each reference started, by reference position.
  std::vector<Engine::AssetHandle<Engine::DataAsset>> referenceLoads_;
};

}  // namespace Core::Stages
