/*
 * Runs one routine that walks the player list in order, skipping disabled entries and the one
 * whose selectable is currently selected. Starting again replaces the running routine, so two
 * sequences never overlap. Initialization works on its own list, separate from the one that is
 * played.
 */
#include "game/ui/UIFeedbacksHandler.h"

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "game/ui/FeedbackPlayer.h"

ENGINE_REGISTER_CLASS(UIFeedbacksHandler, "UIFeedbacksHandler");
ENGINE_REGISTER_MESSAGE(UIFeedbacksHandler, StartFeedbacks);
ENGINE_REGISTER_MESSAGE(UIFeedbacksHandler, StopFeedbacks);
ENGINE_REGISTER_MESSAGE(UIFeedbacksHandler, Initialize);

void UIFeedbacksHandler::FeedbackPlayers::VisitFields(Engine::FieldVisitor& v) {
  v.Field("feedbacks", feedbacks);
  v.Field("selectable", selectable);
  v.Field("initialDelay", initialDelay);
  v.Field("disabled", disabled);
}

void UIFeedbacksHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("players", players);
  v.Field("toInitialize", toInitialize);
  v.Field("delay", delay);
  v.Field("delayBetweenFeedbacks", delayBetweenFeedbacks);
  v.Field("includeInactive", includeInactive);
}

void UIFeedbacksHandler::StartFeedbacks() {
  StopRoutine(sequence_);
  sequence_ = StartRoutine(Sequence());
}

void UIFeedbacksHandler::StopFeedbacks() {
  for (auto& p : players)
    if (UI::FeedbackPlayer* f = p.Feedbacks()) f->StopFeedbacks();
}

void UIFeedbacksHandler::Initialize() {
  for (auto& f : toInitialize)
    if (UI::FeedbackPlayer* player = f.Get()) player->Initialization();
}

// Appends without clearing, so a second call lists the same players twice. The new entries have no
// selectable, so the selection check never skips them.
void UIFeedbacksHandler::PopulateList() {
  for (UI::FeedbackPlayer* f : GetComponentsInChildren<UI::FeedbackPlayer>(includeInactive)) {
    FeedbackPlayers entry;
    entry.feedbacks = Engine::Ref<UI::FeedbackPlayer>(f);
    players.push_back(entry);
  }
}

Engine::Routine UIFeedbacksHandler::Sequence() {
  co_await Engine::WaitForSecondsRealtime(delay);
  for (size_t i = 0; i < players.size(); ++i) {
    // Copied because the routine suspends below, and a reference would dangle if the list were
    // resized meanwhile.
    const FeedbackPlayers entry = players[i];
    // Skipped entries cost no time: with three entries, the second disabled and 0.05 seconds
    // between them, the third starts its wait straight after the first has been played.
    if (entry.Disabled()) continue;
    if (Engine::Selectable* s = entry.Selectable()) {
      Engine::EventSystem* es = Engine::EventSystem::Current(this);
      if (es && es->currentSelectedGameObject() == s->gameObject()) continue;
    }
    co_await Engine::WaitForSecondsRealtime(delayBetweenFeedbacks);
    // The player is looked up again after each wait, as it may have been destroyed in between.
    if (UI::FeedbackPlayer* f = entry.Feedbacks()) f->InitialDelay = entry.InitialDelay();
    co_await Engine::NextFrame{};
    if (UI::FeedbackPlayer* f = entry.Feedbacks()) f->PlayFeedbacks();
  }
}
