/*
 * Plays a video by pulling frames from a decoder as a clock advances, and copies them into one
 * texture that the target image's sprite shares. Open creates the decoder and texture once,
 * Prepare puts up the first frame, and Play only sets the flag that lets Update run. Update
 * compares clock_, the playback time, with time_, the time of the latest decoded frame, to decide
 * how many frames are due. Stop rewinds but keeps the decoder open.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/video/detail/VideoDecoder.h"

namespace Engine {

// Copies settings only. The decoder, texture, position and loopPointReached listeners stay behind,
// so a clone starts unopened. A new setting must be added to this list by hand.
VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : Component(o),
      clip(o.clip),
      url(o.url),
      targetImage(o.targetImage),
      isLooping(o.isLooping),
      skipOnDrop(o.skipOnDrop),
      playOnAwake(o.playOnAwake),
      playbackSpeed(o.playbackSpeed) {}

VideoPlayer::VideoPlayer() = default;
// Defined here because the decoder type is only forward-declared in the header, and unique_ptr
// needs the complete type to delete it.
VideoPlayer::~VideoPlayer() = default;

std::unique_ptr<Component> VideoPlayer::Clone() const { return std::make_unique<VideoPlayer>(*this); }

double VideoPlayer::length() const { return decoder_ ? decoder_->duration() : 0.0; }
int VideoPlayer::width() const { return decoder_ ? decoder_->width() : 0; }
int VideoPlayer::height() const { return decoder_ ? decoder_->height() : 0; }

bool VideoPlayer::Open() {
  // An open decoder is kept, so changing clip or url afterwards has no effect on this player.
  if (decoder_) return true;
  std::string path = url;
  if (!clip.empty()) {
    path = AssetDatabase::Of(*world()).FilePath(clip).string();
    if (path.empty()) return false;
  }
  decoder_ = detail::VideoDecoder::Open(path);
  if (!decoder_) return false;
  texture_ = Texture::FromPixels(decoder_->width(), decoder_->height(),
                                 std::vector<uint8_t>(static_cast<size_t>(decoder_->width()) * decoder_->height() * 4, 0),
                                 clip.empty() ? url : clip);
  texture_->pointFilter = false;
  clock_ = time_ = 0;
  frame_ = -1;
  nextPts_ = -1;
  ended_ = false;
  return true;
}

void VideoPlayer::Show(double pts) {
  texture_->SetPixels(decoder_->width(), decoder_->height(), pixels_);
  time_ = pts;
  ++frame_;
  if (Image* img = targetImage.Get()) {
    // The sprite is made once; later frames reach it through the shared texture.
    if (!img->sprite || img->sprite->texture != texture_)
      img->sprite = Sprite::Create(texture_, Rect(), {0.5f, 0.5f}, 100.f, "video");
  }
}

bool VideoPlayer::Prepare() {
  if (!Open()) return false;
  // Decodes only while no frame has been shown, so repeated calls do not advance the video.
  if (frame_ < 0) {
    double pts = 0;
    if (decoder_->Next(true, pixels_, pts)) Show(pts);
  }
  return true;
}

void VideoPlayer::Play() {
  if (!Prepare()) return;
  // Stop clears playing_ and rewinds, and Prepare shows the first frame again, so the flag must be
  // set after both.
  if (ended_) Stop(), Prepare();
  playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

// The texture is left alone, so the last picture stays up until a frame is decoded again.
void VideoPlayer::Stop() {
  playing_ = false;
  if (!decoder_) return;
  decoder_->Rewind();
  clock_ = time_ = 0;
  frame_ = -1;
  nextPts_ = -1;
  ended_ = false;
}

void VideoPlayer::OnEnable() {
  if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Pause(); }

void VideoPlayer::Update() {
  if (!playing_ || !decoder_) return;
  clock_ += world()->time().unscaledDeltaTime * std::max(playbackSpeed, 0.f);
  double frameTime = 1.0 / std::max(decoder_->frameRate(), 1.0);
  // Frames come in order; the next one is due when the clock passes its time.
  int shown = 0;
  // At 25 frames per second with time_ 0 and clock_ 0.13, the frames at 0.04 and 0.08 are decoded
  // without conversion and counted as dropped, and the one at 0.12 is shown. The small tolerance
  // absorbs rounding in the sums.
  while (clock_ + 1e-6 >= time_ + frameTime) {
    // When more than one frame is due, the ones before the last are dropped (or, without
    // skipping, only one is shown and the clock waits for it).
    bool last = clock_ + 1e-6 < time_ + 2 * frameTime;
    if (!skipOnDrop && shown > 0) {
      clock_ = time_;
      break;
    }
    double pts = 0;
    bool convert = last || !skipOnDrop;
    if (!decoder_->Next(convert, pixels_, pts)) {
      ended_ = true;
      break;
    }
    if (convert) {
      Show(pts);
      ++shown;
    } else {
      time_ = pts;
      ++frame_;
      ++dropped_;
    }
  }
  if (!skipOnDrop && clock_ > time_ + frameTime) clock_ = time_ + frameTime;
  // The end is noticed only when a frame after the last one falls due, so the last frame has had
  // its full time on screen.
  if (ended_ && clock_ >= time_ + frameTime - 1e-6) {
    loopPointReached.Invoke(this);
    // Read after the listeners have run, so a listener can still switch looping on or off.
    if (isLooping) {
      decoder_->Rewind();
      clock_ = time_ = 0;
      frame_ = -1;
      ended_ = false;
      double pts = 0;
      if (decoder_->Next(true, pixels_, pts)) Show(pts);
    } else {
      playing_ = false;
    }
  }
}

}  // namespace Engine
