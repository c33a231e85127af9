#include "survey/wmi_thread.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "survey/host_survey.h"
#include "survey/property_text.h"

namespace tallix::survey_detail {

namespace {

// How often a walker waiting for WMI looks whether its run was abandoned.
constexpr auto kAbandonPoll = std::chrono::milliseconds(50);

enum class Kind { Line, Done, Failed };

struct Message {
  uint64_t job = 0;
  Kind kind = Kind::Done;
  ClassLine line;
  std::exception_ptr failure;
};

}  // namespace

struct WmiThread::State {
  std::shared_ptr<const SurveyTools> tools;
  bool threaded = false;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  std::deque<Message> results;
  bool leaving = false;
  uint64_t lastId = 0;
  uint64_t listening = 0;            // the job whose results are still wanted
  uint64_t pushed = 0, handled = 0;  // lines of that job
  wmi::Services* current = nullptr;  // what GiveUp is called on

  // The WMI thread's own (the caller's when not threaded).
  std::unique_ptr<wmi::Locator> locator;
  std::unique_ptr<wmi::Services> services;

  void Push(Message m) {
    {
      std::lock_guard lock(mutex);
      if (m.job != listening) return;
      if (m.kind == Kind::Line) ++pushed;
      results.push_back(std::move(m));
    }
    changed.notify_all();
  }
  // Keeps the WMI calls in step with the tree: the next instance is asked for once the
  // walker has recorded this one's lines (so a run left behind in a call has recorded every
  // instance before it), or is no longer listening.
  void AwaitHandled(uint64_t id) {
    if (!threaded) return;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return handled >= pushed || listening != id || leaving; });
  }
  void Handled() {
    {
      std::lock_guard lock(mutex);
      ++handled;
    }
    changed.notify_all();
  }
  bool Wanted(uint64_t id) {
    std::lock_guard lock(mutex);
    return id == listening && !leaving;
  }
  // Services before their locator, as a connection is released.
  void DropConnection() {
    {
      std::lock_guard lock(mutex);
      current = nullptr;
    }
    services.reset();
    locator.reset();
  }

  void Loop() {
    try {
      if (tools->threadInit) tools->threadInit();
    } catch (...) {
      // The jobs then fail one by one.
    }
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return leaving || !jobs.empty(); });
        if (leaving) break;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      job();
    }
    // Jobs still queued when the run left (its disconnection, say) hold this state: dropped
    // here, they would otherwise keep it, and it them, for good.
    std::deque<std::function<void()>> left;
    {
      std::lock_guard lock(mutex);
      left.swap(jobs);
    }
    left.clear();
    DropConnection();
  }
};

WmiThread::WmiThread(std::shared_ptr<const SurveyTools> tools) : state_(std::make_shared<State>()) {
  state_->tools = std::move(tools);
  auto body = [s = state_] { s->Loop(); };
  try {
    if (state_->tools->spawn)
      state_->tools->spawn(std::move(body));
    else
      std::thread(std::move(body)).detach();
    state_->threaded = true;
  } catch (...) {
    // No thread to be had: the jobs run here, and cannot be left behind.
  }
}

WmiThread::~WmiThread() {
  if (state_->threaded)
    LeaveBehind();
  else
    state_->DropConnection();
}

void WmiThread::LeaveBehind() {
  leftBehind_ = true;
  {
    std::lock_guard lock(state_->mutex);
    state_->leaving = true;
    state_->listening = 0;
    state_->results.clear();
    if (state_->current) state_->current->GiveUp();
  }
  state_->changed.notify_all();
}

uint64_t WmiThread::Submit(std::function<void(uint64_t id)> job) {
  uint64_t id;
  {
    std::lock_guard lock(state_->mutex);
    id = ++state_->lastId;
    state_->listening = id;
    state_->results.clear();
    state_->pushed = state_->handled = 0;
    if (state_->threaded) state_->jobs.push_back([job = std::move(job), id] { job(id); });
  }
  if (state_->threaded)
    state_->changed.notify_all();
  else
    job(id);
  return id;
}

