// The sweep against loopback: listeners that answer and addresses where nothing listens.
#include "net/tcp_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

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

Outcome Sweep(const std::vector<std::string>& targets, const SweepOptions& options,
              std::function<bool()> stop = nullptr) {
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
  for (const SweepHit& h : o.hits) EXPECT_EQ(h.dnsName, ReverseName(h.address)) << h.address;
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
