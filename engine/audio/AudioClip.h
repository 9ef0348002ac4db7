#pragma once
// A sound: decoded to 16-bit stereo PCM at load, or (Streaming) kept encoded and decoded while it
// plays, for long music. WAV and OGG Vorbis files.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

enum class AudioClipLoadType { DecompressOnLoad, Streaming };

class AudioClip {
 public:
  /// Reads a .wav or .ogg file. Logs and gives none when it is missing or cannot be decoded.
  [[nodiscard]] static std::shared_ptr<AudioClip> Load(const std::string& path, AudioClipLoadType type = AudioClipLoadType::DecompressOnLoad);
  /// A clip from interleaved stereo samples at `frequency` (generated sounds, tests).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> stereo, int frequency);

  const std::string& name() const { return name_; }
  /// Seconds.
  float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0.f; }
  /// Sample frames (one per channel pair).
  int64_t samples() const { return frames_; }
  int frequency() const { return frequency_; }
  int channels() const { return 2; }
  AudioClipLoadType loadType() const { return loadType_; }

  /// Decoded stereo samples (empty for streaming clips).
  const std::vector<int16_t>& pcm() const { return pcm_; }
  /// The encoded file of a streaming clip.
  const std::vector<unsigned char>& encoded() const { return encoded_; }

 private:
  std::string name_;
  int64_t frames_ = 0;
  int frequency_ = 44100;
  AudioClipLoadType loadType_ = AudioClipLoadType::DecompressOnLoad;
  std::vector<int16_t> pcm_;
  std::vector<unsigned char> encoded_;
};

}  // namespace Engine
