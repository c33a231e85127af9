#include "worker/hprocess.h"

#include <windows.h>
#include <process.h>

#include <atomic>

#include "base/error.h"
#include "platform/unique_handle.h"
#include "worker/main_thread.h"

namespace tallix {
namespace detail {

// What the component shares with all its workers. It outlives the component while a
// thread still holds it, so a thread never touches a destroyed component.
struct ProcessShared {
  std::atomic<THProcess*> self{nullptr};  // read on the main thread only; nullptr once destroyed
  std::atomic<bool> cycled{false};
  std::atomic<int32_t> interval{0};
};

// One worker thread and its fate; held by the component while current and by the thread.
struct WorkerState : std::enable_shared_from_this<WorkerState> {
  std::shared_ptr<ProcessShared> shared;
  THProcess* tag = nullptr;  // handed to the events; never dereferenced by the loop
  TExecProc onStart;
  TExecProc onExecute;

  std::mutex write;  // Guarded writes and the abandon
  std::atomic<bool> running{true};
  std::atomic<bool> terminate{false};
  std::atomic<bool> abandoned{false};
  std::atomic<bool> loopEnded{false};
  platform::KernelHandle stop;  // set by Terminate and the abandon: wakes Delay
  platform::KernelHandle gone;  // set by the abandon only: wakes a waiting SyncCall
  platform::KernelHandle thread;
  std::mutex suspendLock;
  int suspendCount = 1;  // created suspended

  bool IsTerminated() const { return !running || terminate || abandoned; }

