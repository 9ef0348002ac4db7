#pragma once
// Plays a video file into a texture and, when given, an interface image (the splash screen).
// Runs on real time; a clip that reaches its end raises loopPointReached and stops, or starts
// over when looping. With skipOnDrop a late player drops frames to keep time; without, it shows
// every frame and falls behind instead.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Multicast.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {

class Image;
namespace detail {
class VideoDecoder;
}

class VideoPlayer : public Component {
 public:
  std::unique_ptr<Component> Clone() const override;
  void VisitFields(FieldVisitor& v) override;
  VideoPlayer();
  VideoPlayer(const VideoPlayer& o);
  ~VideoPlayer() override;

  /// Clip under the assets folder ("video/splash.mp4"); unsafe paths are refused.
  std::string clip;
  /// File to play by filesystem path, used when `clip` is empty.
  std::string url;
  /// Shows the frames when set.
  Ref<Image> targetImage;
  bool isLooping = false;
  bool skipOnDrop = true;
  bool playOnAwake = false;
  float playbackSpeed = 1.f;

  /// Opens the clip (if not yet) and plays from where it is.
  void Play();
  void Pause();
  /// Stops and goes back to the first frame.
  void Stop();
  /// Opens the clip and shows its first frame without playing.
  bool Prepare();

  bool isPlaying() const { return playing_; }
  bool isPrepared() const { return decoder_ != nullptr; }
  /// Seconds of the clip shown now.
  double time() const { return time_; }
  /// Index of the frame shown (-1 before the first).
  long long frame() const { return frame_; }
  /// Frames decoded but not shown because the player was late.
  long long droppedFrames() const { return dropped_; }
  double length() const;
  int width() const;
  int height() const;
  /// The frames land here (made when the clip opens).
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  /// Raised when the clip reaches its end (also when looping).
  Multicast<VideoPlayer*> loopPointReached;

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  [[nodiscard]] bool Open();
  void Show(double pts);
  std::unique_ptr<detail::VideoDecoder> decoder_;
  std::shared_ptr<Texture> texture_;
  std::vector<uint8_t> pixels_;
  bool playing_ = false;
  double clock_ = 0;  // playback time
  double time_ = 0;   // time of the frame shown
  double nextPts_ = -1;
  long long frame_ = -1, dropped_ = 0;
  bool ended_ = false;
};

}  // namespace Engine
