#pragma once
// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary file in
// the same folder, is flushed to disk, then renamed over the old file, so a crash or a full
// disk never leaves half a file: either the old content or the new one is there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SafeFile {
 public:
  /// Writes `bytes` as the whole content of `path`. On failure logs one error naming the
  /// file, removes the temporary file, leaves any old file untouched and returns false.
  [[nodiscard]] static bool WriteAll(const std::string& path, std::string_view bytes);
  [[nodiscard]] static bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);
  /// The whole content of `path`, or none when it cannot be read (no log: a missing
  /// file is an ordinary case for callers).
  [[nodiscard]] static std::optional<std::vector<uint8_t>> ReadAll(const std::string& path);
  [[nodiscard]] static std::optional<std::string> ReadText(const std::string& path);

  /// Where a simulated failure strikes, for tests of the failure path.
  enum class Fault { None, Open, Write, Flush, Rename };
  /// Makes the next writes fail at `fault` until reset with Fault::None.
  static void SimulateFault(Fault fault);
};

}  // namespace Engine