  static unsigned __stdcall Entry(void* arg);
  static void Execute(WorkerState& w);
  void WaitFor(int32_t ms) const;
  void ResumeOnce();
  void Abandon();
};

}  // namespace detail

using detail::ProcessShared;
using detail::WorkerState;

namespace {

thread_local WorkerState* tlsWorker = nullptr;  // the worker running on this thread
thread_local int tlsGuardDepth = 0;

// Delay's wait: `ms` from now, ending early once `terminated` holds; `stop` (may be
// null) is signalled whenever `terminated` may have turned true.
template <class Terminated>
void DelayWait(int32_t ms, HANDLE stop, Terminated terminated) {
  if (ms < 0) return;
  const ULONGLONG start = GetTickCount64();
  Sleep(1);
  for (;;) {
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (elapsed >= static_cast<ULONGLONG>(ms) || terminated()) return;
    const DWORD rest = static_cast<DWORD>(ms - elapsed);
    if (stop)
      WaitForSingleObject(stop, rest);
    else
      Sleep(rest);
  }
}

}  // namespace

int SystemThreadPriority(TThreadPriority priority) {
  switch (priority) {
    case TThreadPriority::tpIdle:
      return THREAD_PRIORITY_IDLE;
    case TThreadPriority::tpLowest:
      return THREAD_PRIORITY_LOWEST;
    case TThreadPriority::tpLower:
      return THREAD_PRIORITY_BELOW_NORMAL;
    case TThreadPriority::tpNormal:
      return THREAD_PRIORITY_NORMAL;
    case TThreadPriority::tpHigher:
      return THREAD_PRIORITY_ABOVE_NORMAL;
    case TThreadPriority::tpHighest:
      return THREAD_PRIORITY_HIGHEST;
    case TThreadPriority::tpTimeCritical:
      return THREAD_PRIORITY_TIME_CRITICAL;
  }
  return THREAD_PRIORITY_NORMAL;
}

// --- the worker thread ---

unsigned __stdcall WorkerState::Entry(void* arg) {
  std::shared_ptr<WorkerState> w;
  {
    std::unique_ptr<std::shared_ptr<WorkerState>> boxed(
        static_cast<std::shared_ptr<WorkerState>*>(arg));
    w = std::move(*boxed);
  }
  tlsWorker = w.get();
  try {
    Execute(*w);
  } catch (...) {
    // Execute reports what the body throws; nothing may leave the thread.
  }
  w->running = false;
  w->loopEnded = true;
  if (!w->abandoned) {
    MainThread::Post([w] {
      if (w->abandoned) return;
      if (THProcess* self = w->shared->self.load()) self->ThreadTerminated(w);
    });
  }
  tlsWorker = nullptr;
  return 0;
}

void WorkerState::Execute(WorkerState& w) {
  if (!w.onExecute) return;
  for (;;) {
    if (w.abandoned) return;
    w.running = true;
    if (w.terminate) return;
    try {
      if (w.onStart) w.onStart(w.tag);
      w.onExecute(w.tag);
    } catch (...) {
      w.running = false;
      const std::exception_ptr error = std::current_exception();
      const std::shared_ptr<ProcessShared> shared = w.shared;
      try {
        THProcess::SyncCall([error, shared] {
          if (THProcess* self = shared->self.load()) self->ReportException(error);
        });
      } catch (...) {
        // No main thread to report to, or the report itself failed: the loop goes on.
      }
    }
    w.WaitFor(w.shared->interval.load());
    if (w.terminate || w.abandoned || !w.shared->cycled.load()) return;
  }
}

void WorkerState::WaitFor(int32_t ms) const {
  DelayWait(ms, stop.get(), [this] { return IsTerminated(); });
}

void WorkerState::ResumeOnce() {
  std::lock_guard lock(suspendLock);
  if (suspendCount > 0) {
    --suspendCount;
    ResumeThread(thread.get());
  }
}

void WorkerState::Abandon() {
  // Marked first, so no new write starts (the lock is not fair: a worker writing in a
  // loop could keep it); then taking the lock waits out the write under way, if any.
  // A paused worker is resumed before the lock is taken: it may have been paused inside
  // its own write, and would then hold the lock for ever.
  abandoned = true;
  running = false;
  terminate = true;
  {
    std::lock_guard lock(suspendLock);
    while (suspendCount > 0) {
      --suspendCount;
      ResumeThread(thread.get());
    }
  }
  if (tlsWorker != this) {  // a worker abandoning itself may be inside its own write
    std::lock_guard lock(write);
  }
  SetEvent(gone.get());
  SetEvent(stop.get());
}

// --- the component ---

THProcess::THProcess() : shared_(std::make_shared<ProcessShared>()) {
  shared_->self = this;
  MainThread::Init();
}

THProcess::~THProcess() {
  shared_->self = nullptr;
  if (worker_) worker_->Abandon();
}

std::string THProcess::TraceName() const { return traceName_.empty() ? Name : traceName_; }

bool THProcess::Cycled() const { return shared_->cycled.load(); }
void THProcess::SetCycled(bool cycled) { shared_->cycled = cycled; }
int32_t THProcess::Interval() const { return shared_->interval.load(); }
void THProcess::SetInterval(int32_t ms) { shared_->interval = ms; }

const WorkerState* THProcess::ViewedWorker() const {
  if (tlsWorker && tlsWorker->tag == this) return tlsWorker;
  return worker_.get();
}

bool THProcess::Running() const {
  const WorkerState* w = ViewedWorker();
  return w && w->running && !w->abandoned;
}

bool THProcess::Terminated() const {
  const WorkerState* w = ViewedWorker();
  return !w || w->IsTerminated();
}

bool THProcess::Suspended() const {
  if (!worker_) return false;
  std::lock_guard lock(worker_->suspendLock);
  return worker_->suspendCount > 0;
}

void THProcess::SetSuspended(bool suspended) {
  if (!worker_) return;
  if (!suspended) {
    worker_->ResumeOnce();
    return;
  }
  {
    std::lock_guard lock(worker_->suspendLock);
    ++worker_->suspendCount;
  }
  // Outside the lock: a worker may pause itself.
  SuspendThread(worker_->thread.get());
}

void THProcess::CreateWorker() {
  auto w = std::make_shared<WorkerState>();
  w->shared = shared_;
  w->tag = this;
  w->onStart = OnStart;
  w->onExecute = OnExecute;
  w->stop = platform::MakeManualEvent();
  w->gone = platform::MakeManualEvent();
  if (!w->stop || !w->gone) throw Exception("Cannot create the worker's events");
  auto boxed = std::make_unique<std::shared_ptr<WorkerState>>(w);
  unsigned id = 0;
  HANDLE h = reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, &WorkerState::Entry, boxed.get(), CREATE_SUSPENDED, &id));
  if (!h) throw Exception("Cannot create a worker thread");
  boxed.release();  // the thread owns it now
  w->thread.reset(h);
  SetThreadPriority(h, SystemThreadPriority(Priority));
  worker_ = std::move(w);
}

