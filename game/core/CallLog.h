#pragma once
// A short log, kept per world, of the calls made through a static facade (newest last), so a
// headless run can tell what was asked for. `Tag` keeps each facade's log apart.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"

namespace Core {

template <class Tag>
class CallLog {
 public:
  static constexpr size_t Length = 64;
  struct Call {
    std::string what;
    std::string who;  // the unit's object name, or the effect or feedback type
    int64_t frame = 0;
  };

  /// Logs `what` about `who` in `registry`'s world; nothing without one.
  static void Record(Engine::ServiceRegistry* registry, std::string what, std::string who) {
    if (!registry) return;
    auto& calls = registry->State<CallLog>().calls_;
    calls.push_back({std::move(what), std::move(who), static_cast<int64_t>(Engine::Time::frameCount())});
    while (calls.size() > Length) calls.pop_front();
  }
  /// Calls of `what` in the current world's log (about anyone with an empty `who`).
  static int Count(std::string_view what, std::string_view who = {}) {
    auto* r = Engine::ServiceRegistry::Of(nullptr);
    if (!r) return 0;
    int n = 0;
    for (auto& c : r->State<CallLog>().calls_)
      if (c.what == what && (who.empty() || c.who == who)) ++n;
    return n;
  }
  /// Empties the current world's log.
  static void Reset() {
    if (auto* r = Engine::ServiceRegistry::Of(nullptr)) r->State<CallLog>().calls_.clear();
  }

 private:
  std::deque<Call> calls_;
};

}  // namespace Core
