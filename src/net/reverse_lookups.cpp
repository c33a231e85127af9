#include "net/reverse_lookups.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "net/tcp_sweep.h"
#include "platform/socket.h"

namespace tallix::net {

struct ReverseLookups::State {
  struct Job {
    size_t id = 0;
    std::string address;
    Clock::time_point deadline;
  };

  explicit State(ReverseNameFunction f) : lookup(std::move(f)) {}

  const ReverseNameFunction lookup;
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Job> jobs;
  std::vector<std::pair<size_t, std::string>> done;  // id, name
  int threads = 0;
  bool abandoned = false;
};

void ReverseLookups::RunLookups(std::shared_ptr<State> state) {
  platform::WinsockSession winsock;  // the sweep's own session may end before this thread does
  std::unique_lock lock(state->mutex);
  while (!state->abandoned && !state->jobs.empty()) {
    State::Job job = std::move(state->jobs.front());
    state->jobs.pop_front();
    std::string name;
    // Past its deadline the sweep has reported the address without a name already.
    if (Clock::now() < job.deadline) {
      lock.unlock();
      if (winsock.Ok()) name = state->lookup(job.address);
      lock.lock();
    }
    state->done.emplace_back(job.id, std::move(name));
    state->ready.notify_all();
  }
  --state->threads;
}

ReverseLookups::ReverseLookups(int maxThreads, ReverseNameFunction lookup)
    : state_(
          std::make_shared<State>(lookup ? std::move(lookup) : ReverseNameFunction(ReverseName))),
      maxThreads_(maxThreads < 1 ? 1 : maxThreads) {}

ReverseLookups::~ReverseLookups() {
  std::lock_guard lock(state_->mutex);
  state_->abandoned = true;
  state_->jobs.clear();
}

void ReverseLookups::Submit(size_t id, const std::string& numericAddress,
                            Clock::time_point deadline) {
  ++outstanding_;
  std::unique_lock lock(state_->mutex);
  state_->jobs.push_back({id, numericAddress, deadline});
  if (state_->threads >= maxThreads_) return;
  ++state_->threads;
  try {
    std::thread(RunLookups, state_).detach();
  } catch (const std::system_error&) {
    --state_->threads;
    if (state_->threads > 0) return;  // a running thread takes the job
    // No thread at all: look it up here rather than never.
    state_->jobs.pop_back();
    lock.unlock();
    std::string name = state_->lookup(numericAddress);
    lock.lock();
    state_->done.emplace_back(id, std::move(name));
  }
}

std::vector<std::pair<size_t, std::string>> ReverseLookups::TakeDone(int waitMs) {
  std::unique_lock lock(state_->mutex);
  if (state_->done.empty() && waitMs > 0)
    state_->ready.wait_for(lock, std::chrono::milliseconds(waitMs),
                           [&] { return !state_->done.empty(); });
  std::vector<std::pair<size_t, std::string>> out;
  out.swap(state_->done);
  outstanding_ -= out.size();
  return out;
}

}  // namespace tallix::net
