/*
 * Passes reads and keep-aside copies through to SafeFile and latches a flag when content is at
 * risk; nothing clears the flag, and callers must ask WritesBlocked themselves before they write.
 */
#include "engine/storage/FileGuard.h"

#include "engine/core/Log.h"

namespace Engine {

FileRead FileGuard::Read(const std::string& path) {
  FileRead read = SafeFile::Read(path);
  if (read.status == FileRead::Status::Unreadable) blocked_ = true;
  return read;
}

std::optional<std::string> FileGuard::KeepAside(const std::string& path, std::string_view suffix,
                                                std::string_view bytes, std::string& outError) {
  auto kept = SafeFile::KeepAside(path, suffix, bytes, outError);
  if (!kept) blocked_ = true;
  return kept;
}

void FileGuard::LogRefusal(std::string_view refusal) {
  if (refusalLogged_) return;
  refusalLogged_ = true;
  Log::Error("{}", refusal);
}

}  // namespace Engine
