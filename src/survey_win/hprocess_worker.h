#pragma once
// The survey's worker on THProcess: a run is one worker of the component, the run's
// SyncCall and guarded writes are the component's, and a kill is its abandoning Kill.
#include <memory>

#include "survey/survey_worker.h"
#include "worker/hprocess.h"

namespace tallix {

class HProcessWorker : public SurveyWorker {
 public:
  HProcessWorker() = default;
  ~HProcessWorker() override;

  void Start(WorkerPriority priority, std::function<void(WorkerRun&)> body,
             std::function<void()> onTerminate) override;
  void Kill(bool notify) override;
  bool Running() const override { return process_.Running(); }

 private:
  struct Run;
  void WorkerEnded(bool killed);

  THProcess process_;
  std::shared_ptr<Run> current_;
  bool notifyKill_ = false;
};

TThreadPriority ToThreadPriority(WorkerPriority priority);

}  // namespace tallix
