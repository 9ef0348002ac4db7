#pragma once
// A scene object's actions tied to the enemy groups that name it: when a group with the key
// (event type, `StageEventID`) starts, its spawning waits for the entry's test and the entry's
// action runs once the group is out. Subclasses list their entries; the game manager keeps them.
#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "game/stage/StageEnums.h"

namespace Core {

class StageEvent : public Engine::Component {
 public:
  struct EventAndType {
    EventAndType(::StageEventType type, std::function<void()> action, std::function<bool()> test)
        : stageEventType(type), stageAction(std::move(action)), canExecute(std::move(test)) {}
    ::StageEventType stageEventType;
    std::function<void()> stageAction;
    std::function<bool()> canExecute;
  };

  /// With an entry's event type, the key the game manager keeps the entry under (scene value).
  int StageEventID = 0;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  /// Registers every entry with the game manager; a key already taken keeps its first entry.
  void Start() override;
  virtual std::vector<EventAndType> GetEvents() = 0;
};

}  // namespace Core
