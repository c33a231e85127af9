// The sweep against addresses that stay silent (an nftables drop rule on loopback), and the
// benchmark-style runs of a /24 and a /16. These tests hold a ctest lock on nftables.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "loopback.h"
#include "net/address_range.h"
#include "net/tcp_sweep.h"

namespace tallix::net {
namespace {

using test::Listener;
using test::SilentBlock;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Result {
  std::vector<std::string> hits;
  size_t lastDone = 0;
  double seconds = 0;
};

Result Sweep(const std::vector<std::string>& targets, const SweepOptions& options,
             std::function<bool()> stop = nullptr) {
  Result r;
  const auto start = Clock::now();
  TcpSweep(
      targets, options, stop, [&](size_t done, size_t) { r.lastDone = done; },
      [&](const SweepHit& hit) { r.hits.push_back(hit.address); });
  r.seconds = SecondsSince(start);
  std::sort(r.hits.begin(), r.hits.end());
  return r;
}

TEST(TcpSweepSilent, SilentAddressesAreGivenUpAtTheTimeout) {
  Listener answering("127.77.210.10", 0);
  const SilentBlock silent("127.77.210.0/24", answering.Port(), {"127.77.210.10"});
  ASSERT_TRUE(silent.Active()) << silent.Failure();
  SweepOptions options;
  options.port = answering.Port();
  options.timeoutMs = 300;
  const Result r = Sweep({"127.77.210.10", "127.77.210.11", "127.77.210.12"}, options);
  EXPECT_EQ(r.hits, (std::vector<std::string>{"127.77.210.10"}));
  EXPECT_EQ(r.lastDone, 3u);
  EXPECT_GE(r.seconds, 0.29);
  EXPECT_LT(r.seconds, 5.0);
}

TEST(TcpSweepSilent, NeverMoreProbesInFlightThanAllowed) {
  Listener listener("127.77.210.20", 0);
  const SilentBlock silent("127.77.210.0/24", listener.Port(), {});
  ASSERT_TRUE(silent.Active()) << silent.Failure();
  SweepOptions options;
  options.port = listener.Port();
  options.timeoutMs = 200;
  options.parallel = 2;
  // Six silent targets two at a time take three timeouts; all at once would take one.
  const Result r = Sweep(ParseAddressRange("127.77.210.31-127.77.210.36"), options);
  EXPECT_TRUE(r.hits.empty());
  EXPECT_EQ(r.lastDone, 6u);
  EXPECT_GE(r.seconds, 0.59);
}

TEST(TcpSweepSilent, StopEndsTheSweepWithoutWaitingForTimeouts) {
  Listener listener("127.77.210.40", 0);
  const SilentBlock silent("127.77.210.0/24", listener.Port(), {});
  ASSERT_TRUE(silent.Active()) << silent.Failure();
  SweepOptions options;
  options.port = listener.Port();
  options.timeoutMs = 30000;
  const auto start = Clock::now();
  const Result r = Sweep(ParseAddressRange("127.77.210.0/24"), options,
                         [&] { return SecondsSince(start) > 0.3; });
  EXPECT_LT(r.seconds, 5.0);
  EXPECT_LT(r.lastDone, 254u);
}

// Benchmark-style: a /24 with three answering addresses and the rest silent, default options.
TEST(TcpSweepSilent, BenchSlash24) {
  Listener a("127.77.211.5", 0);
  Listener b("127.77.211.100", a.Port());
  Listener c("127.77.211.254", a.Port());
  const std::vector<std::string> answering = {"127.77.211.100", "127.77.211.254", "127.77.211.5"};
  const SilentBlock silent("127.77.211.0/24", a.Port(), answering);
  ASSERT_TRUE(silent.Active()) << silent.Failure();
  SweepOptions options;
  options.port = a.Port();
  const Result r = Sweep(ParseAddressRange("127.77.211.0/24"), options);
  EXPECT_EQ(r.hits, answering);
  EXPECT_EQ(r.lastDone, 254u);
  std::printf(
      "[bench] /24 (254 addresses, 3 answering, 251 silent, timeout %d ms, parallel %d): %.3f s\n",
      options.timeoutMs, options.parallel, r.seconds);
}

// Benchmark-style: 65,536 addresses, three answering and the rest silent, as many probes at
// once as the sweep allows; the descriptors the process holds stay bounded and come back.
TEST(TcpSweepSilent, BenchSlash16) {
  Listener a("127.77.3.3", 0);
  Listener b("127.77.128.9", a.Port());
  Listener c("127.77.255.1", a.Port());
  const std::vector<std::string> answering = {"127.77.128.9", "127.77.255.1", "127.77.3.3"};
  const SilentBlock silent("127.77.0.0/16", a.Port(), answering);
  ASSERT_TRUE(silent.Active()) << silent.Failure();
  const std::vector<std::string> targets = ParseAddressRange("127.77.0.0-127.77.255.255");
  ASSERT_EQ(targets.size(), 65536u);
  SweepOptions options;
  options.port = a.Port();
  options.parallel = kMaxSweepParallel;
  const size_t descriptorsBefore = test::OpenDescriptorCount();
  size_t descriptorsMost = 0;
  Result r;
  const auto start = Clock::now();
  TcpSweep(
      targets, options, nullptr,
      [&](size_t done, size_t) {
        r.lastDone = done;
        descriptorsMost = std::max(descriptorsMost, test::OpenDescriptorCount());
      },
      [&](const SweepHit& hit) { r.hits.push_back(hit.address); });
  r.seconds = SecondsSince(start);
  std::sort(r.hits.begin(), r.hits.end());
  const size_t descriptorsAfter = test::OpenDescriptorCount();
  EXPECT_EQ(r.hits, answering);
  EXPECT_EQ(r.lastDone, 65536u);
  ASSERT_GT(descriptorsBefore, 0u);
  // Beside the probes' sockets Wine opens descriptors of its own (the lookup threads, its file
  // cache) that come and go with the load: a bound far below one socket per target.
  EXPECT_LE(descriptorsMost, descriptorsBefore + kMaxSweepParallel + 256);
  EXPECT_LE(descriptorsAfter, descriptorsBefore + 16);  // lookup threads may still be ending
  std::printf(
      "[bench] 65,536 addresses (3 answering, the rest silent, timeout %d ms, parallel %d): "
      "%.1f s; descriptors %zu before, at most %zu during, %zu after\n",
      options.timeoutMs, options.parallel, r.seconds, descriptorsBefore, descriptorsMost,
      descriptorsAfter);
}

}  // namespace
}  // namespace tallix::net
