/*
 * Switches a row of life icons on or off to match a count, given directly or by the "SetLives"
 * scene event.
 */
#include "game/input/SlotLives.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Image.h"

namespace UI {

ENGINE_REGISTER_CLASS(SlotLives, "UI.SlotLives");

// Scene events hand the count over as their argument.
static Engine::detail::MessageRegistrar slotLivesMessages([] {
  Engine::Messages::RegisterCall<SlotLives>("SetLives", [](SlotLives& s, const Engine::MessageArg& a) {
    s.SetLives(a.kind == Engine::MessageArg::Kind::Float ? static_cast<int>(a.floatValue) : a.intValue);
  });
});

void SlotLives::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("lives", lives);
}

void SlotLives::SetLives(int livesNum) {
  // The count is held within the row: with 3 icons, 5 shows 3 and -1 shows none.
  const int shown = std::min(std::max(livesNum, 0), static_cast<int>(lives.size()));
  // An empty entry keeps its place in the row.
  for (int i = 0; i < static_cast<int>(lives.size()); ++i)
    if (Engine::Image* icon = lives[static_cast<size_t>(i)].Get()) icon->SetEnabled(i < shown);
}

}  // namespace UI
