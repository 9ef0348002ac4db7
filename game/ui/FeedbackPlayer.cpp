/*
 * Plays a fade and a slide side by side and reports once when both are done. PlayFeedbacks kills
 * earlier tweens, puts the targets at their start values and starts a tween for each target that
 * is set; each finished tween calls Finished, which counts down to OnComplete.
 */
#include "game/ui/FeedbackPlayer.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_CLASS(UI::FeedbackPlayer, "UI.FeedbackPlayer");
ENGINE_REGISTER_MESSAGE(UI::FeedbackPlayer, PlayFeedbacks);
ENGINE_REGISTER_MESSAGE(UI::FeedbackPlayer, StopFeedbacks);

namespace UI {

void FeedbackPlayer::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("fadeTarget", fadeTarget);
  v.Field("fromAlpha", fromAlpha);
  v.Field("toAlpha", toAlpha);
  v.Field("slideTarget", slideTarget);
  v.Field("slideFrom", slideFrom);
  v.Field("slideTo", slideTo);
  v.Field("duration", duration);
  v.Field("InitialDelay", InitialDelay);
  v.Field("loop", loop);
  v.Field("unscaledTime", unscaledTime);
  v.Field("playOnEnable", playOnEnable);
}

void FeedbackPlayer::OnEnable() {
  if (playOnEnable) PlayFeedbacks();
}

void FeedbackPlayer::OnDisable() { StopFeedbacks(); }

void FeedbackPlayer::Initialization() {
  if (auto* g = fadeTarget.Get()) g->alpha = fromAlpha;
  if (auto* r = slideTarget.Get()) r->anchoredPosition = slideFrom;
}

bool FeedbackPlayer::IsPlaying() const { return fade_.IsActive() || slide_.IsActive(); }

void FeedbackPlayer::PlayFeedbacks() {
  StopFeedbacks();
  // Set before the tweens exist, so the targets hold their start values through InitialDelay.
  Initialization();
  ++plays_;
  running_ = 0;
  const int play = plays_;
  auto setUp = [&](Engine::TweenHandle t) {
    t.SetDelay(InitialDelay).SetUnscaled(unscaledTime);
    if (loop) t.SetLoops(-1, Engine::LoopType::Yoyo);
    ++running_;
    Engine::Ref<FeedbackPlayer> self(this);
    t.OnComplete([self, play] {
      // Ignores a completion from an earlier play: after a restart plays_ is 2 while the old
      // callback holds 1, so it cannot lower the new count.
      if (FeedbackPlayer* p = self.Get(); p && p->plays_ == play) p->Finished();
    });
    return t;
  };
  if (auto* g = fadeTarget.Get()) fade_ = setUp(Engine::Tweens::Fade(*g, toAlpha, duration));
  if (auto* r = slideTarget.Get()) slide_ = setUp(Engine::Tweens::AnchorPos(*r, slideTo, duration));
  // Nothing to play: the play is over at once.
  if (running_ == 0) OnComplete.Invoke();
}

void FeedbackPlayer::Finished() {
  // With both targets set running_ goes 2, 1, 0 and the event is raised at 0; with one target the
  // first completion raises it.
  if (--running_ == 0) OnComplete.Invoke();
}

void FeedbackPlayer::StopFeedbacks() {
  fade_.Kill();
  slide_.Kill();
}

}  // namespace UI
