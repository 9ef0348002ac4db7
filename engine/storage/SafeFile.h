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

/// What a whole-file read found.
struct FileRead {
  enum class Status : uint8_t { Ok, Missing, Unreadable };
  Status status = Status::Missing;
  std::vector<uint8_t> bytes;  // the content when Ok
  std::string reason;          // why it is missing or unreadable ("Permission denied", ...)
  explicit operator bool() const { return status == Status::Ok; }
};

class SafeFile {
 public:
  /// Writes `bytes` as the whole content of `path`. On failure logs one error naming the
  /// file, removes the temporary file, leaves any old file untouched and returns false.
  [[nodiscard]] static bool WriteAll(const std::string& path, std::string_view bytes);
  [[nodiscard]] static bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);
  /// The same without logging (safe off the main thread): on failure `outError` holds the
  /// line WriteAll would log.
  [[nodiscard]] static bool WriteQuiet(const std::string& path, std::string_view bytes, std::string& outError);

  /// Reads the whole of `path`. Never throws: a missing file (or folder) is Missing; one
  /// that exists but cannot be read (permissions, a folder, an I/O error) is Unreadable.
  [[nodiscard]] static FileRead Read(const std::string& path);
  /// The whole content of `path`, or none when it cannot be read (no log: a missing
  /// file is an ordinary case for callers).
  [[nodiscard]] static std::optional<std::vector<uint8_t>> ReadAll(const std::string& path);
  [[nodiscard]] static std::optional<std::string> ReadText(const std::string& path);

  /// Copies `bytes` beside `path` as `path + suffix`. An older copy there moves to
  /// `path + suffix + ".1"`, that one to ".2" and so on; at most kKeptCopies are kept, the
  /// oldest beyond that is dropped. Returns the name written, or none (nothing replaced
  /// that could not be moved first) with `outError` set.
  static constexpr int kKeptCopies = 5;
  [[nodiscard]] static std::optional<std::string> KeepAside(const std::string& path, std::string_view suffix,
                                                            std::string_view bytes, std::string& outError);
  /// Removes temporary files that interrupted writes of `path` left in its folder
  /// (`path` + ".tmp" + six characters). Returns how many went.
  static int RemoveStaleTemporaries(const std::string& path);

  /// Where a simulated failure strikes, for tests of the failure path. Crash kills the
  /// process after the temporary file is written, before the rename.
  enum class Fault { None, Open, Write, Flush, Rename, Crash };
  /// Makes the next writes fail at `fault` until reset with Fault::None.
  static void SimulateFault(Fault fault);
};

}  // namespace Engine
