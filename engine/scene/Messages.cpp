/*
 * Keeps a table from message name to the classes that registered it, and calls at most one
 * matching entry per component.
 */
#include "engine/scene/Messages.h"

#include <map>

#include "engine/scene/Component.h"

namespace Engine {
namespace {
struct Entry {
  std::type_index type;
  std::function<bool(Component&)> match;
  Messages::Invoker invoke;
};
// Built on first use, so registrars that run during static initialisation in other files find it
// ready.
std::map<std::string, std::vector<Entry>, std::less<>>& Table() {
  static std::map<std::string, std::vector<Entry>, std::less<>> t;
  return t;
}
}  // namespace

void Messages::Add(std::string name, std::type_index type, std::function<bool(Component&)> match, Invoker inv) {
  Table()[std::move(name)].push_back(Entry{type, std::move(match), std::move(inv)});
}

bool Messages::IsKnown(std::string_view name) { return Table().find(name) != Table().end(); }

bool Messages::Send(const GameObject& go, std::string_view name, const MessageArg& arg) {
  auto it = Table().find(name);
  if (it == Table().end()) return false;
  // Copy: a receiver may add components to the object.
  std::vector<Component*> comps;
  for (auto& c : go.components()) comps.push_back(c.get());
  bool any = false;
  for (Component* c : comps) {
    // The component's exact class wins over a base class, whatever the registration order; among
    // base matches the first registered is kept. With Base then Derived registered, a Derived
    // component gets Derived's entry.
    const Entry* best = nullptr;
    for (auto& e : it->second) {
      if (e.type == std::type_index(typeid(*c))) {
        best = &e;
        break;
      }
      if (!best && e.match(*c)) best = &e;
    }
    if (best) {
      best->invoke(*c, arg);
      any = true;
    }
  }
  return any;
}

}  // namespace Engine
