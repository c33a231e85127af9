#pragma once
// A thread-based worker with the abandon semantics of the program's worker, and the test's
// "main thread": a queue of handed-over calls that the test pumps on its own thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "survey/survey_worker.h"
#include "worker_harness.h"

namespace tallix::testing {

class TestMainThread {
 public:
  TestMainThread() = default;
  // Joins every worker thread: the test must have let them all go (gates open, runs ended
  // or abandoned).
  ~TestMainThread();

  // From any thread: queue a call for the main thread.
  void Post(std::function<void()> task);
  // On the test's thread: run the queued calls until `done` holds; false on timeout.
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Runs what is queued now, without waiting.
  void PumpPending();
  bool HasPending();
  // Waits until every worker thread has ended (without pumping: abandoned runs need none).
  void JoinAll();

  void Spawn(std::function<void()> body);
  std::thread::id Id() const { return id_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::thread::id id_ = std::this_thread::get_id();
};

class ThreadWorker : public SurveyWorker {
 public:
  explicit ThreadWorker(TestMainThread& main) : main_(main) {}
  ~ThreadWorker() override;

  void Start(WorkerPriority priority, std::function<void(WorkerRun&)> body,
             std::function<void()> onTerminate) override;
  void Kill(bool notify) override;
  bool Running() const override;

 private:
  class Run;
  TestMainThread& main_;
  std::shared_ptr<Run> current_;
};

// The thread double and its queue as a harness for the survey's cases.
std::unique_ptr<WorkerHarness> MakeThreadHarness();

}  // namespace tallix::testing
