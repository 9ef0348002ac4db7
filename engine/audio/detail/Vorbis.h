#pragma once
// Ogg Vorbis through stb_vorbis, kept to one file.
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::detail {

struct VorbisInfo {
  int frequency = 0;
  int channels = 0;
  int64_t frames = 0;
};

bool ProbeVorbis(const std::vector<unsigned char>& bytes, VorbisInfo& out);
/// Whole file to interleaved stereo 16-bit.
[[nodiscard]] bool DecodeVorbis(const std::vector<unsigned char>& bytes, std::vector<int16_t>& stereo);

/// Decodes a file piece by piece for streaming playback; frames are stereo.
class VorbisStream {
 public:
  explicit VorbisStream(const std::vector<unsigned char>& bytes);
  ~VorbisStream();
  bool ok() const { return handle_ != nullptr; }
  /// Left and right of frame `index` (0 past the end).
  void Frame(int64_t index, float& l, float& r);

 private:
  void Fill(int64_t from);
  void* handle_ = nullptr;
  int channels_ = 2;
  std::vector<int16_t> buf_;
  int64_t bufStart_ = 0;
  int64_t bufFrames_ = 0;
};

}  // namespace Engine::detail
