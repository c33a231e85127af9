#pragma once
// The WMI work of one walking thread (the run's own, or a host thread of a parallel survey)
// runs on a thread of its own, so that a call that does not come back (a class whose query
// blocks inside COM for an hour) can be left behind at its deadline. The walker hands over
// one job at a time and waits for its results with a deadline; the WMI thread holds the
// connection and every object WMI hands out, and releases them itself. It never touches the
// tree: what it reads comes back as plain texts, and a thread left behind writes nothing.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "survey/survey_body.h"
#include "survey/survey_worker.h"
#include "survey/wmi.h"

namespace tallix::survey_detail {

// One property of one instance, as the survey records it.
struct ClassLine {
  int32_t instance = 0;  // from 1
  std::string property;
  std::string text;
  int32_t count = 0;  // instances in the set, read after the property
};

struct ClassQuery {
  std::string className;
  std::unordered_set<std::string> wanted;  // the properties the tree lists
  int32_t limit = -1;                      // > 0: at most this many instances
};

class WmiThread {
 public:
  enum class Outcome { Done, Failed, TimedOut };

  // Starts the thread through tools.spawn (std::thread when empty); when no thread can be
  // made, the jobs run on the caller's thread, without deadlines.
  explicit WmiThread(std::shared_ptr<const SurveyTools> tools);
  // Leaves the thread behind: it ends after its current call.
  ~WmiThread();
  WmiThread(const WmiThread&) = delete;
  WmiThread& operator=(const WmiThread&) = delete;

  // Drops the connection held (on the WMI thread), then connects; the failure, if any, in
  // `failure`. Waits until `deadline`; throws RunAbandoned once the run is abandoned.
  Outcome Connect(WorkerRun& run, const wmi::ConnectRequest& request,
                  wmi::Clock::time_point deadline, std::exception_ptr& failure);
  // Reads the class on the connection; `line` is called on this thread for each property
  // read, in order; a line that throws ends the class (the exception comes back here).
  Outcome Query(WorkerRun& run, const ClassQuery& query, wmi::Clock::time_point deadline,
                const std::function<void(ClassLine&)>& line, std::exception_ptr& failure);
  // Releases the connection on the WMI thread, without waiting.
  void Disconnect();

  // Asked with the run's abandonment while waiting: true leaves the thread behind and throws
  // HostSkipped.
  void SetSkipCheck(std::function<bool()> skipped) { skipped_ = std::move(skipped); }

  // After a job that timed out the thread is left behind; a new one is needed.
  bool Usable() const { return !leftBehind_; }

 private:
  struct State;
  using Job = std::function<void()>;
  uint64_t Submit(std::function<void(uint64_t id)> job);
  Outcome Wait(WorkerRun& run, uint64_t id, wmi::Clock::time_point deadline,
               const std::function<void(ClassLine&)>& line, std::exception_ptr& failure);
  void LeaveBehind();

  std::shared_ptr<State> state_;
  bool leftBehind_ = false;
  std::function<bool()> skipped_;
};

}  // namespace tallix::survey_detail
