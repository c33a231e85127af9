#include "survey/parallel_walk.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "survey/host_survey.h"

namespace tallix::survey_detail {

namespace {

constexpr auto kAbandonPoll = std::chrono::milliseconds(50);

// A piece of tree work or an event, done on the run's thread; false: the run is abandoned.
struct Request {
  std::function<bool(WorkerRun&)> work;
  bool done = false;
  bool ok = false;
};

// Shared by the run's thread and the host threads; outlives an abandoned run for as long as
// a host thread still holds it.
class Hub {
 public:
  Hub(int first, int count) : next_(first), count_(count) {}

  // On a host thread: hands `work` over and waits until the run's thread has done it.
  bool Submit(std::function<bool(WorkerRun&)> work) {
    auto request = std::make_shared<Request>();
    request->work = std::move(work);
    std::unique_lock lock(mutex_);
    if (abandoned_) return false;
    queue_.push_back(request);
    changed_.notify_all();
    changed_.wait(lock, [&] { return request->done || abandoned_; });
    return request->done && request->ok;
  }

  // On the run's thread: does what the host threads hand over until every one has ended.
  void Serve(WorkerRun& run) {
    for (;;) {
      std::shared_ptr<Request> request;
      {
        std::unique_lock lock(mutex_);
        // A kill is looked for now and then: host threads waiting for WMI learn it here.
        while (!changed_.wait_for(lock, kAbandonPoll,
                                  [&] { return !queue_.empty() || threads_ == 0; })) {
          lock.unlock();
          const bool abandoned = run.Abandoned();
          lock.lock();
          if (abandoned) {
            abandoned_ = true;
            changed_.notify_all();
            throw RunAbandoned{};
          }
        }
        if (queue_.empty()) return;
        request = std::move(queue_.front());
        queue_.pop_front();
      }
      const bool ok = request->work(run);
      {
        std::lock_guard lock(mutex_);
        request->done = true;
        request->ok = ok;
        if (!ok) abandoned_ = true;
      }
      changed_.notify_all();
      if (!ok) throw RunAbandoned{};
    }
  }

  bool Abandoned() {
    std::lock_guard lock(mutex_);
    return abandoned_;
  }

  void ThreadStarting() {
    std::lock_guard lock(mutex_);
    ++threads_;
  }
  void ThreadEnded() {
    {
      std::lock_guard lock(mutex_);
      --threads_;
    }
    changed_.notify_all();
  }

  // On the run's thread, inside a guarded section: the plan of the next enabled host, in
  // child order; an empty plan once there is none.
  HostPlan NextPlan(TTallix& root) {
    for (; next_ < count_; ++next_) {
      HostPlan plan = PlanHost(root, next_);
      if (plan.host) {
        ++next_;
        return plan;
      }
    }
    return {};
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Request>> queue_;
  int threads_ = 0;
  bool abandoned_ = false;
  int next_;         // run's thread only
  const int count_;  // run's thread only
};

// What a host thread sees as its run: every call goes through the hub.
class HubRun : public WorkerRun {
 public:
  explicit HubRun(std::shared_ptr<Hub> hub) : hub_(std::move(hub)) {}
  bool SyncCall(const std::function<void()>& call) override {
    return hub_->Submit([call](WorkerRun& run) { return run.SyncCall(call); });
  }
  bool Guarded(const std::function<void()>& write) override {
    // `write` lives on the waiting host thread's stack, which stays until the answer.
    return hub_->Submit([&write](WorkerRun& run) { return run.Guarded(write); });
  }
  bool Abandoned() override { return hub_->Abandoned(); }

 private:
  std::shared_ptr<Hub> hub_;
};

void HostThread(const std::shared_ptr<Hub>& hub, TTallix* root,
                const std::shared_ptr<const SurveyTools>& tools) {
  // No COM here: the host's WMI calls run on its walker's WMI thread.
  try {
    HubRun run(hub);
    HostWalker walker(run, root, tools);
    for (;;) {
      HostPlan plan;
      GuardedWrite(run, [&] { plan = hub->NextPlan(*root); });
      if (!plan.host) break;
      walker.Survey(plan);
    }
  } catch (...) {
    // Abandoned: this thread leaves without touching anything more.
  }
  hub->ThreadEnded();
}

void Spawn(const SurveyTools& tools, std::function<void()> body) {
  if (tools.spawn)
    tools.spawn(std::move(body));
  else
    std::thread(std::move(body)).detach();
}

}  // namespace

bool WalkInParallel(WorkerRun& run, TTallix* root, const std::shared_ptr<const SurveyTools>& tools,
                    int first, int count, int threads) {
  auto hub = std::make_shared<Hub>(first, count);
  int started = 0;
  for (int t = 0; t < threads; ++t) {
    hub->ThreadStarting();
    try {
      Spawn(*tools, [hub, root, tools] { HostThread(hub, root, tools); });
      ++started;
    } catch (...) {
      // No more threads to be had: the ones started share the hosts.
      hub->ThreadEnded();
      break;
    }
  }
  if (started == 0) return false;
  hub->Serve(run);
  return true;
}

}  // namespace tallix::survey_detail
