#pragma once
// Crash-safe whole-file writes (SafeFile) done on a thread of their own, so the frame that
// saves never waits for the disk. Writes happen in the order they were queued, one at a
// time; a queued write not yet started is replaced by a newer one for the same file.
// Results come back to the caller's thread (the log is not used off the main thread).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

class BackgroundWriter {
 public:
  struct Result {
    std::string path;
    bool ok = false;
    std::string error;  // the line SafeFile::WriteAll would log, when !ok
  };

  BackgroundWriter() = default;
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  /// Finishes every queued write, then stops the thread: nothing queued is dropped.
  ~BackgroundWriter();

  /// Queues `bytes` as the whole new content of `path`. Returns at once.
  void Write(std::string path, std::string bytes);
  /// Blocks until every write queued so far is on disk (or failed).
  void Flush();
  /// Results of the writes finished since the last call, oldest first.
  std::vector<Result> TakeResults();
  /// Whether a write is queued or running.
  bool Busy() const;

 private:
  void Run();

  struct Job {
    std::string path;
    std::string bytes;
  };
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  std::vector<Result> results_;
  bool running_ = false;  // a job is being written
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace Engine