void THProcess::Start() {
  // A worker whose loop still goes (Running is false for a moment after an exception of
  // the body) is not replaced: two threads would run the same body.
  if (!worker_ || worker_->loopEnded) CreateWorker();
  worker_->ResumeOnce();
}

void THProcess::Resume() {
  if (OnResume) OnResume(this);
  Start();
}

void THProcess::Suspend() {
  if (!worker_) return;
  if (OnSuspend) OnSuspend(this);
  SetSuspended(true);
}

void THProcess::Terminate() {
  if (!Running()) return;
  auto* w = const_cast<WorkerState*>(ViewedWorker());
  w->terminate = true;
  SetEvent(w->stop.get());
}

void THProcess::Kill() {
  if (!worker_ || !worker_->running || worker_->abandoned) return;
  std::shared_ptr<WorkerState> w = std::move(worker_);
  w->Abandon();
  if (MainThread::IsCurrent()) {
    RaiseTerminate(nullptr);
  } else {
    std::shared_ptr<ProcessShared> shared = shared_;
    MainThread::Post([shared] {
      if (THProcess* self = shared->self.load()) self->RaiseTerminate(nullptr);
    });
  }
}

void THProcess::Delay(int32_t ms) const {
  const WorkerState* w = ViewedWorker();
  DelayWait(ms, w ? w->stop.get() : nullptr, [this] { return Terminated(); });
}

void THProcess::ThreadTerminated(const std::shared_ptr<WorkerState>& worker) {
  worker->running = false;
  if (worker_ == worker) worker_.reset();
  RaiseTerminate(this);
}

void THProcess::RaiseTerminate(THProcess* hp) {
  if (!OnTerminate) return;
  try {
    OnTerminate(hp);
  } catch (...) {
    ReportException(std::current_exception());
  }
}

void THProcess::ReportException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception("Unknown exception"));
  }
}

void THProcess::HandleException(const std::exception& E) {
  if (OnException) {
    OnException(this, E);
    return;
  }
  const std::string text = Format("Thread %s raised exception class %s with message '%s'.",
                                  {Name, ExceptionClassName(E), E.what()});
  (errorBox_ ? *errorBox_ : SystemErrorBox()).Show(text, ApplicationTitle());
}

// --- calls from the body ---

bool THProcess::SyncCall(const std::function<void()>& method) {
  if (MainThread::IsCurrent()) {
    if (method) method();
    return true;
  }
  if (tlsGuardDepth > 0) throw Exception("SyncCall inside a guarded write");
  WorkerState* w = tlsWorker;
  if (w && w->abandoned) return false;

  struct Request {
    std::function<void()> method;
    std::exception_ptr error;
    platform::KernelHandle done = platform::MakeManualEvent();
  };
  auto request = std::make_shared<Request>();
  request->method = method;
  if (!request->done) throw Exception("Cannot create an event for a main thread call");
  std::shared_ptr<WorkerState> caller = w ? w->shared_from_this() : nullptr;
  const bool posted = MainThread::Post([request, caller] {
    if (caller && caller->abandoned) return;  // dropped: its thread no longer waits
    try {
      if (request->method) request->method();
    } catch (...) {
      request->error = std::current_exception();
    }
    SetEvent(request->done.get());
  });
  if (!posted) throw Exception("No main thread to run the call");

  HANDLE waits[2] = {request->done.get(), caller ? caller->gone.get() : nullptr};
  const DWORD r = WaitForMultipleObjects(caller ? 2 : 1, waits, FALSE, INFINITE);
  if (r != WAIT_OBJECT_0) return false;
  if (request->error) std::rethrow_exception(request->error);
  return true;
}

bool THProcess::Guarded(const std::function<void()>& write) {
  WorkerState* w = tlsWorker;
  if (!w) {
    if (write) write();
    return true;
  }
  std::lock_guard lock(w->write);
  if (w->abandoned) return false;
  struct Depth {
    Depth() { ++tlsGuardDepth; }
    ~Depth() { --tlsGuardDepth; }
  } depth;
  if (write) write();
  return true;
}

bool THProcess::Abandoned() { return tlsWorker && tlsWorker->abandoned; }

}  // namespace tallix
