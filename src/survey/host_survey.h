#pragma once
// One host's survey, shared by the sequential walk and the parallel one: every enabled class
// of the host, every instance, every property the tree lists. The tree is touched only
// through the run's guarded sections and SyncCalls.
#include <cstdint>
#include <string>

#include "model/tallix.h"
#include "survey/survey_body.h"
#include "survey/survey_worker.h"

namespace tallix::survey_detail {

// Thrown inside the body once the run has been abandoned; only the walks catch it.
struct RunAbandoned {};

// Runs `write` under the run's lock, or unwinds the body (RunAbandoned) once the run is
// abandoned.
void GuardedWrite(WorkerRun& run, const std::function<void()>& write);

// What the body needs of a host, read in one guarded section.
struct HostPlan {
  THost* host = nullptr;  // nullptr: not surveyed
  std::string name;
  std::string user;
  std::string password;
  int32_t limit = -1;
  int classCount = 0;
};

// The plan of child `index` of the root, inside a guarded section: an enabled host sets
// NextHost to index + 1; anything else gives an empty plan.
HostPlan PlanHost(TTallix& root, int index);

// Surveys the host of `plan` on the calling thread through `run`; swallows every failure
// but an abandoned run, which it throws on as RunAbandoned.
void SurveyHost(WorkerRun& run, TTallix* root, const SurveyTools& tools, const HostPlan& plan);

}  // namespace tallix::survey_detail
