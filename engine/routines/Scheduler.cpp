/*
 * Runs coroutines as fibers: a started one is registered, run to its first suspension and then
 * resumed by the frame walks when its wait comes due. Awaiters find the fiber they belong to
 * through a thread-local pointer, which is set only while that fiber's code runs, and store a wait
 * in it. Fibers stay in ascending id order, with a parallel list of wait kinds indexed by each
 * fiber's slot. Ending or stopping a fiber only marks it dead and takes its id out of the map. The
 * coroutine frame and the record live until Collect, so pointers to a fiber hold until then.
 */
#include "engine/routines/Scheduler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/routines/Task.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"

namespace Engine {

namespace {
thread_local Fiber* g_current = nullptr;

// Runs nest: a routine may start another, or its end may resume a waiter. Restoring the previous
// fiber makes the outer routine's next wait land on itself again.
struct CurrentGuard {
  Fiber* prev;
  explicit CurrentGuard(Fiber* f) : prev(g_current) { g_current = f; }
  ~CurrentGuard() { g_current = prev; }
};
}  // namespace

Fiber* detail::CurrentFiber() { return g_current; }

Scheduler::~Scheduler() {
  for (auto& f : fibers_)
    if (f->handle) f->handle.destroy();
}

// Registers without running. The slot must equal the index in both lists before the first Run,
// because SetWait writes kinds_ through it. The returned reference survives growth of fibers_,
// which holds pointers.
Fiber& Scheduler::Add(std::coroutine_handle<> h) {
  auto f = std::make_unique<Fiber>();
  f->id = nextId_++;
  f->handle = h;
  f->scheduler = this;
  f->slot = static_cast<uint32_t>(fibers_.size());
  Fiber& ref = *f;
  byId_[ref.id] = &ref;
  // Fibers that began waiting on this id before it was handed out become its waiters, so its end
  // reaches them too.
  if (!futureWaiters_.empty()) {
    auto it = futureWaiters_.find(ref.id);
    if (it != futureWaiters_.end()) {
      ref.waiters = std::move(it->second);
      futureWaiters_.erase(it);
    }
  }
  fibers_.push_back(std::move(f));
  kinds_.push_back(ref.wait.kind);
  return ref;
}

void Scheduler::IndexHost(Fiber& f) {
  // Ids only grow, so appending keeps each list in fiber order.
  byHost_.Append(f.host.Packed(), f);
  byHostObject_.Append(f.hostObject.Packed(), f);
}

void Scheduler::HostChains::Append(uint64_t key, Fiber& f) {
  Slot* s = table_.Find(key);
  if (!s) {
    Slot& added = table_.Insert(key);
    added.first = added.last = &f;
    f.*links_ = FiberLinks{};
    return;
  }
  f.*links_ = FiberLinks{s->last, nullptr};
  (s->last->*links_).next = &f;
  s->last = &f;
}

// A fiber with neighbours on both sides is unlinked without a table lookup. One at either end
// needs the slot, since first or last changes: removing 3 from 3, 5, 8 makes 5 the first.
void Scheduler::HostChains::Remove(uint64_t key, Fiber& f) {
  FiberLinks& l = f.*links_;
  if (l.prev && l.next) {
    (l.prev->*links_).next = l.next;
    (l.next->*links_).prev = l.prev;
    l = FiberLinks{};
    return;
  }
  Slot* s = table_.Find(key);
  if (!s) return;
  if (l.prev)
    (l.prev->*links_).next = l.next;
  else if (s->first == &f)
    s->first = l.next;
  else
    return;  // not in this chain
  if (l.next)
    (l.next->*links_).prev = l.prev;
  else
    s->last = l.prev;
  l = FiberLinks{};
  // An empty first marks a slot as unused, so the key goes away with its last fiber.
  if (!s->first) table_.Erase(*s);
}

Fiber* Scheduler::HostChains::First(uint64_t key) const {
  const Slot* s = table_.Find(key);
  return s ? s->first : nullptr;
}

// Host fields and chains are set before the first step, so children started in that step inherit
// the host and a stop by host finds the routine. A routine that ends in its first step gives back
// an empty handle.
RoutineHandle Scheduler::Start(Routine routine, ObjectId host, ObjectId hostObject, bool hosted) {
  auto h = routine.Release();
  if (!h) return {};
  Fiber& f = Add(h);
  f.host = host;
  f.hostObject = hostObject;
  f.hosted = hosted;
  if (hosted) IndexHost(f);
  uint64_t id = f.id;
  Run(f);
  return {IsRunning(id) ? id : 0};
}

// The pointer is returned even if the task ended in its first step, when it refers to a dead
// fiber. Tasks join no host chain, so stops by host do not reach them.
Fiber* Scheduler::StartTask(std::coroutine_handle<> h) {
  Fiber& f = Add(h);
  f.isTask = true;
  Run(f);
  return &f;
}

Fiber* Scheduler::StartChild(std::coroutine_handle<Routine::promise_type> child) {
  Fiber* parent = g_current;
  Fiber& f = Add(child);
  if (parent) {
    f.host = parent->host;
    f.hostObject = parent->hostObject;
    f.hosted = parent->hosted;
    if (f.hosted) IndexHost(f);
  }
  Run(f);
  return f.dead ? nullptr : &f;
}

void Scheduler::Run(Fiber& f) {
  if (f.dead || f.running) return;
  {
    CurrentGuard guard(&f);
    f.running = true;
    // The old wait is cleared first, so the kind read by the walks is None unless the code sets a
    // new wait before it suspends.
    SetWait(f, Wait{});
    f.handle.resume();
    f.running = false;
  }
  // A fiber stopped while running is already dead here, so Finish returns at once and its waiters
  // are left to the next ResumeFrame.
  if (f.handle.done()) Finish(f, true);
}

// The id leaves the map before any waiter runs, so resumed code already sees this fiber as not
// running.
void Scheduler::Finish(Fiber& f, bool completed) {
  if (f.dead) return;
  f.dead = true;
  byId_.erase(f.id);
  if (!completed) {
    // Stopped routines' waiters notice at the next frame.
    std::vector<uint64_t>().swap(f.waiters);
    return;
  }
  // Those waiting on it resume now, in fiber order, each as it is reached: one that starts
  // waiting on it meanwhile and comes later in that order counts too. Fibers are kept in id
  // order, so this is the order of a walk over all of them.
  uint64_t id = f.id;
  // A stack, because a waiter resumed below may itself end and announce its own end inside this
  // loop.
  finishing_.push_back(&f);
  for (uint64_t after = 0;;) {
    // Searched afresh each round, since running a waiter can insert into the list and invalidate
    // iterators. With waiters 5 and 9, if 7 starts waiting while 5 runs, it is reached next; if 3
    // does, it is passed over and ResumeFrame picks it up.
    auto next = std::upper_bound(f.waiters.begin(), f.waiters.end(), after);
    if (next == f.waiters.end()) break;
    after = *next;
    Fiber* g = Find(after);  // dead ones are not in the map
    if (g && !g->running && g->wait.kind == WaitKind::Fiber && g->wait.fiber == id) Run(*g);
  }
  finishing_.pop_back();
  std::vector<uint64_t>().swap(f.waiters);
}

// The wait is stored even when no list is found below. In that case the target has already ended,
// and ResumeFrame resumes the waiter because the id is not running.
void Scheduler::WaitOn(Fiber& waiter, uint64_t target, Fiber* targetFiber) {
  Wait w{WaitKind::Fiber};
  w.fiber = target;
  w.frame = world_.time().frameCount;
  SetWait(waiter, std::move(w));
  // Note the waiter where the end of `target` will be announced; an id that ended before
  // (not being announced now) never is.
  std::vector<uint64_t>* list = nullptr;
  if (Fiber* t = targetFiber ? targetFiber : Find(target)) {
    list = &t->waiters;
  } else if (target >= nextId_) {
    list = &futureWaiters_[target];
  } else {
    for (Fiber* t : finishing_)
      if (t->id == target) list = &t->waiters;
  }
  if (!list) return;
  // Keeps the list ascending and free of duplicates, as the search in Finish expects: 7 added to 4
  // and 9 gives 4, 7, 9, and adding 7 again changes nothing.
  auto at = std::lower_bound(list->begin(), list->end(), waiter.id);
  if (at == list->end() || *at != waiter.id) list->insert(at, waiter.id);
}

void Scheduler::StopFiber(Fiber& f) {
  if (f.dead) return;
  // A frame on the stack cannot be destroyed, so it is only marked. Run and the walks skip dead
  // fibers, and Collect frees it once it is no longer running.
  if (f.running) {
    // Stopping itself (or a parent on the stack): it ends at its next wait.
    f.dead = true;
    byId_.erase(f.id);
    return;
  }
  Finish(f, false);
}

// Ids that ended, were never handed out or are 0 are not in the map, so stopping them does
// nothing.
void Scheduler::Stop(RoutineHandle h) {
  auto it = byId_.find(h.id);
  if (it != byId_.end()) StopFiber(*it->second);
}

void Scheduler::StopAll(const HostChains& chains, uint64_t key) {
  // Stopping runs no routine code, so the list does not change meanwhile.
  for (Fiber* f = chains.First(key); f; f = chains.Next(*f)) StopFiber(*f);
}

void Scheduler::StopHost(ObjectId host) { StopAll(byHost_, host.Packed()); }

void Scheduler::StopHostObject(ObjectId object) { StopAll(byHostObject_, object.Packed()); }

void Scheduler::ResumeFrame() {
  const auto& t = world_.time();
  // The count is fixed up front, so fibers started during the walk are not visited by it. Elements
  // are fetched by index each time because such a start can reallocate both lists.
  size_t n = fibers_.size();
  for (size_t i = 0; i < n; ++i) {
    const WaitKind kind = kinds_[i];
    if (kind == WaitKind::None || kind == WaitKind::FixedStep || kind == WaitKind::EndOfFrame) continue;
    Fiber& f = *fibers_[i];
    if (f.dead || f.running) continue;
    const Wait& w = f.wait;
    // Time and condition waits hold for at least one frame: a zero-second wait set in frame 10
    // resumes in frame 11 at the earliest.
    bool later = t.frameCount > w.frame;
    bool go = false;
    switch (w.kind) {
      case WaitKind::NextFrame: go = later; break;
      case WaitKind::ScaledTime: go = later && t.time >= w.until; break;
      case WaitKind::RealTime: go = later && t.realtimeSinceStartup >= w.until; break;
      case WaitKind::Condition: go = later && (!w.condition || w.condition()); break;
      // Catches waits whose target was stopped or had ended beforehand; a normal end resumes its
      // waiters from Finish.
      case WaitKind::Fiber: go = !IsRunning(w.fiber); break;
      default: break;
    }
    if (go) Run(f);
  }
}

void Scheduler::ResumeFixed() {
  const auto& t = world_.time();
  size_t n = fibers_.size();
  for (size_t i = 0; i < n; ++i) {
    if (kinds_[i] != WaitKind::FixedStep) continue;
    Fiber& f = *fibers_[i];
    if (!f.dead && !f.running && t.fixedStepCount >= f.wait.fixedTarget) Run(f);
  }
}

void Scheduler::ResumeEndOfFrame() {
  const auto& t = world_.time();
  size_t n = fibers_.size();
  for (size_t i = 0; i < n; ++i) {
    if (kinds_[i] != WaitKind::EndOfFrame) continue;
    Fiber& f = *fibers_[i];
    // Unlike the frame walk, this accepts the frame the wait was set in, so the fiber resumes at
    // the end of that same frame.
    if (!f.dead && !f.running && t.frameCount >= f.wait.frame) Run(f);
  }
}

void Scheduler::Collect() {
  // Kept fibers move up over the collected ones in order, their kinds with them.
  size_t kept = 0;
  for (size_t i = 0; i < fibers_.size(); ++i) {
    Fiber& f = *fibers_[i];
    // A dead fiber still on the stack is kept for a later Collect.
    if (f.dead && !f.running) {
      if (f.handle) f.handle.destroy();
      if (f.hosted) {
        // Unlinked before the record is freed, because its neighbours in both chains still point
        // to it.
        byHost_.Remove(f.host.Packed(), f);
        byHostObject_.Remove(f.hostObject.Packed(), f);
      }
      continue;
    }
    // With A, dead B and C, C moves to index 1 and its slot becomes 1. That assignment frees B;
    // dead fibers at the tail are freed by the resize.
    if (kept != i) {
      // Only a fiber that moves is written: the others' lines stay untouched.
      fibers_[kept] = std::move(fibers_[i]);
      kinds_[kept] = kinds_[i];
      fibers_[kept]->slot = static_cast<uint32_t>(kept);
    }
    ++kept;
  }
  fibers_.resize(kept);
  kinds_.resize(kept);
}

// ---- waits -------------------------------------------------------------------------------

void detail::SetWait(Wait w) {
  Fiber* f = g_current;
  if (!f) {
    Log::Error("A routine wait was used outside a running routine");
    return;
  }
  w.frame = f->scheduler->world().time().frameCount;
  f->scheduler->SetWait(*f, std::move(w));
}

namespace {
const TimeState& NowState() { return g_current->scheduler->world().time(); }
// Inside a fixed step the wait counts from the fixed clock, though ResumeFrame compares it with
// the frame time: 0.5 seconds set at fixed time 2.0 is due once time reaches 2.5.
double ScaledNow() {
  auto& t = NowState();
  return t.inFixedStep ? t.fixedTime : t.time;
}
}  // namespace

void NextFrame::await_suspend(std::coroutine_handle<>) const { detail::SetWait({WaitKind::NextFrame}); }
void WaitForSeconds::await_suspend(std::coroutine_handle<>) const {
  // The clock is read through the current fiber, so without one the empty wait goes to SetWait
  // just to be logged.
  if (!g_current) return detail::SetWait({});
  Wait w{WaitKind::ScaledTime};
  w.until = ScaledNow() + seconds;
  detail::SetWait(std::move(w));
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<>) const {
  if (!g_current) return detail::SetWait({});
  Wait w{WaitKind::RealTime};
  w.until = NowState().realtimeSinceStartup + seconds;
  detail::SetWait(std::move(w));
}
void Delay::await_suspend(std::coroutine_handle<>) const {
  if (!g_current) return detail::SetWait({});
  Wait w{WaitKind::RealTime};
  // Delay shares the real-time wait, which is in seconds: 250 ms becomes 0.25.
  w.until = NowState().realtimeSinceStartup + milliseconds / 1000.0;
  detail::SetWait(std::move(w));
}
void WaitForFixedUpdate::await_suspend(std::coroutine_handle<>) const {
  if (!g_current) return detail::SetWait({});
  auto& t = NowState();
  Wait w{WaitKind::FixedStep};
  // Set during a fixed step: the end of this step; otherwise the end of the next one.
  w.fixedTarget = t.inFixedStep ? t.fixedStepCount : t.fixedStepCount + 1;
  detail::SetWait(std::move(w));
}
void WaitForEndOfFrame::await_suspend(std::coroutine_handle<>) const { detail::SetWait({WaitKind::EndOfFrame}); }
void WaitUntil::await_suspend(std::coroutine_handle<>) const {
  Wait w{WaitKind::Condition};
  w.condition = condition;
  detail::SetWait(std::move(w));
}
void WaitWhile::await_suspend(std::coroutine_handle<>) const {
  Wait w{WaitKind::Condition};
  auto c = condition;
  w.condition = [c] { return !c(); };
  detail::SetWait(std::move(w));
}
void WaitForRoutine::await_suspend(std::coroutine_handle<>) const {
  Fiber* f = g_current;
  if (!f) return detail::SetWait({WaitKind::Fiber});  // logs it
  f->scheduler->WaitOn(*f, handle.id);
}

// ---- routines and tasks --------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
  // Rethrows to learn the type. Returning normally lets the coroutine reach its final suspension,
  // so waiters resume as after a normal end and the error does not travel to them.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Routine ended by an error: {}", e.what());
  } catch (...) {
    Log::Error("Routine ended by an unknown error");
  }
}

