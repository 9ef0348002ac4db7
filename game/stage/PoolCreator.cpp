/*
 * Sizes the enemy pools of a stage from its spawn lists and prepares their release. Each path is
 * walked from its last section to its first, which yields both the largest number of a type in one
 * section and the section after which that type no longer appears. Release actions go into the
 * caller's grid by path and section, to be run later; the pools themselves are created at once.
 */
#include "game/stage/PoolCreator.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/Log.h"
#include "game/character/CharacterSO.h"
#include "game/core/pools/PoolManager.h"
#include "game/stage/CharacterReference.h"
#include "game/stage/StageSO.h"

namespace Core {

namespace {

using CharacterPtr = std::shared_ptr<Character::CharacterSO>;

struct Count {
  CharacterPtr type;
  int largest = 0;
  int current = 0;
};

// An action already in the cell is kept and runs first, so several types can be released at the
// same section change.
void AddAction(std::function<void()>& cell, std::function<void()> action) {
  if (!cell) {
    cell = std::move(action);
    return;
  }
  cell = [first = std::move(cell), second = std::move(action)] {
    first();
    second();
  };
}

// Held weakly: a stage that is gone has no pools left to release.
std::function<void()> DecommissionAction(std::weak_ptr<Character::CharacterSO> type,
                                         std::function<const Stages::StageSectionSO*()> currentSection) {
  return [type = std::move(type), currentSection = std::move(currentSection)] {
    CharacterPtr t = type.lock();
    if (!t) return;
    PoolManager* pools = PoolManager::HasInstance() ? PoolManager::Instance() : nullptr;
    if (!pools || !pools->PoolExists(t.get())) {
      Engine::Log::Info("Automatic decommission of pool for {}- NOT NEEDED", t->name());
      return;
    }
    Engine::Log::Info("Automatic decommission of pool for {}", t->name());
    // Asked when the action runs, not when it is made, so the delay comes from the section current
    // at that moment; with none it is 0.
    const Stages::StageSectionSO* section = currentSection ? currentSection() : nullptr;
    pools->DecommissionPool(t.get(), section ? section->PoolDecommisionDelay() : 0.f);
  };
}

}  // namespace

void PoolCreator::GenerateEnemyPool(const Stages::StageSO& stageSO, SectionActionGrid& onChangedSection,
                                    std::function<const Stages::StageSectionSO*()> currentSection) {
  for (size_t p = 0; p < stageSO.paths.size(); ++p) {
    const auto& sections = stageSO.paths[p].sections;
    std::vector<Count> counts;  // first-seen order, from the last section back
    // Entry s holds the types that spawn in section s or later, since counts keeps what the
    // backward walk has met.
    std::vector<std::set<const Character::CharacterSO*>> presentFrom(sections.size());
    for (size_t s = sections.size(); s-- > 0;) {
      for (Count& c : counts) c.current = 0;
      if (const Stages::StageSectionSO* section = sections[s].get())
        for (const auto& group : section->enemySpawnsGroup)
          for (const auto& spawn : group.enemySpawn) {
            if (!spawn.enemy) continue;
            auto it = std::find_if(counts.begin(), counts.end(), [&](const Count& c) { return c.type == spawn.enemy; });
            if (it == counts.end()) {
              counts.push_back({spawn.enemy, 1, 1});
              continue;
            }
            it->current += 1;
            // A type with 3, 5 and 2 spawns in three sections gets a pool of 5, not 10.
            it->largest = std::max(it->largest, it->current);
          }
      for (const Count& c : counts) presentFrom[s].insert(c.type.get());
    }
    if (onChangedSection.size() <= p) onChangedSection.resize(p + 1);
    auto& row = onChangedSection[p];
    if (row.size() < sections.size()) row.resize(sections.size());
    // A type last used in section 1 is in presentFrom[1] but not in presentFrom[2], so its release
    // goes to row[2]. Types still used in the last section get no release here.
    for (size_t s = 0; s + 1 < sections.size(); ++s)
      for (const Count& c : counts)
        if (presentFrom[s].count(c.type.get()) && !presentFrom[s + 1].count(c.type.get()))
          AddAction(row[s + 1], DecommissionAction(c.type, currentSection));
    PoolManager* pools = counts.empty() ? nullptr : PoolManager::Instance();
    for (const Count& c : counts) {
      if (!pools) break;
      Stages::CharacterReference::Ensure(*c.type);
      pools->CreateItemPool(c.type.get(), c.largest, true);
    }
  }
}

void PoolCreator::GeneratePool(int initialAmount, IPoolable* poolable) {
  if (PoolManager* pools = PoolManager::Instance()) pools->CreateItemPool(poolable, initialAmount, false);
}

void PoolCreator::GeneratePool(int initialAmount, const std::vector<IPoolable*>& poolable) {
  for (IPoolable* key : poolable) GeneratePool(initialAmount, key);
}

}  // namespace Core
