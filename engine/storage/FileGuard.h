#pragma once
// Keeps a file that a store reads at start and writes over later from being lost: once the
// file was there but could not be read, or held damaged content that could not be kept aside,
// no write goes over it for the guard's life, so what is in it can still be recovered.
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/SafeFile.h"

namespace Engine {

class FileGuard {
 public:
  /// Reads the whole of `path` (SafeFile::Read). A file that exists but cannot be read
  /// blocks writes.
  [[nodiscard]] FileRead Read(const std::string& path);
  /// Keeps content that could not be used beside `path` (SafeFile::KeepAside). When that
  /// fails, writes are blocked and `outError` says why.
  [[nodiscard]] std::optional<std::string> KeepAside(const std::string& path, std::string_view suffix,
                                                     std::string_view bytes, std::string& outError);
  /// Whether the file must not be written over.
  bool WritesBlocked() const { return blocked_; }
  /// Logs `refusal` as an error for the first write refused; later refusals are quiet.
  void LogRefusal(std::string_view refusal);

 private:
  bool blocked_ = false;
  bool refusalLogged_ = false;
};

}  // namespace Engine