// The child runs its first step while the parent is still marked running, and the parent's wait is
// set only if the child is still alive afterwards. Returning false continues the parent without
// suspending it.
bool Routine::Awaiter::await_suspend(std::coroutine_handle<>) {
  Fiber* parent = g_current;
  if (!parent) {
    Log::Error("A routine was awaited outside a running routine");
    // The scheduler has not taken the frame yet, so it must be destroyed here.
    child.destroy();
    return false;
  }
  Fiber* f = parent->scheduler->StartChild(child);
  child = {};
  if (!f) return false;  // ended in its first step: carry on at once
  parent->scheduler->WaitOn(*parent, f->id, f);
  return true;
}

bool RoutineHandle::IsRunning() const {
  auto* w = World::Current();
  return w && id != 0 && w->scheduler().IsRunning(id);
}

void detail::StartTaskFiber(std::coroutine_handle<> h, TaskStateBase* state, Fiber*& fiberOut) {
  auto* w = World::Current();
  if (!w) {
    Log::Error("A task was started with no world");
    // Marked done so that awaiting this task does not suspend. No exception is stored, so the
    // await yields a default value instead of throwing.
    state->done = state->faulted = true;
    state->error = "no world";
    fiberOut = nullptr;
    // The frame stays suspended at its start; nothing can resume it.
    return;
  }
  // Ids are known before the first step so awaiting code can find the task.
  state->fiber = 0;
  Fiber* f = nullptr;
  {
    // Register without running, record the id, then run.
    auto& s = w->scheduler();
    f = s.StartTask(h);
  }
  fiberOut = f;
  // The first step has already run by now. A task that finished in it keeps id 0, so its handle is
  // empty.
  if (!state->done) state->fiber = f->id;
}

// Keeps the exception for awaiting code and its text for Error(). The done flag is set later, at
// the final suspension.
void detail::TaskFailed(TaskStateBase& state, std::exception_ptr e) {
  state.faulted = true;
  state.exception = e;
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    state.error = ex.what();
  } catch (...) {
    state.error = "unknown error";
  }
  Log::Error("Task ended by an error: {}", state.error);
}

bool detail::AwaitFiber(uint64_t fiber) {
  Fiber* f = g_current;
  if (!f) {
    Log::Error("A task was awaited outside a running routine or task");
    return false;
  }
  Fiber* target = fiber == 0 ? nullptr : f->scheduler->Find(fiber);
  // An id of 0 or a task no longer alive gives false, and the awaiting code carries on at once.
  if (!target) return false;
  f->scheduler->WaitOn(*f, fiber, target);
  return true;
}

}  // namespace Engine
