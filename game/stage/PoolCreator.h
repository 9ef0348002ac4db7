#pragma once
// Plans a stage's enemy pools from its data: each enemy type gets a pool as large as the
// busiest section of each story path needs, and each pool is decommissioned when the stage
// enters the first section after the last one that uses its type.
#include <functional>
#include <memory>
#include <vector>

namespace Core {

class IPoolable;

namespace Stages {
class StageSO;
class StageSectionSO;
}  // namespace Stages

/// Actions run when the stage enters section s of path p, at [p][s]; an empty cell runs nothing.
using SectionActionGrid = std::vector<std::vector<std::function<void()>>>;

class PoolCreator {
 public:
  /// Plans the pools of every path of `stageSO` and fills `onChangedSection` with the
  /// decommissions. `currentSection` names the section current when a decommission runs (its
  /// delay is used); none decommissions at once.
  static void GenerateEnemyPool(const Stages::StageSO& stageSO, SectionActionGrid& onChangedSection,
                                std::function<const Stages::StageSectionSO*()> currentSection = {});
  /// Pools of `initialAmount` objects for each key, an existing pool kept as it is.
  static void GeneratePool(int initialAmount, IPoolable* poolable);
  static void GeneratePool(int initialAmount, const std::vector<IPoolable*>& poolable);
};

}  // namespace Core
