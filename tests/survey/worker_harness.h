#pragma once
// The survey's tests run against every worker that implements the contract of
// survey/survey_worker.h: the thread double everywhere, the program's own worker in the
// Windows build. A harness gives the tests a worker and the main thread it hands calls to.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "survey/survey_worker.h"

namespace tallix::testing {

class WorkerHarness {
 public:
  virtual ~WorkerHarness() = default;
  virtual std::unique_ptr<SurveyWorker> MakeWorker() = 0;
  // On the test's thread, which is the main thread: runs the handed-over calls until `done`
  // holds; false on timeout.
  virtual bool PumpUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) = 0;
  // Runs what is handed over now, without waiting.
  virtual void PumpPending() = 0;
  // Whether a call waits for the main thread.
  virtual bool HasPending() = 0;
  // Waits, without pumping, until every run has left its body (abandoned runs need no pump).
  virtual void JoinAll() = 0;
  std::thread::id MainId() const { return mainId_; }

 private:
  std::thread::id mainId_ = std::this_thread::get_id();
};

struct WorkerKind {
  std::string name;  // a test name suffix
  std::function<std::unique_ptr<WorkerHarness>()> make;
};

// Test names and messages show the worker by its name.
inline void PrintTo(const WorkerKind& kind, std::ostream* os) { *os << kind.name; }

// The workers of this test program; each test program defines it.
std::vector<WorkerKind> WorkerKinds();

// What the engine asked of a worker, and how many runs are still inside their body. Shared, so
// that a test can still wait for abandoned runs once the engine (and its worker) is gone.
struct WorkerStats {
  std::atomic<int> starts{0};
  std::atomic<int> kills{0};
  std::atomic<WorkerPriority> lastPriority{WorkerPriority::Normal};
  std::atomic<int> inBody{0};

  // Waits until no run is inside its body (or will still enter it); false after `timeout`.
  bool WaitUntilAllLeft(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
};

class CountingWorker : public SurveyWorker {
 public:
  explicit CountingWorker(std::unique_ptr<SurveyWorker> inner) : inner_(std::move(inner)) {}

  void Start(WorkerPriority priority, std::function<void(WorkerRun&)> body,
             std::function<void()> onTerminate) override;
  void Kill(bool notify) override;
  bool Running() const override { return inner_->Running(); }

  std::shared_ptr<WorkerStats> Stats() const { return stats_; }

 private:
  std::unique_ptr<SurveyWorker> inner_;
  std::shared_ptr<WorkerStats> stats_ = std::make_shared<WorkerStats>();
};

}  // namespace tallix::testing
