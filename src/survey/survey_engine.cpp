/*
 * Runs at most one survey at a time: RunSurvey goes to the worker, and this class decides when the
 * survey has ended. Start and skip both go through Launch, which numbers every run. A stop and the
 * termination notice both reach Finish, where active_ lets only the first one through.
 */
#include "survey/survey_engine.h"

#include <algorithm>
#include <utility>

namespace tallix {

WmiSurveyEngine::WmiSurveyEngine(LocatorFactory locators, std::unique_ptr<SurveyWorker> worker,
                                 ThreadInit threadInit)
    : WmiSurveyEngine(SurveyTools{.locators = std::move(locators),
                                  .threadInit = std::move(threadInit),
                                  .parallel = 1,
                                  .spawn = {}},
                      std::move(worker)) {}

WmiSurveyEngine::WmiSurveyEngine(SurveyTools tools, std::unique_ptr<SurveyWorker> worker)
    : worker_(std::move(worker)) {
  tools.parallel = std::clamp(tools.parallel, 1, kMaxParallelHosts);
  tools.skips = skips_;
  tools_ = std::make_shared<const SurveyTools>(std::move(tools));
}

void WmiSurveyEngine::SetLimits(int parallel, std::chrono::milliseconds classTimeout,
                                std::chrono::milliseconds hostTimeout) {
  // The tools are copied and replaced, not edited, because a running body shares the old object
  // and reads it on its own thread.
  SurveyTools tools = *tools_;
  tools.parallel = std::clamp(parallel, 1, kMaxParallelHosts);
  tools.classTimeout = std::max(classTimeout, std::chrono::milliseconds(1));
  tools.hostTimeout = std::max(hostTimeout, std::chrono::milliseconds(1));
  tools_ = std::make_shared<const SurveyTools>(std::move(tools));
}

WmiSurveyEngine::~WmiSurveyEngine() {
  // Notices still queued hold a raw `this`; expiring alive_ makes them return before they read any
  // member.
  alive_.reset();
  if (worker_->Running()) worker_->Kill(false);
}

void WmiSurveyEngine::StartSurvey(TTallix& root) {
  if (active_) return;
  active_ = true;
  skips_->Clear();
  Launch(root);
}

void WmiSurveyEngine::StopSurvey(TTallix& root) {
  if (!active_) return;
  // The kill can run the end handler, which may call StartSurvey and so raise generation_ in
  // Launch.
  const uint64_t generation = generation_;
  worker_->Kill(true);
  // A run whose body had already returned was not Running, so the kill raised nothing; its
  // notice, still on its way, then finds the survey ended. A survey that the end handler
  // started anew is not this one to finish.
  if (generation == generation_) Finish(root);
}

void WmiSurveyEngine::SkipHost(TTallix& root) {
  if (!worker_->Running()) return;
  worker_->Kill(false);
  Launch(root);
}

void WmiSurveyEngine::SkipOneHost(TTallix& root, const THost& host) {
  if (!worker_->Running()) return;
  if (tools_->parallel <= 1) {
    SkipHost(root);
    return;
  }
  skips_->Add(&host);
}

void WmiSurveyEngine::Launch(TTallix& root) {
  SnapshotValues(root);
  const uint64_t generation = ++generation_;
  std::weak_ptr<int> alive = alive_;
  TTallix* tree = &root;
  worker_->Start(
      WorkerPriority::Idle, [tools = tools_, tree](WorkerRun& run) { RunSurvey(run, tree, tools); },
      [this, alive, generation, tree] {
        if (!alive.expired() && generation == generation_) Finish(*tree);
      });
}

void WmiSurveyEngine::Finish(TTallix& root) {
  if (!active_) return;
  // Cleared before the handler is raised, so that the handler can start a new survey, which then
  // begins at host 0.
  active_ = false;
  root.NextHost = 0;
  if (root.OnGetInfoTerminate) root.OnGetInfoTerminate();
}

}  // namespace tallix
