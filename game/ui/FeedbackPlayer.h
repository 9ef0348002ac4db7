#pragma once
// A small stand-in for the feedback library's player: plays a fade of a canvas group (a pulse
// when it loops) and a slide of a rect transform's anchored position, on scaled or real time.
// The menus play and stop it (the title's press-any-button pulse, the header's entry).
#include "engine/core/Multicast.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tween/TweenHandle.h"

namespace Engine {
class CanvasGroup;
class RectTransform;
}  // namespace Engine

namespace UI {

class FeedbackPlayer : public Engine::Component {
 public:
  ENGINE_CLONEABLE(FeedbackPlayer)
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<Engine::CanvasGroup> fadeTarget;
  float fromAlpha = 0, toAlpha = 1;
  Engine::Ref<Engine::RectTransform> slideTarget;
  Engine::Vector2 slideFrom, slideTo;
  float duration = 0.3f;
  /// Seconds before playing starts (the feedback library's initial delay).
  float InitialDelay = 0;
  /// Play back and forth until stopped.
  bool loop = false;
  bool unscaledTime = true;
  bool playOnEnable = false;

  void PlayFeedbacks();
  void StopFeedbacks();
  /// Puts the targets at their start values.
  void Initialization();
  bool IsPlaying() const;
  int playCount() const { return plays_; }
  /// Raised when a play of the feedbacks has ended (never for a loop or a stopped play).
  Engine::Multicast<> OnComplete;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Finished();
  Engine::TweenHandle fade_, slide_;
  int plays_ = 0;
  int running_ = 0;
};

}  // namespace UI
