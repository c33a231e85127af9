#include "worker_double.h"

namespace tallix::testing {

TestMainThread::~TestMainThread() { JoinAll(); }

void TestMainThread::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  changed_.notify_all();
}

void TestMainThread::PumpPending() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

bool TestMainThread::HasPending() {
  std::lock_guard lock(mutex_);
  return !queue_.empty();
}

bool TestMainThread::PumpUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PumpPending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue_.empty(); });
  }
}

void TestMainThread::Spawn(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  threads_.emplace_back(std::move(body));
}

void TestMainThread::JoinAll() {
  for (;;) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    if (threads.empty()) return;
    for (auto& t : threads) t.join();
  }
}

// One run's state, shared by the worker, its thread and the calls it hands over. Its one
// mutex is the guard lock that Kill takes as well.
class ThreadWorker::Run : public WorkerRun, public std::enable_shared_from_this<Run> {
 public:
  Run(TestMainThread& main, std::function<void()> onTerminate)
      : main_(main), onTerminate_(std::move(onTerminate)) {}

  bool SyncCall(const std::function<void()>& call) override {
    auto self = shared_from_this();
    auto finished = std::make_shared<bool>(false);
    std::unique_lock lock(mutex_);
    if (abandoned_) return false;
    // The main thread checks the flag before it runs the call, and Kill runs there too, so
    // a call dropped here is never run later. A kill inside the call lets this thread go
    // while the call still runs: the call is copied, as the program's worker does.
    main_.Post([self, call, finished] {
      {
        std::lock_guard l(self->mutex_);
        if (self->abandoned_) return;
      }
      call();
      {
        std::lock_guard l(self->mutex_);
        *finished = true;
      }
      self->changed_.notify_all();
    });
    changed_.wait(lock, [&] { return *finished || abandoned_; });
    return *finished;
  }

  bool Guarded(const std::function<void()>& write) override {
    std::lock_guard lock(mutex_);
    if (abandoned_) return false;
    write();
    return true;
  }

  bool Abandoned() override {
    std::lock_guard lock(mutex_);
    return abandoned_;
  }

  void Execute(const std::function<void(WorkerRun&)>& body) {
    body(*this);
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    running_ = false;
    main_.Post([self = shared_from_this()] {
      bool dropped;
      {
        std::lock_guard l(self->mutex_);
        dropped = self->abandoned_;
      }
      if (!dropped && self->onTerminate_) self->onTerminate_();
    });
  }

  // With `onlyIfRunning`, a run whose body has returned keeps its notice. Returns whether
  // the run was Running.
  bool Abandon(bool onlyIfRunning) {
    bool wasRunning;
    {
      std::lock_guard lock(mutex_);
      wasRunning = running_;
      if (onlyIfRunning && !wasRunning) return false;
      abandoned_ = true;
      running_ = false;
    }
    changed_.notify_all();
    return wasRunning;
  }

  bool Running() const {
    std::lock_guard lock(mutex_);
    return running_;
  }

  const std::function<void()>& OnTerminate() const { return onTerminate_; }

 private:
  TestMainThread& main_;
  std::function<void()> onTerminate_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = true;
  bool abandoned_ = false;
};

ThreadWorker::~ThreadWorker() {
  // As the program's worker: a run still going is abandoned, and no notice follows.
  if (current_) current_->Abandon(false);
}

// Every priority runs alike here; the counting decorator records the one asked for.
void ThreadWorker::Start(WorkerPriority, std::function<void(WorkerRun&)> body,
                         std::function<void()> onTerminate) {
  current_ = std::make_shared<Run>(main_, std::move(onTerminate));
  main_.Spawn([run = current_, body = std::move(body)] { run->Execute(body); });
}

void ThreadWorker::Kill(bool notify) {
  // Held here: the notice may start a new run, which takes the place of this one.
  const std::shared_ptr<Run> run = current_;
  if (!run || !run->Abandon(true)) return;
  if (notify && run->OnTerminate()) run->OnTerminate()();
}

bool ThreadWorker::Running() const { return current_ && current_->Running(); }

namespace {

class ThreadHarness : public WorkerHarness {
 public:
  std::unique_ptr<SurveyWorker> MakeWorker() override {
    return std::make_unique<ThreadWorker>(main_);
  }
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override {
    return main_.PumpUntil(done, timeout);
  }
  void PumpPending() override { main_.PumpPending(); }
  bool HasPending() override { return main_.HasPending(); }
  void JoinAll() override { main_.JoinAll(); }

 private:
  TestMainThread main_;
};

}  // namespace

std::unique_ptr<WorkerHarness> MakeThreadHarness() { return std::make_unique<ThreadHarness>(); }

}  // namespace tallix::testing
