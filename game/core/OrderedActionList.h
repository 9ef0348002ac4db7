#pragma once
// Parameterless callbacks keyed by an integer order, run in ascending order. Stays consistent
// while it runs: registrations made during a run still run in that call (after everything
// registered before it), removals wait until the call ends.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Callback.h"

namespace Core {

class OrderedActionList {
 public:
  using Action = Engine::Callback<>;

  explicit OrderedActionList(std::string name = {}) : name_(std::move(name)) {}

  void Register(Action action, int order);
  /// Removes the first occurrence at `order` (or, with `tryFindOrder`, at the lowest order that
  /// holds it). During a run the removal is deferred and the answer says whether `order` holds it.
  bool Remove(const Action& action, int order, bool tryFindOrder);
  /// Runs the list; a nested run of the same list does nothing. A callback that raises an
  /// error ends the run, and the list is left idle with queued changes applied.
  void Invoke();
  /// Adds without checks.
  void AddSafe(std::pair<int, Action> entry);

  bool IsInvoking() const { return IsInvoking_; }
  bool IsRunning() const { return running_; }
  /// Number of callbacks in total and at one order.
  int Count() const;
  int Count(int order) const;
  const std::string& name() const { return name_; }
  /// One text: name "(x{total})", then per order " order {n}(x{count}): " and each callback
  /// as "(method/target)", then a line break.
  std::string DumpText() const;
  void LogDump() const;

 private:
  void FinishRun();

  std::string name_;
  std::map<int, std::vector<Action>> actions_;
  std::vector<std::pair<int, Action>> changed;
  std::vector<std::function<void()>> afterInvoke;
  bool IsInvoking_ = false;
  bool changedOnInvoke = false;
  bool running_ = false;
};

}  // namespace Core
