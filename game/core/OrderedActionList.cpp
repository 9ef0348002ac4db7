/*
 * Keeps callbacks in a map from order to list and runs them from the lowest order up. While Invoke
 * is running, Register and Remove only queue their change, since the walk holds references into
 * the map. Queued registrations run in follow-up passes of the same call, and FinishRun then
 * applies the queued removals and makes the list idle again, also after an error.
 */
#include "game/core/OrderedActionList.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"

namespace Core {

void OrderedActionList::Register(Action action, int order) {
  if (running_) {
    changed.emplace_back(order, std::move(action));
    changedOnInvoke = true;
    return;
  }
  actions_[order].push_back(std::move(action));
}

bool OrderedActionList::Remove(const Action& action, int order, bool tryFindOrder) {
  auto holds = [&](int o) {
    auto it = actions_.find(o);
    return it != actions_.end() && std::find(it->second.begin(), it->second.end(), action) != it->second.end();
  };
  if (running_) {
    afterInvoke.push_back([this, action, order, tryFindOrder] { Remove(action, order, tryFindOrder); });
    return holds(order);
  }
  auto eraseFirst = [&](std::vector<Action>& v) {
    auto it = std::find(v.begin(), v.end(), action);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
  };
  if (auto it = actions_.find(order); it != actions_.end() && eraseFirst(it->second)) return true;
  if (!tryFindOrder) return false;
  // The map is walked from low to high: an action held at 20 and 50 but asked for at 10 loses the
  // one at 20.
  for (auto& [o, list] : actions_)
    if (eraseFirst(list)) return true;
  return false;
}

void OrderedActionList::AddSafe(std::pair<int, Action> entry) {
  actions_[entry.first].push_back(std::move(entry.second));
}

void OrderedActionList::Invoke() {
  if (running_ || actions_.empty()) return;
  running_ = true;
  try {
    // Index walk over a list that only grows at the back during the run (registrations are
    // queued, removals deferred), so the references stay valid.
    for (auto& [order, list] : actions_) {
      IsInvoking_ = true;
      for (size_t i = 0; i < list.size(); ++i) {
        // The copy outlives the call even if the callback uses AddSafe, which writes into the list
        // at once and may move its elements.
        Action a = list[i];
        a();
      }
    }
    // If the callback at 0 registers one at 5 while 10 is still waiting, this call runs 0, 10, 5
    // and the next one 0, 5, 10.
    while (changedOnInvoke) {
      changedOnInvoke = false;
      OrderedActionList pass;
      auto batch = std::move(changed);
      changed.clear();
      for (auto& entry : batch) {
        AddSafe(entry);
        pass.AddSafe(entry);
      }
      pass.Invoke();
    }
  } catch (...) {
    FinishRun();
    throw;
  }
  FinishRun();
}

// Registrations go in before the removals run, so a callback registered and then removed during
// one run ends up gone.
void OrderedActionList::FinishRun() {
  // Registrations still queued (a run ended by an error) are kept, not lost.
  for (auto& entry : changed) AddSafe(std::move(entry));
  changed.clear();
  changedOnInvoke = false;
  IsInvoking_ = false;
  // Must be false before the removals run, or each Remove would queue itself again.
  running_ = false;
  auto removals = std::move(afterInvoke);
  afterInvoke.clear();
  for (auto& r : removals)
    if (r) r();
}

int OrderedActionList::Count() const {
  int n = 0;
  for (auto& [o, list] : actions_) n += static_cast<int>(list.size());
  return n;
}

int OrderedActionList::Count(int order) const {
  auto it = actions_.find(order);
  return it == actions_.end() ? 0 : static_cast<int>(it->second.size());
}

namespace {
// A scene object's text is its name and class, as the editor shows it; a callback on no object
// (or on one that is gone) reads "null".
std::string TargetText(const OrderedActionList::Action& a) {
  const unsigned long long packed = a.TargetObjectId();
  if (!packed) return "null";
  // The low 32 bits are the first part of the id and the high 32 the second: 0x200000005 gives 5
  // and 2.
  Engine::ObjectId id{static_cast<uint32_t>(packed & 0xFFFFFFFFu), static_cast<uint32_t>(packed >> 32)};
  Engine::Object* o = Engine::Object::Resolve(id);
  if (!o) return "null";
  std::string type = Engine::ClassRegistry::NameOf(*o);
  return type.empty() ? o->GetName() : fmt::format("{} ({})", o->GetName(), type);
}
}  // namespace

std::string OrderedActionList::DumpText() const {
  std::string text = fmt::format("{}(x{})", name_, Count());
  for (auto& [order, list] : actions_) {
    text += fmt::format(" order {}(x{}): ", order, list.size());
    for (auto& a : list) text += fmt::format("({}/{})", a.Name(), TargetText(a));
  }
  text += "\n";
  return text;
}

void OrderedActionList::LogDump() const { Engine::Log::Info("{}", DumpText()); }

}  // namespace Core
