#pragma once
// Reverse DNS lookups beside the sweep, a few threads at a time, so that a slow resolver
// holds back neither the probes nor a stop.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tallix::net {

class ReverseLookups {
 public:
  explicit ReverseLookups(int maxThreads);
  // Abandons what is still pending: a lookup in progress finishes on its thread and its result
  // goes nowhere.
  ~ReverseLookups();
  ReverseLookups(const ReverseLookups&) = delete;
  ReverseLookups& operator=(const ReverseLookups&) = delete;

  void Submit(size_t id, const std::string& numericAddress);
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
