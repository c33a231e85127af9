#include "worker_harness.h"

namespace tallix::testing {

namespace {

// Counts one run as inside its body from Start until the body has returned, or until the
// worker dropped the body without running it.
class BodyTicket {
 public:
  explicit BodyTicket(std::shared_ptr<WorkerStats> stats) : stats_(std::move(stats)) {
    ++stats_->inBody;
  }
  ~BodyTicket() { Leave(); }
  BodyTicket(const BodyTicket&) = delete;
  BodyTicket& operator=(const BodyTicket&) = delete;
  void Leave() {
    if (!left_.exchange(true)) --stats_->inBody;
  }

 private:
  std::shared_ptr<WorkerStats> stats_;
  std::atomic<bool> left_{false};
};

}  // namespace

bool WorkerStats::WaitUntilAllLeft(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (inBody > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void CountingWorker::Start(WorkerPriority priority, std::function<void(WorkerRun&)> body,
                           std::function<void()> onTerminate) {
  ++stats_->starts;
  stats_->lastPriority = priority;
  // Counted before the thread exists, so that a wait right after Start sees the run.
  auto ticket = std::make_shared<BodyTicket>(stats_);
  inner_->Start(
      priority,
      [ticket, body = std::move(body)](WorkerRun& run) {
        struct Leave {
          BodyTicket& ticket;
          ~Leave() { ticket.Leave(); }
        } leave{*ticket};
        body(run);
      },
      std::move(onTerminate));
}

void CountingWorker::Kill(bool notify) {
  ++stats_->kills;
  inner_->Kill(notify);
}

}  // namespace tallix::testing
