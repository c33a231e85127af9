#pragma once
// What the survey needs of a worker thread, as an interface of our own: the Windows program
// adapts its worker component to it, tests use a thread-based double.
//
// A kill abandons the run instead of ending its thread: the thread finishes its current call
// and leaves by itself, but from the kill on nothing it does has any effect on the program.
// There is no pause before the kill: a thread frozen inside its guarded write (or holding the
// heap's lock) would block the kill, which takes the same lock.
#include <functional>

namespace tallix {

enum class WorkerPriority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

// One run of a body, handed to the body and used only on the run's own thread.
class WorkerRun {
 public:
  virtual ~WorkerRun() = default;
  // Runs `call` on the main thread and waits until it has run. False when the run is
  // abandoned: the call was dropped (or never handed over), or a kill inside it let the run
  // go while it still runs; so `call` is copied, and must not refer to the run's own stack.
  // `call` must not throw.
  virtual bool SyncCall(const std::function<void()>& call) = 0;
  // Runs `write` under the lock that the kill takes too, unless the run is abandoned; false
  // then, and `write` did not run. `write` must not throw and must not wait for the main thread.
  virtual bool Guarded(const std::function<void()>& write) = 0;
  // Whether the run has been abandoned: a body that waits for something other than the run
  // (a call on another thread) asks now and then, so that it leaves soon after a kill.
  virtual bool Abandoned() = 0;
};

class SurveyWorker {
 public:
  virtual ~SurveyWorker() = default;
  // Starts a new run of `body` on a new thread. When the body returns by itself, Running
  // turns false and `onTerminate` follows on the main thread (the termination notice); a
  // killed run gives no notice of its own. Called on the main thread.
  virtual void Start(WorkerPriority priority, std::function<void(WorkerRun&)> body,
                     std::function<void()> onTerminate) = 0;
  // Abandons the current run if it is Running: Running turns false, its pending and later
  // SyncCalls are dropped, its guarded writes are refused, and no guarded write is in
  // progress once Kill has returned. With `notify`, the run's onTerminate runs before Kill
  // returns. Called on the main thread; it never waits for the run's current call.
  virtual void Kill(bool notify) = 0;
  // From Start until the body returns or the run is killed.
  virtual bool Running() const = 0;
};

}  // namespace tallix
