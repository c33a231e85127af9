// The sweep against loopback: listeners that answer and addresses where nothing listens.
#include "net/tcp_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "loopback.h"
#include "net/address_range.h"
#include "net/reverse_lookups.h"

namespace tallix::net {
namespace {

using test::Listener;

struct Outcome {
  std::vector<SweepHit> hits;
  std::vector<std::pair<size_t, size_t>> progress;
  double seconds = 0;

  std::vector<std::string> Addresses() const {
    std::vector<std::string> out;
    for (const SweepHit& h : hits) out.push_back(h.address);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// No test asks the machine's resolver: names come from a resolver of the test's own, or none
// is asked.
Outcome Sweep(const std::vector<std::string>& targets, SweepOptions options,
              std::function<bool()> stop = nullptr) {
  if (!options.reverseName) options.reverseNames = false;
  Outcome o;
  const auto start = std::chrono::steady_clock::now();
  TcpSweep(
      targets, options, stop,
      [&](size_t done, size_t total) { o.progress.emplace_back(done, total); },
      [&](const SweepHit& hit) { o.hits.push_back(hit); });
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return o;
}

TEST(TcpSweep, ReportsExactlyTheAddressesThatListen) {
  Listener first("127.77.209.10", 0);
  const uint16_t port = first.Port();
  Listener second("127.77.209.20", port);
  Listener third("127.77.209.33", port);
  SweepOptions options;
  options.port = port;
  options.timeoutMs = 20000;  // a refusal must end a probe, not the timeout
  options.parallel = 8;       // fewer than the targets: slots are reused
  const Outcome o = Sweep(ParseAddressRange("127.77.209.1-127.77.209.40"), options);
  EXPECT_EQ(o.Addresses(),
            (std::vector<std::string>{"127.77.209.10", "127.77.209.20", "127.77.209.33"}));
  for (const SweepHit& h : o.hits) EXPECT_EQ(h.dnsName, "") << h.address;
  ASSERT_FALSE(o.progress.empty());
  EXPECT_EQ(o.progress.back(), std::make_pair(size_t{40}, size_t{40}));
  for (size_t i = 1; i < o.progress.size(); ++i)
    EXPECT_LE(o.progress[i - 1].first, o.progress[i].first);
  EXPECT_LT(o.seconds, 10.0);
}

TEST(TcpSweep, AnotherPortFindsNothing) {
  Listener listener("127.77.209.50", 0);
  Listener other("127.77.209.51", 0);  // a port of its own: not the one probed
  SweepOptions options;
  options.port = listener.Port();
  const Outcome o = Sweep({"127.77.209.51"}, options);
  EXPECT_TRUE(o.hits.empty());
  EXPECT_EQ(o.progress.back(), std::make_pair(size_t{1}, size_t{1}));
}

TEST(TcpSweep, TargetsThatAreNoAddressesAreCountedAndSkipped) {
  Listener listener("127.77.209.60", 0);
  SweepOptions options;
  options.port = listener.Port();
  const Outcome o = Sweep({"", std::string("127.77.209.60\0x", 15), "127.77.209.60"}, options);
  EXPECT_EQ(o.Addresses(), (std::vector<std::string>{"127.77.209.60"}));
  EXPECT_EQ(o.progress.back(), std::make_pair(size_t{3}, size_t{3}));
}

TEST(TcpSweep, NothingToDo) {
  const Outcome o = Sweep({}, SweepOptions());
  EXPECT_TRUE(o.hits.empty());
  EXPECT_EQ(o.progress, (std::vector<std::pair<size_t, size_t>>{{0, 0}}));
}

TEST(TcpSweep, StopBeforeTheFirstProbe) {
  Listener listener("127.77.209.70", 0);
  SweepOptions options;
  options.port = listener.Port();
  const Outcome o = Sweep({"127.77.209.70"}, options, [] { return true; });
  EXPECT_TRUE(o.hits.empty());
  EXPECT_EQ(o.progress.back().first, 0u);
}

TEST(TcpSweep, OptionsOutOfBoundsAreClamped) {
  Listener listener("127.77.209.80", 0);
  SweepOptions options;
  options.port = listener.Port();
  options.parallel = 0;
  options.timeoutMs = -5;
  EXPECT_EQ(Sweep({"127.77.209.80", "127.77.209.81"}, options).Addresses(),
            (std::vector<std::string>{"127.77.209.80"}));
  options.parallel = 1000000;
  EXPECT_EQ(Sweep({"127.77.209.80", "127.77.209.81"}, options).Addresses(),
            (std::vector<std::string>{"127.77.209.80"}));
}

// A resolver of the test's own: some names come at once, some late, some never (until the
// gate opens at the end of the test, so that no lookup thread outlives the process's work).
class FakeResolver {
 public:
  struct Answer {
    std::string name;
    int delayMs = 0;  // -1: never
  };
  explicit FakeResolver(std::map<std::string, Answer> answers) : state_(std::make_shared<State>()) {
    state_->answers = std::move(answers);
  }
  ~FakeResolver() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->gate.notify_all();
  }
  // What the sweep calls; it may outlive the resolver object, not its state.
  std::function<std::string(const std::string&)> Function() const {
    return [state = state_](const std::string& address) {
      ++state->calls;
      const auto it = state->answers.find(address);
      if (it == state->answers.end()) return std::string();
      std::unique_lock lock(state->mutex);
      if (it->second.delayMs < 0)
        state->gate.wait(lock, [&] { return state->open; });
      else
        state->gate.wait_for(lock, std::chrono::milliseconds(it->second.delayMs),
                             [&] { return state->open; });
      return it->second.name;
    };
  }
  int Calls() const { return state_->calls; }

 private:
  struct State {
    std::map<std::string, Answer> answers;
    std::mutex mutex;
    std::condition_variable gate;
    bool open = false;
    std::atomic<int> calls{0};
  };
  std::shared_ptr<State> state_;
};

std::vector<std::string> InOrder(const Outcome& o) {
  std::vector<std::string> out;
  for (const SweepHit& h : o.hits) out.push_back(h.address + " " + h.dnsName);
  return out;
}

TEST(TcpSweep, HitsComeInRangeOrderAndANameThatDoesNotComeInTimeIsLeftOut) {
  Listener first("127.77.209.90", 0);
  const uint16_t port = first.Port();
  Listener second("127.77.209.95", port);
  Listener third("127.77.209.99", port);
  // The first address's name never comes, the second's late, the third's at once: as they
  // come, the hits would be reported backwards.
  FakeResolver resolver({{"127.77.209.90", {"ninety.test", -1}},
                         {"127.77.209.95", {"ninety-five.test", 300}},
                         {"127.77.209.99", {"ninety-nine.test", 0}}});
  SweepOptions options;
  options.port = port;
  options.nameTimeoutMs = 1500;
  options.reverseName = resolver.Function();
  const Outcome o = Sweep(ParseAddressRange("127.77.209.88-127.77.209.100"), options);
  EXPECT_EQ(InOrder(o),
            (std::vector<std::string>{"127.77.209.90 ", "127.77.209.95 ninety-five.test",
                                      "127.77.209.99 ninety-nine.test"}));
  // The sweep waited for the missing name as long as it is given, and not for ever.
  EXPECT_GE(o.seconds, 1.4);
  EXPECT_LT(o.seconds, 10.0);
  EXPECT_EQ(resolver.Calls(), 3);
}

TEST(TcpSweep, ManyAnswersWithAResolverThatNeverAnswersWaitOneDeadline) {
  // More hits than lookup threads: those still queued at their deadline are not looked up.
  std::vector<std::unique_ptr<Listener>> listeners;
  std::map<std::string, FakeResolver::Answer> answers;
  std::vector<std::string> expected;
  uint16_t port = 0;
  for (int i = 1; i <= 60; ++i) {
    const std::string address = "127.77.214." + std::to_string(i);
    listeners.push_back(std::make_unique<Listener>(address, port));
    port = listeners.back()->Port();
    answers[address] = {"never.test", -1};
    expected.push_back(address + " ");
  }
  FakeResolver resolver(answers);
  SweepOptions options;
  options.port = port;
  options.nameTimeoutMs = 1000;
  options.reverseName = resolver.Function();
  const Outcome o = Sweep(ParseAddressRange("127.77.214.1-127.77.214.60"), options);
  EXPECT_EQ(InOrder(o), expected);
  EXPECT_LT(o.seconds, 5.0);  // one deadline, not one a hit or one a thread's round
  EXPECT_LT(resolver.Calls(), 60);
}

// Benchmark-style: 1,000 answering addresses and a resolver that never answers. Waiting for
// each name in turn took 96 s where the probes took 1 s; now one deadline is the price.
TEST(TcpSweep, ThousandAnswersAndASilentResolverBenchmark) {
  std::vector<std::unique_ptr<Listener>> listeners;
  std::map<std::string, FakeResolver::Answer> answers;
  uint16_t port = 0;
  const std::vector<std::string> targets = ParseAddressRange("127.77.216.1-127.77.219.232");
  ASSERT_EQ(targets.size(), 1000u);
  for (const std::string& address : targets) {
    listeners.push_back(std::make_unique<Listener>(address, port, 4));
    port = listeners.back()->Port();
    answers[address] = {"never.test", -1};
  }
  FakeResolver resolver(answers);
  SweepOptions options;
  options.port = port;
  options.parallel = kMaxSweepParallel;
  options.reverseName = resolver.Function();
  const Outcome o = Sweep(targets, options);
  ASSERT_EQ(o.hits.size(), 1000u);
  for (size_t i = 0; i < o.hits.size(); ++i) {
    ASSERT_EQ(o.hits[i].address, targets[i]);
    ASSERT_EQ(o.hits[i].dnsName, "");
  }
  EXPECT_LT(o.seconds, 30.0);
  std::printf("[ figure   ] 1,000 answering addresses, no name ever comes: %.2f s (2 s deadline)\n",
              o.seconds);
}

TEST(TcpSweep, WithoutNamesNoLookupIsMade) {
  Listener first("127.77.209.110", 0);
  Listener second("127.77.209.105", first.Port());
  FakeResolver resolver({{"127.77.209.105", {"late.test", -1}}});
  SweepOptions options;
  options.port = first.Port();
  options.reverseNames = false;
  options.reverseName = resolver.Function();
  const Outcome o = Sweep(ParseAddressRange("127.77.209.104-127.77.209.111"), options);
  EXPECT_EQ(InOrder(o), (std::vector<std::string>{"127.77.209.105 ", "127.77.209.110 "}));
  EXPECT_EQ(resolver.Calls(), 0);
  EXPECT_LT(o.seconds, 5.0);
}

TEST(TcpSweep, AStopReportsWhatWasFoundWithoutWaitingForNames) {
  Listener first("127.77.209.120", 0);
  FakeResolver resolver({{"127.77.209.120", {"never.test", -1}}});
  SweepOptions options;
  options.port = first.Port();
  options.nameTimeoutMs = 60000;
  options.reverseName = resolver.Function();
  const auto start = std::chrono::steady_clock::now();
  const Outcome o = Sweep({"127.77.209.120", "127.77.209.121"}, options, [&] {
    return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500);
  });
  EXPECT_EQ(InOrder(o), (std::vector<std::string>{"127.77.209.120 "}));
  EXPECT_LT(o.seconds, 10.0);
}

TEST(ReverseLookups, EveryLookupComesBackOnceAndAnAbandonedOneGoesNowhere) {
  // Only lookups of loopback addresses: the hosts file answers them.
  std::vector<std::string> names(40);
  {
    ReverseLookups lookups(3);
    for (size_t i = 0; i < names.size(); ++i) lookups.Submit(i, "127.0.0.1");
    for (int rounds = 0; lookups.Outstanding() > 0 && rounds < 200; ++rounds)
      for (auto& [id, name] : lookups.TakeDone(50)) {
        ASSERT_LT(id, names.size());
        EXPECT_EQ(names[id], "") << "twice: " << id;
        names[id] = name;
      }
    EXPECT_EQ(lookups.Outstanding(), 0u);
  }
  for (const std::string& name : names) EXPECT_EQ(name, "localhost");

  // Given up with lookups still queued and running: the threads finish on their own.
  auto abandoned = std::make_unique<ReverseLookups>(2);
  for (size_t i = 0; i < 100; ++i) abandoned->Submit(i, "127.0.0.1");
  abandoned.reset();
}

TEST(TcpSweep, ReverseNames) {
  // Only lookups of loopback addresses: the hosts file answers them.
  EXPECT_EQ(ReverseName("127.0.0.1"), "localhost");
  EXPECT_EQ(ReverseName(""), "");
  EXPECT_EQ(ReverseName("not an address"), "");
}

}  // namespace
}  // namespace tallix::net
