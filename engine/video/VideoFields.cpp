// Data-file fields of the video player.
#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"

namespace Engine {

ENGINE_REGISTER_CLASS(VideoPlayer, "Engine.VideoPlayer");

// The url member is not visited, so scene data can name a video only through clip. The playback
// position is not visited either.
void VideoPlayer::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("clip", clip);
  v.Field("targetImage", targetImage);
  v.Field("isLooping", isLooping);
  v.Field("skipOnDrop", skipOnDrop);
  v.Field("playOnAwake", playOnAwake);
  v.Field("playbackSpeed", playbackSpeed);
}

}  // namespace Engine
