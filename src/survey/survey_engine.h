#pragma once
// The survey over WMI behind TTallix's StartSurvey, StopSurvey, SkipHost and Active.
//
// The events OnConnect, OnGetInfo and OnDisconnect reach their handlers on the main thread
// through the worker's SyncCall, the worker waiting until the handler has run; a killed
// worker's calls are dropped, so no update of a stopped or skipped host comes late.
// OnGetInfoTerminate is raised on the main thread once per survey: at the natural end
// through the worker's termination notice, on a stop from within StopSurvey.
#include <chrono>
#include <cstdint>
#include <memory>

#include "model/tallix.h"
#include "survey/survey_body.h"
#include "survey/survey_worker.h"

namespace tallix {

class WmiSurveyEngine : public SurveyEngine {
 public:
  WmiSurveyEngine(LocatorFactory locators, std::unique_ptr<SurveyWorker> worker,
                  ThreadInit threadInit = {});
  // tools.parallel is clamped to 1 .. kMaxParallelHosts.
  WmiSurveyEngine(SurveyTools tools, std::unique_ptr<SurveyWorker> worker);
  ~WmiSurveyEngine() override;

  // The hosts asked at once and the deadlines of the next start (clamped: 1 ..
  // kMaxParallelHosts, at least 1 ms); a run already going keeps its own.
  void SetLimits(int parallel, std::chrono::milliseconds classTimeout,
                 std::chrono::milliseconds hostTimeout);

  // Snapshot, then a run from NextHost on. Does nothing while a survey is Active.
  void StartSurvey(TTallix& root) override;
  // Abandons the run, NextHost 0, OnGetInfoTerminate. Nothing while no survey is Active.
  void StopSurvey(TTallix& root) override;
  // Abandons the run without OnDisconnect or OnGetInfoTerminate and starts a new run at
  // NextHost, the host after the one given up. Nothing while the worker is not Running.
  // With several hosts at once, every host in flight is given up and the new run goes on
  // after the last host handed out.
  void SkipHost(TTallix& root) override;
  // Gives up `host` alone when several hosts are asked at once: it is disconnected at once,
  // whatever call of it is in progress, and the others go on. One host at a time: SkipHost.
  void SkipOneHost(TTallix& root, const THost& host);
  // From StartSurvey until OnGetInfoTerminate has been raised: also while the termination
  // notice of a finished run is still on its way, so that no new survey can start before
  // the end handling of the last one has run.
  bool Active() const override { return active_; }

 private:
  void Launch(TTallix& root);
  void Finish(TTallix& root);

  std::shared_ptr<const SurveyTools> tools_;  // shared with runs that outlive a kill
  std::unique_ptr<SurveyWorker> worker_;
  std::shared_ptr<HostSkips> skips_ = std::make_shared<HostSkips>();
  bool active_ = false;
  uint64_t generation_ = 0;  // of the current run; a stale notice names an older one
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // notices after destruction do nothing
};

}  // namespace tallix
