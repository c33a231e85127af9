#pragma once
// One host's survey, shared by the sequential walk and the parallel one: every enabled class
// of the host, every instance, every property the tree lists. The tree is touched only
// through the run's guarded sections and SyncCalls.
#include <cstdint>
#include <memory>
#include <string>

#include "model/tallix.h"
#include "survey/survey_body.h"
#include "survey/survey_worker.h"

namespace tallix::survey_detail {

// Thrown inside the body once the run has been abandoned; only the walks catch it.
struct RunAbandoned {};
// Thrown while a host is surveyed once the user gave it up alone; its walker goes on.
struct HostSkipped {};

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

class WmiThread;

// One walking thread's hosts, one after the other, with the WMI thread it keeps from host to
// host (a new one after a call was left behind at its deadline).
class HostWalker {
 public:
  HostWalker(WorkerRun& run, TTallix* root, std::shared_ptr<const SurveyTools> tools);
  ~HostWalker();
  // Surveys the host of `plan` through `run`; swallows every failure but an abandoned run,
  // which it throws on as RunAbandoned.
  void Survey(const HostPlan& plan);

 private:
  void SurveyClass(THost& host, int index, const HostPlan& plan,
                   std::chrono::steady_clock::time_point hostDeadline);
  void Connect(const HostPlan& plan, std::chrono::steady_clock::time_point hostDeadline);
  WmiThread& Wmi();
  bool Skipped() const;

  WorkerRun& run_;
  TTallix* root_;
  std::shared_ptr<const SurveyTools> tools_;
  std::unique_ptr<WmiThread> wmi_;
  bool connected_ = false;
  const THost* current_ = nullptr;  // the host being surveyed
};

}  // namespace tallix::survey_detail
