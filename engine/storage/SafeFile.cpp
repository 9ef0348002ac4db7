/*
 * All writing funnels into WriteQuiet: WriteAll adds the log line and KeepAside uses it to store a
 * copy. ReadText and ReadAll are built on Read and reduce its status to a value or none. The
 * temporary names WriteQuiet makes follow the pattern RemoveStaleTemporaries looks for, so the two
 * must change together. The state shared between calls is the simulated fault, loaded once at the
 * start of each write.
 */
#include "engine/storage/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>

#include "engine/core/Log.h"

namespace Engine {
namespace {
// Atomic, since BackgroundWriter calls WriteQuiet from its own thread while another thread may set
// the fault.
std::atomic<SafeFile::Fault> g_fault{SafeFile::Fault::None};

// "/a/b.sav" gives "/a", "b.sav" gives "." and "/b.sav" gives "/", so the result is never empty
// and can always be passed to open or opendir.
std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Common exit for failed writes. `err` is taken by value, so close and unlink cannot change the
// reported reason; -1 and an empty `tmp` mean there is nothing to close or remove.
bool Fail(const std::string& path, const char* stage, int err, int fd, const std::string& tmp, std::string& outError) {
  if (fd >= 0) ::close(fd);
  if (!tmp.empty()) ::unlink(tmp.c_str());
  outError = fmt::format("Writing {} failed ({}: {}); the old file is kept", path, stage, std::strerror(err));
  return false;
}

// lstat does not follow links, so a dangling symbolic link still counts as a name in use.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}
}  // namespace

void SafeFile::SimulateFault(Fault fault) { g_fault = fault; }

bool SafeFile::WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteAll(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SafeFile::WriteAll(const std::string& path, std::string_view bytes) {
  std::string error;
  if (WriteQuiet(path, bytes, error)) return true;
  Log::Error("{}", error);
  return false;
}

bool SafeFile::WriteQuiet(const std::string& path, std::string_view bytes, std::string& outError) {
  const Fault fault = g_fault.load();
  if (path.empty()) return Fail(path, "open", EINVAL, -1, {}, outError);
  std::string tmp = path + ".tmpXXXXXX";
  if (fault == Fault::Open) return Fail(path, "open", EACCES, -1, {}, outError);
  // Fills in the six X's in place, so `tmp` holds the real name afterwards. The file is created
  // with mode 0600, which the rename would carry over, hence the fchmod.
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(path, "open", errno, -1, {}, outError);
  ::fchmod(fd, 0644);

  // A simulated full disk stops after half of the bytes.
  const size_t limit = fault == Fault::Write ? bytes.size() / 2 : bytes.size();
  size_t done = 0;
  // write may take fewer bytes than asked: if 4 of 10 go out, the next round asks for 6 from
  // offset 4.
  while (done < limit) {
    ssize_t n = ::write(fd, bytes.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(path, "write", errno, fd, tmp, outError);
    }
    done += static_cast<size_t>(n);
  }
  if (fault == Fault::Write) return Fail(path, "write", ENOSPC, fd, tmp, outError);
  if (fault == Fault::Flush) return Fail(path, "flush", EIO, fd, tmp, outError);
  // Must come before the rename, or the new name could reach the disk ahead of its content and a
  // power loss would leave a short file.
  if (::fsync(fd) != 0) return Fail(path, "flush", errno, fd, tmp, outError);
  // Passes -1 because Linux releases the descriptor even when close fails; a second close could
  // hit a file another thread has just opened.
  if (::close(fd) != 0) return Fail(path, "close", errno, -1, tmp, outError);
  // SIGKILL cannot be caught, so no cleanup runs and the temporary file stays behind.
  if (fault == Fault::Crash) ::kill(::getpid(), SIGKILL);
  if (fault == Fault::Rename) return Fail(path, "rename", EXDEV, -1, tmp, outError);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return Fail(path, "rename", errno, -1, tmp, outError);
  // Make the rename itself durable.
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here is not reported, as the new content is already in place under its name.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

FileRead SafeFile::Read(const std::string& path) {
  FileRead out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    out.status = (err == ENOENT || err == ENOTDIR) ? FileRead::Status::Missing : FileRead::Status::Unreadable;
    out.reason = std::strerror(err);
    return out;
  }
  struct stat st;
  // Opening a folder read-only succeeds, so folders have to be turned away here.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    out.status = FileRead::Status::Unreadable;
    out.reason = std::strerror(err);
    return out;
  }
  // The size is only a hint for reserving; the loop reads to the end even if the file has grown.
  if (st.st_size > 0) out.bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[65536];
  while (true) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      // Drops the part already read, so Unreadable never comes with half the content.
      out.bytes.clear();
      out.status = FileRead::Status::Unreadable;
      out.reason = std::strerror(err);
      return out;
    }
    out.bytes.insert(out.bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  out.status = FileRead::Status::Ok;
  return out;
}

std::optional<std::vector<uint8_t>> SafeFile::ReadAll(const std::string& path) {
  FileRead r = Read(path);
  if (!r) return std::nullopt;
  return std::move(r.bytes);
}

std::optional<std::string> SafeFile::ReadText(const std::string& path) {
  auto bytes = ReadAll(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> SafeFile::KeepAside(const std::string& path, std::string_view suffix,
                                               std::string_view bytes, std::string& outError) {
  const std::string first = path + std::string(suffix);
  auto nameOf = [&](int i) { return i == 0 ? first : fmt::format("{}.{}", first, i); };
  // Move older copies up one number, newest first stays at the plain name.
  for (int i = kKeptCopies - 2; i >= 0; --i) {
    // With five copies, i runs from 3 to 0: ".3" replaces ".4", then ".2" becomes ".3", until the
    // plain name becomes ".1". The other direction would overwrite copies not yet moved.
    const std::string from = nameOf(i);
    if (!Exists(from)) continue;
    if (::rename(from.c_str(), nameOf(i + 1).c_str()) != 0) {
      outError = fmt::format("{} cannot be moved to {}: {}", from, nameOf(i + 1), std::strerror(errno));
      return std::nullopt;
    }
  }
  if (Exists(first)) {
    outError = fmt::format("{} is in the way", first);
    return std::nullopt;
  }
  if (!WriteQuiet(first, bytes, outError)) return std::nullopt;
  return first;
}

int SafeFile::RemoveStaleTemporaries(const std::string& path) {
  const std::string prefix = NameOf(path) + ".tmp";
  const std::string folder = FolderOf(path);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name(e->d_name);
    // For "prefs.json" the prefix has 14 characters, so only names of 20 match:
    // "prefs.json.tmpAb12Cd" goes, "prefs.json.tmp" stays.
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    if (::unlink((folder + "/" + std::string(name)).c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace Engine
