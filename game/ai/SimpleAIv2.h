#pragma once
// The action-list AI of a plain brawler: turn to the target, follow up an attack, attack,
// approach, and keep an offset to the target.
#include "game/ai/AIv2.h"

namespace Core {

class SimpleAIv2 : public AIv2 {
 public:
  void Init(SimpleAIController* controller) override;
};

}  // namespace Core