WmiThread::Outcome WmiThread::Wait(WorkerRun& run, uint64_t id, wmi::Clock::time_point deadline,
                                   const std::function<void(ClassLine&)>& line,
                                   std::exception_ptr& failure) {
  auto stopListening = [&] {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->listening == id) state_->listening = 0;
    }
    state_->changed.notify_all();
  };
  for (;;) {
    std::deque<Message> batch;
    {
      std::unique_lock lock(state_->mutex);
      while (state_->results.empty()) {
        const auto now = wmi::Clock::now();
        if (now >= deadline) {
          lock.unlock();
          LeaveBehind();
          return Outcome::TimedOut;
        }
        state_->changed.wait_until(lock, std::min(deadline, now + kAbandonPoll));
        if (state_->results.empty()) {
          lock.unlock();
          if (run.Abandoned()) {
            LeaveBehind();
            throw RunAbandoned{};
          }
          if (skipped_ && skipped_()) {
            LeaveBehind();
            throw HostSkipped{};
          }
          lock.lock();
        }
      }
      batch.swap(state_->results);
    }
    for (Message& m : batch) {
      switch (m.kind) {
        case Kind::Line:
          try {
            if (line) line(m.line);
            state_->Handled();
          } catch (const RunAbandoned&) {
            stopListening();
            throw;
          } catch (...) {
            stopListening();
            failure = std::current_exception();
            return Outcome::Failed;
          }
          break;
        case Kind::Done:
          return Outcome::Done;
        case Kind::Failed:
          failure = m.failure;
          try {
            std::rethrow_exception(m.failure);
          } catch (const wmi::EWmiTimeout&) {
            // The backend kept the deadline itself: the connection is still good.
            return Outcome::TimedOut;
          } catch (...) {
          }
          return Outcome::Failed;
      }
    }
  }
}

WmiThread::Outcome WmiThread::Connect(WorkerRun& run, const wmi::ConnectRequest& request,
                                      wmi::Clock::time_point deadline,
                                      std::exception_ptr& failure) {
  const uint64_t id = Submit([s = state_, request](uint64_t job) {
    s->DropConnection();
    try {
      s->locator = s->tools->locators();
      std::unique_ptr<wmi::Services> services = s->locator->ConnectServer(request);
      if (!services) throw wmi::EWmiError("WMI не вернул служб");
      {
        std::lock_guard lock(s->mutex);
        if (!s->leaving) {
          s->current = services.get();
          s->services = std::move(services);
        }
      }
      // Left behind meanwhile: what was connected is let go at once.
      if (services) {
        services.reset();
        return;
      }
      s->Push({job, Kind::Done, {}, nullptr});
    } catch (...) {
      s->Push({job, Kind::Failed, {}, std::current_exception()});
    }
  });
  return Wait(run, id, deadline, nullptr, failure);
}

WmiThread::Outcome WmiThread::Query(WorkerRun& run, const ClassQuery& query,
                                    wmi::Clock::time_point deadline,
                                    const std::function<void(ClassLine&)>& line,
                                    std::exception_ptr& failure) {
  const uint64_t id = Submit([s = state_, query](uint64_t job) {
    try {
      if (!s->services) throw wmi::EWmiError("нет соединения с WMI");
      // Released here, on the thread that got them, before the end is told.
      std::unique_ptr<wmi::ClassObject> classObject =
          s->services->Get(query.className, kWmiAmendedQualifiers);
      if (!classObject) throw wmi::EWmiError("WMI не вернул класса");
      std::unique_ptr<wmi::ObjectSet> instances = classObject->Instances(0);
      if (!instances) throw wmi::EWmiError("WMI не вернул экземпляров");
      for (int32_t k = 1; query.limit <= 0 || k <= query.limit; ++k) {
        if (!s->Wanted(job)) return;
        std::unique_ptr<wmi::Object> instance = instances->Next();
        if (!instance) break;
        for (const auto& property : instance->Properties()) {
          std::string name = property->Name();
          if (!query.wanted.count(name)) continue;
          Message m{job, Kind::Line, {k, std::move(name), PropertyText(*property), 0}, nullptr};
          m.line.count = instances->Count();
          s->Push(std::move(m));
        }
        s->AwaitHandled(job);
      }
      instances.reset();
      classObject.reset();
      s->Push({job, Kind::Done, {}, nullptr});
    } catch (...) {
      s->Push({job, Kind::Failed, {}, std::current_exception()});
    }
  });
  return Wait(run, id, deadline, line, failure);
}

void WmiThread::Disconnect() {
  Submit([s = state_](uint64_t) { s->DropConnection(); });
}

}  // namespace tallix::survey_detail
