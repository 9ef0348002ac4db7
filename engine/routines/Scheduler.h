#pragma once
// Runs routines and tasks at the resume points of the frame. Frames of finished routines are
// freed in Collect, at the end of the frame, never while one of them is on the stack.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/OpenTable.h"
#include "engine/routines/Fiber.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"

namespace Engine {

class World;

class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;

  /// Starts a routine and runs its first step now. `hostObject` deactivating stops it.
  RoutineHandle Start(Routine routine, ObjectId host, ObjectId hostObject, bool hosted);
  /// Registers a task's frame and runs its first step now.
  Fiber* StartTask(std::coroutine_handle<> h);
  /// Starts `child` on the same host as the running fiber; returns its fiber (null if it already ended).
  Fiber* StartChild(std::coroutine_handle<Routine::promise_type> child);

  void Stop(RoutineHandle h);
  void StopHost(ObjectId host);
  void StopHostObject(ObjectId object);
  bool IsRunning(uint64_t id) const { return byId_.count(id) != 0; }
  size_t RunningCount() const { return byId_.size(); }

  void ResumeFrame();
  void ResumeFixed();
  void ResumeEndOfFrame();
  void Collect();

  World& world() const { return world_; }

  /// Sets the running fiber `waiter` to wait for fiber `target` to end.
  void WaitOn(Fiber& waiter, uint64_t target, Fiber* targetFiber = nullptr);
  /// Sets a fiber's wait; the frame's walks read its kind from a list of their own.
  void SetWait(Fiber& f, Wait w) {
    f.wait = std::move(w);
    kinds_[f.slot] = f.wait.kind;
  }
  /// The live fiber with this id, or null.
  Fiber* Find(uint64_t id) const {
    auto it = byId_.find(id);
    return it != byId_.end() ? it->second : nullptr;
  }

 private:
  Fiber& Add(std::coroutine_handle<> h);
  void Run(Fiber& f);
  void Finish(Fiber& f, bool completed);
  void StopFiber(Fiber& f);

  World& world_;
  std::vector<std::unique_ptr<Fiber>> fibers_;
  // The wait kind of each fiber of fibers_, in its order: the walks look at a fiber only when
  // its kind is one they resume.
  std::vector<WaitKind> kinds_;
  std::unordered_map<uint64_t, Fiber*> byId_;
  uint64_t nextId_ = 1;
  // Hosted fibers by host and by host object, ascending ids, until they are collected; the
  // stops look only at these. Each key's fibers are chained through the fibers themselves, so
  // starting and collecting a routine allocates nothing and searches no list.
  class HostChains {
   public:
    explicit HostChains(FiberLinks Fiber::*links) : links_(links) {}
    void Append(uint64_t key, Fiber& f);
    void Remove(uint64_t key, Fiber& f);
    Fiber* First(uint64_t key) const;
    Fiber* Next(const Fiber& f) const { return (f.*links_).next; }

   private:
    // A slot is free while its chain is empty.
    struct Slot {
      uint64_t key = 0;
      Fiber* first = nullptr;
      Fiber* last = nullptr;
      bool Used() const { return first != nullptr; }
    };
    struct Hash {
      uint64_t operator()(uint64_t key) const { return key * 0x9E3779B97F4A7C15ull; }
    };
    FiberLinks Fiber::*links_;
    OpenTable<Slot, Hash> table_;
  };
  HostChains byHost_{&Fiber::hostLinks};
  HostChains byHostObject_{&Fiber::objectLinks};
  void IndexHost(Fiber& f);
  void StopAll(const HostChains& chains, uint64_t key);
  // Fibers whose end is being announced now (a wait set on one of them still counts), and
  // waits set on ids not handed out yet.
  std::vector<Fiber*> finishing_;
  std::unordered_map<uint64_t, std::vector<uint64_t>> futureWaiters_;
};

}  // namespace Engine
