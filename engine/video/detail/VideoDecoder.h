#pragma once
// Sequential video decoding to RGBA through FFmpeg (libavformat, libavcodec, libswscale).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::detail {

class VideoDecoder {
 public:
  /// None (with a log line) when the file cannot be opened or has no video stream.
  [[nodiscard]] static std::unique_ptr<VideoDecoder> Open(const std::string& path);
  ~VideoDecoder();

  int width() const { return width_; }
  int height() const { return height_; }
  double frameRate() const { return frameRate_; }
  /// Seconds; 0 when the container does not say.
  double duration() const { return duration_; }

  /// Decodes the next frame. With `convert` its pixels land in `rgba` (rows from the top);
  /// without, the frame is decoded and dropped (cheap skipping). False at the end of the clip.
  bool Next(bool convert, std::vector<uint8_t>& rgba, double& pts);
  /// Back to the first frame.
  bool Rewind();

 private:
  VideoDecoder() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int width_ = 0, height_ = 0;
  double frameRate_ = 25, duration_ = 0;
};

}  // namespace Engine::detail
