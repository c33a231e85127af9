#pragma once
// THProcess: runs a body on a worker thread of its own, once or in cycles, with start,
// pause, resume, a stop request and a kill; exceptions of the body and the end of the
// worker are reported on the main thread.
//
// A kill abandons the worker instead of terminating the thread (terminating a thread
// inside COM, RPC, the loader or the heap leaves their locks held): the component forgets
// the worker at once and the thread finishes its current call and ends by itself, while
// everything it still does is without effect. Its SyncCalls are dropped, its events are
// not raised, and its Guarded writes are refused. A body that may be killed writes shared
// data only inside Guarded and asks Abandoned() or Terminated() to unwind early.
//
// The component is driven from the main thread (the thread that made the first
// THProcess, or MainThread::Init). The main thread must pump messages: SyncCall requests,
// the end-of-worker notice and exception reports reach it as posted messages.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "worker/error_box.h"

namespace tallix {

class THProcess;
class THMonitor;
class THChannel;

namespace detail {
struct ProcessShared;
struct WorkerState;
}  // namespace detail

enum class TThreadPriority {
  tpIdle,
  tpLowest,
  tpLower,
  tpNormal,
  tpHigher,
  tpHighest,
  tpTimeCritical
};

// The system's thread priority for each value, in order: idle, lowest, below normal,
// normal, above normal, highest, time critical.
int SystemThreadPriority(TThreadPriority priority);

using TExecProc = std::function<void(THProcess* HP)>;
using TExceptProc = std::function<void(THProcess* HP, const std::exception& E)>;
using TDrawProc = std::function<void(THProcess* HP, void* Params)>;
using TTRaceProc = std::function<void(THProcess* HP, const std::string& S)>;
using TActionProc = std::function<void(int32_t Action, void* Sender, void* Params)>;

// The class name shown in error texts: ClassName() of tallix::Exception kinds, the
// demangled type name of other standard exceptions.
std::string ExceptionClassName(const std::exception& e);

class THProcess {
 public:
  THProcess();
  // Abandons a worker that still runs (no OnTerminate) and returns without waiting.
  virtual ~THProcess();
  THProcess(const THProcess&) = delete;
  THProcess& operator=(const THProcess&) = delete;

  // Events. OnStart and OnExecute are taken when a worker is created (a change reaches
  // the next worker); the others are read when raised.
  TExecProc OnExecute;    // the body, on the worker
  TExecProc OnStart;      // on the worker, before every run of the body
  TExecProc OnTerminate;  // on the main thread when the worker ended (HP: this) or was killed (HP:
                          // nullptr)
  TExecProc OnResume;     // by Resume, on the caller's thread, before starting
  TExecProc OnSuspend;    // by Suspend, on the caller's thread, before pausing
  TExceptProc OnException;  // replaces the error box for exceptions of the body and of OnTerminate
  TDrawProc OnDraw;         // held for the handlers, never raised
  TTRaceProc OnTrace;       // held for the handlers, never raised
  THMonitor* Monitor = nullptr;  // held for the handlers
  THChannel* Read = nullptr;
  THChannel* Write = nullptr;

  std::string Name;               // empty for components made in code
  std::string TraceName() const;  // the stored text, or Name when it is empty
  void SetTraceName(std::string name) { traceName_ = std::move(name); }

  // Read live by the worker (Cycled false ends a cycling worker after its current run).
  bool Cycled() const;
  void SetCycled(bool cycled);
  int32_t Interval() const;  // pause after each run of the body, ms; negative: none
  void SetInterval(int32_t ms);
  TThreadPriority Priority = TThreadPriority::tpNormal;  // applied to each new worker

  // Where error texts go; nullptr (the default) is the system message box.
  void SetErrorBox(ErrorBox* box) { errorBox_ = box; }

  // True from the creation of a worker until its body loop ends, it is killed or its end
  // notice has run. Called on a worker thread of this component: that worker's own state.
  bool Running() const;
  // True when not Running, else whether the worker was asked to stop. On a worker thread
  // of this component it speaks of that worker (an abandoned worker is terminated).
  bool Terminated() const;
  // Whether the worker's thread is paused; false without a worker.
  bool Suspended() const;
  // True pauses, false resumes the worker's thread (no events); nothing without a worker.
  void SetSuspended(bool suspended);

  // Creates a worker when not Running, then resumes the worker once if it is paused.
  void Start();
  // Raises OnResume, then Start.
  void Resume();
  // With a worker: raises OnSuspend, then pauses the worker's thread.
  void Suspend();
  // Asks the worker to stop: the loop ends after the current run, a Delay ends at once.
  void Terminate();
  // Abandons a running worker: Running false at once, OnTerminate(nullptr) raised once
  // (before returning when called on the main thread, posted to it otherwise), a paused
  // worker resumed and asked to stop; from then on nothing of that worker has effect.
  // Nothing happens when not Running. Never waits for the worker.
  void Kill();
  // Waits `ms` milliseconds, or less once Terminated; negative: returns at once, 0: 1 ms.
  void Delay(int32_t ms) const;

  // Runs `method` on the main thread: directly there, otherwise posted to it and waited
  // for. Exceptions of `method` come back to the caller. On a worker that is (or becomes)
  // abandoned the call is dropped: it returns false at once and `method` never runs.
  // Not allowed inside Guarded (the main thread may be waiting in Kill for that lock).
  static bool SyncCall(const std::function<void()>& method);
  // Runs `write` under the calling worker's write lock unless that worker was abandoned;
  // Kill takes the same lock, so nothing written here lands after Kill returned. Returns
  // whether `write` ran. On a thread that is no worker it just runs `write`.
  // `write` must be short and must not wait for the main thread.
  static bool Guarded(const std::function<void()>& write);
  // True on a worker thread whose worker was abandoned (killed, or its component destroyed).
  static bool Abandoned();

  // Reports an exception on the main thread: OnException when set, otherwise the text
  // "Thread %s raised exception class %s with message '%s'." in the error box.
  virtual void HandleException(const std::exception& E);

 private:
  friend struct detail::WorkerState;

  void CreateWorker();
  void ThreadTerminated(const std::shared_ptr<detail::WorkerState>& worker);
  void RaiseTerminate(THProcess* hp);
  void ReportException(const std::exception_ptr& error);
  // The calling thread's worker when it is one of ours, otherwise the current one.
  const detail::WorkerState* ViewedWorker() const;

  std::shared_ptr<detail::ProcessShared> shared_;
  std::shared_ptr<detail::WorkerState> worker_;
  std::string traceName_;
  ErrorBox* errorBox_ = nullptr;
};

// Held for the handlers: two lists of pointers and a lock.
class THChannel {
 public:
  std::vector<void*> Incoming;
  std::vector<void*> Outgoing;
  std::mutex Lock;
};

// Held for the handlers: a (recursive) critical section and two events.
class THMonitor {
 public:
  std::recursive_mutex Section;
  TDrawProc OnEnter;
  TActionProc OnAction;
};

}  // namespace tallix
