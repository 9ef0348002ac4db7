#pragma once
// Items, props and pick-ups as the item manager sees them: two material values it drives, and
// the pick-up, drop and destroy events it hooks.
#include "game/core/types/ActionEventHandler.h"

namespace Core {

class IItem;
using ItemEvent = Types::ActionEventHandler<IItem*>;

class IItem {
 public:
  virtual ~IItem() = default;
  virtual void SetEffectStrenght(float value) = 0;
  virtual void SetEffectFrequency(float value) = 0;
  virtual ItemEvent& onPickUp() = 0;
  virtual ItemEvent& onDrop() = 0;
  virtual ItemEvent& onDestroy() = 0;
  virtual void SubscribeToItemManagerOnEneble() {}
};

/// The stage's item manager as items reach it; registered in the world's services by its
/// provider. Without one, items keep their material values as authored.
class IItemManagerService {
 public:
  virtual ~IItemManagerService() = default;
  virtual void Subscribe(IItem* item) = 0;
};

}  // namespace Core
