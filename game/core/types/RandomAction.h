#pragma once
// A weighted random table: each entry is chosen with probability chancePoints / total.
#include <iterator>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Core {

template <class T>
class RandomAction {
 public:
  RandomAction() = default;

  void AddAction(T action, int chancePoints) {
    if (chancePoints < 0) {
      Engine::Log::Error("RandomAction: negative chance points {} treated as 0", chancePoints);
      chancePoints = 0;
    }
    // An entry with no chance points shares its start with the next one; the later entry
    // takes the start, as the earlier could never be rolled.
    actionsToChoose[total] = std::move(action);
    total += chancePoints;
  }

  /// A default T when the table is empty or holds no chance points.
  T GetAction() const {
    if (actionsToChoose.empty() || total <= 0) return T{};
    const int roll = Engine::Random::Range(0, total);
    auto it = actionsToChoose.upper_bound(roll);
    return std::prev(it)->second;
  }

  int total = 0;
  std::map<int, T> actionsToChoose;
};

}  // namespace Core
