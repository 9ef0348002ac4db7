#pragma once
// Plays the entry animations of a list of interface elements one after another, on real time
// (so a paused game's menu still animates); the selected element keeps its own look.
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"
#include "game/ui/FeedbackPlayer.h"

class UIFeedbacksHandler : public Engine::Component {
 public:
  struct FeedbackPlayers {
    Engine::Ref<UI::FeedbackPlayer> feedbacks;
    Engine::Ref<Engine::Selectable> selectable;
    float initialDelay = 0;
    bool disabled = false;
    UI::FeedbackPlayer* Feedbacks() const { return feedbacks.Get(); }
    Engine::Selectable* Selectable() const { return selectable.Get(); }
    float InitialDelay() const { return initialDelay; }
    bool Disabled() const { return disabled; }
    void VisitFields(Engine::FieldVisitor& v);
  };
  ENGINE_CLONEABLE(UIFeedbacksHandler)
  void VisitFields(Engine::FieldVisitor& v) override;

  std::vector<FeedbackPlayers> players;
  std::vector<Engine::Ref<UI::FeedbackPlayer>> toInitialize;
  float delay = 0;
  float delayBetweenFeedbacks = 0.05f;
  bool includeInactive = false;

  void StartFeedbacks();
  void StopFeedbacks();
  void Initialize();
  void PopulateList();

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::Routine Sequence();
  Engine::RoutineHandle sequence_;
};
