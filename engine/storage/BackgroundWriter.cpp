#include "engine/storage/BackgroundWriter.h"

#include "engine/storage/SafeFile.h"

namespace Engine {

BackgroundWriter::~BackgroundWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::Write(std::string path, std::string bytes) {
  {
    std::lock_guard lock(mutex_);
    // Only the newest content of a file matters; the one being written is left to finish.
    bool replaced = false;
    for (auto& job : queue_)
      if (job.path == path) {
        job.bytes = std::move(bytes);
        replaced = true;
        break;
      }
    if (!replaced) queue_.push_back({std::move(path), std::move(bytes)});
    // Started on first use, so stores that never write cost no thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void BackgroundWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !running_; });
}

std::vector<BackgroundWriter::Result> BackgroundWriter::TakeResults() {
  std::lock_guard lock(mutex_);
  std::vector<Result> out;
  out.swap(results_);
  return out;
}

bool BackgroundWriter::Busy() const {
  std::lock_guard lock(mutex_);
  return running_ || !queue_.empty();
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping with nothing left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    lock.unlock();
    Result r{job.path, false, {}};
    r.ok = SafeFile::WriteQuiet(job.path, job.bytes, r.error);
    lock.lock();
    running_ = false;
    results_.push_back(std::move(r));
    // Nobody collecting results must not grow memory without end.
    if (results_.size() > 64) results_.erase(results_.begin());
    if (queue_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace Engine
