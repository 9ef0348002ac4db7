/*
 * Plays a clip as one splash element and ends it when the player reports its loop point. The
 * sequence's callback is parked in pending_ while the clip runs. The clip's end, a skip and a
 * failed start all meet in StopVideo, which unsubscribes, stops the player, hides the object and
 * then continues the sequence.
 */
#include "game/core/scenes/SplashVideo.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"

ENGINE_REGISTER_CLASS(SplashVideo, "SplashVideo");

void SplashVideo::Activate(SplashEnd onEnd) {
  Engine::Log::Info("Splash {} shown", gameObject()->name());
  gameObject()->SetActive(true);
  // Drops a subscription left from an earlier activation, so one clip end is not handled twice.
  StopListening();
  Engine::VideoPlayer* player = _videoPlayer.Get();
  if (player && setSkipOnDrop) player->skipOnDrop = true;
  if (!player || !player->Prepare()) {
    // A clip that cannot play would hold the boot on this element for good.
    Engine::Log::Error("Splash {}: video could not be played, going on", gameObject()->name());
    Deactivate(std::move(onEnd));
    return;
  }
  pending_ = std::move(onEnd);
  // Remembers the player actually subscribed to, so the removal reaches it even if _videoPlayer is
  // changed meanwhile.
  listening_ = _videoPlayer;
  player->loopPointReached.Add(Engine::Callback<Engine::VideoPlayer*>(this, &SplashVideo::OnVideoEnd));
  player->Play();
}

void SplashVideo::OnVideoEnd(Engine::VideoPlayer*) {
  // Moved out first because StopVideo clears pending_ before it runs the callback it is given.
  SplashEnd onEnd = std::move(pending_);
  pending_ = {};
  Deactivate(std::move(onEnd));
}

void SplashVideo::Deactivate(SplashEnd onEnd) { StopVideo(std::move(onEnd)); }

void SplashVideo::Skip(SplashEnd onEnd) {
  Engine::Log::Info("Splash {} skipped", gameObject()->name());
  StopVideo(std::move(onEnd));
}

void SplashVideo::StopVideo(SplashEnd onEnd) {
  // Unsubscribed before the player is stopped, so stopping cannot come back through OnVideoEnd and
  // advance the sequence a second time.
  StopListening();
  pending_ = {};
  if (auto* player = _videoPlayer.Get()) player->Stop();
  gameObject()->SetActive(false);
  if (onEnd) onEnd();
}

void SplashVideo::StopListening() {
  if (auto* player = listening_.Get())
    player->loopPointReached.Remove(Engine::Callback<Engine::VideoPlayer*>(this, &SplashVideo::OnVideoEnd));
  listening_ = {};
}

void SplashVideo::OnDestroy() { StopListening(); }

void SplashVideo::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("_videoPlayer", _videoPlayer);
  v.Field("_background", _background);
  v.Field("setSkipOnDrop", setSkipOnDrop);
}
