#pragma once
// Reverse DNS lookups beside the sweep, a few threads at a time, so that a slow resolver
// holds back neither the probes nor a stop.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tallix::net {

// The name of a numeric address, empty when it has none; may block as long as a resolver does.
using ReverseNameFunction = std::function<std::string(const std::string& numericAddress)>;

class ReverseLookups {
 public:
  using Clock = std::chrono::steady_clock;

  // `lookup` runs on the lookup threads; null: ReverseName.
  explicit ReverseLookups(int maxThreads, ReverseNameFunction lookup = nullptr);
  // Abandons what is still pending: a lookup in progress finishes on its thread and its result
  // goes nowhere.
  ~ReverseLookups();
  ReverseLookups(const ReverseLookups&) = delete;
  ReverseLookups& operator=(const ReverseLookups&) = delete;

  // A job still queued at its deadline is not looked up: it comes back with no name.
  void Submit(size_t id, const std::string& numericAddress,
              Clock::time_point deadline = Clock::time_point::max());
  // Results finished since the last call: id and name (empty when the address has none).
  // Waits up to `waitMs` for the first one when none is ready.
  std::vector<std::pair<size_t, std::string>> TakeDone(int waitMs);
  // Submitted and not yet taken.
  size_t Outstanding() const { return outstanding_; }

 private:
  struct State;
  // A lookup thread's body; it shares the state, so an abandoned lookup still has somewhere to
  // finish.
  static void RunLookups(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  int maxThreads_;
  size_t outstanding_ = 0;
};

}  // namespace tallix::net
