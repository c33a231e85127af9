#include "survey_win/hprocess_worker.h"

#include <atomic>
#include <utility>

namespace tallix {

namespace {

class ProcessRun : public WorkerRun {
 public:
  bool SyncCall(const std::function<void()>& call) override { return THProcess::SyncCall(call); }
  bool Guarded(const std::function<void()>& write) override { return THProcess::Guarded(write); }
  bool Abandoned() override { return THProcess::Abandoned(); }
};

}  // namespace

struct HProcessWorker::Run {
  std::function<void()> onTerminate;
  std::atomic<bool> returned{false};  // the body came back by itself, not abandoned
  bool notified = false;              // main thread only
};

TThreadPriority ToThreadPriority(WorkerPriority priority) {
  switch (priority) {
    case WorkerPriority::Idle:
      return TThreadPriority::tpIdle;
    case WorkerPriority::Lowest:
      return TThreadPriority::tpLowest;
    case WorkerPriority::Lower:
      return TThreadPriority::tpLower;
    case WorkerPriority::Normal:
      return TThreadPriority::tpNormal;
    case WorkerPriority::Higher:
      return TThreadPriority::tpHigher;
    case WorkerPriority::Highest:
      return TThreadPriority::tpHighest;
    case WorkerPriority::TimeCritical:
      return TThreadPriority::tpTimeCritical;
  }
  return TThreadPriority::tpNormal;
}

HProcessWorker::~HProcessWorker() {
  process_.OnTerminate = nullptr;
  if (process_.Running()) process_.Kill();
}

void HProcessWorker::Start(WorkerPriority priority, std::function<void(WorkerRun&)> body,
                           std::function<void()> onTerminate) {
  auto run = std::make_shared<Run>();
  run->onTerminate = std::move(onTerminate);
  current_ = run;
  process_.Priority = ToThreadPriority(priority);
  process_.OnExecute = [run, body = std::move(body)](THProcess*) {
    ProcessRun context;
    body(context);
    if (!THProcess::Abandoned()) run->returned = true;
  };
  process_.OnTerminate = [this](THProcess* hp) { WorkerEnded(hp == nullptr); };
  process_.Resume();
}

void HProcessWorker::Kill(bool notify) {
  if (!process_.Running()) return;
  // Held here: the notice may start a new run, which must keep a notice of its own.
  const std::shared_ptr<Run> killed = current_;
  notifyKill_ = notify;
  process_.Kill();  // on the main thread its OnTerminate(nullptr) runs before it returns
  notifyKill_ = false;
  if (killed) killed->notified = true;
}

// The component raises OnTerminate for every worker that ended, also for one that ended
// before the current run started; only the current run's own end counts.
void HProcessWorker::WorkerEnded(bool killed) {
  const std::shared_ptr<Run> run = current_;
  if (!run || run->notified) return;
  if (killed ? !notifyKill_ : !run->returned) return;
  run->notified = true;
  if (run->onTerminate) run->onTerminate();
}

}  // namespace tallix
