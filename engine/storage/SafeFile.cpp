#include "engine/storage/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace Engine {
namespace {
std::atomic<SafeFile::Fault> g_fault{SafeFile::Fault::None};

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool Fail(const std::string& path, const char* stage, int err, int fd, const std::string& tmp) {
  if (fd >= 0) ::close(fd);
  if (!tmp.empty()) ::unlink(tmp.c_str());
  Log::Error("Writing {} failed ({}: {}); the old file is kept", path, stage, std::strerror(err));
  return false;
}
}  // namespace

void SafeFile::SimulateFault(Fault fault) { g_fault = fault; }

bool SafeFile::WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteAll(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SafeFile::WriteAll(const std::string& path, std::string_view bytes) {
  const Fault fault = g_fault.load();
  if (path.empty()) return Fail(path, "open", EINVAL, -1, {});
  std::string tmp = path + ".tmpXXXXXX";
  if (fault == Fault::Open) return Fail(path, "open", EACCES, -1, {});
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return Fail(path, "open", errno, -1, {});
  ::fchmod(fd, 0644);

  // A simulated full disk stops after half of the bytes.
  const size_t limit = fault == Fault::Write ? bytes.size() / 2 : bytes.size();
  size_t done = 0;
  while (done < limit) {
    ssize_t n = ::write(fd, bytes.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(path, "write", errno, fd, tmp);
    }
    done += static_cast<size_t>(n);
  }
  if (fault == Fault::Write) return Fail(path, "write", ENOSPC, fd, tmp);
  if (fault == Fault::Flush) return Fail(path, "flush", EIO, fd, tmp);
  if (::fsync(fd) != 0) return Fail(path, "flush", errno, fd, tmp);
  if (::close(fd) != 0) return Fail(path, "close", errno, -1, tmp);
  if (fault == Fault::Rename) return Fail(path, "rename", EXDEV, -1, tmp);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return Fail(path, "rename", errno, -1, tmp);
  // Make the rename itself durable.
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::optional<std::vector<uint8_t>> SafeFile::ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return out;
}

std::optional<std::string> SafeFile::ReadText(const std::string& path) {
  auto bytes = ReadAll(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace Engine
