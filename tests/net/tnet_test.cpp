// TNet: the walk on its worker, its events on the main thread, stopping and destruction.
#include "net/tnet.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../worker/worker_test_util.h"
#include "base/error.h"
#include "loopback.h"
#include "net/address_range.h"
#include "test_network.h"

namespace tallix::net {
namespace {

using tallix::test::TestNetwork;

// Every event of one TNet in order, checked to arrive on the main thread.
class Recorder {
 public:
  explicit Recorder(TNet& net, std::string provider = "Tallix Test Network") : net_(net) {
    const DWORD main = GetCurrentThreadId();
    net.OnEnumStart = [this, main](THProcess* hp) {
      EXPECT_EQ(GetCurrentThreadId(), main);
      EXPECT_NE(hp, nullptr);
      events.push_back("start");
    };
    net.OnResource = [this, main, provider](const std::string& name, const std::string& comment,
                                            const std::string& given, bool domain) {
      EXPECT_EQ(GetCurrentThreadId(), main);
      EXPECT_EQ(given, provider);
      events.push_back((domain ? "domain " : "server ") + name +
                       (comment.empty() ? "" : " " + comment));
      ++rowsInBatch;
    };
    net.OnBatchEnd = [this] {
      largestBatch = std::max(largestBatch, rowsInBatch);
      rowsInBatch = 0;
      ++batches;
    };
    net.OnProgress = [this](size_t done, size_t total) {
      EXPECT_LE(done, total);
      EXPECT_GE(done, lastDone);
      lastDone = done;
      progress.emplace_back(done, total);
    };
    net.OnEnumTerminate = [this, main](THProcess* hp) {
      EXPECT_EQ(GetCurrentThreadId(), main);
      events.push_back(hp ? "end" : "stopped");
      ++terminates;
    };
  }

  bool WaitForEnd(int timeoutMs = 10000) {
    return PumpUntil([this] { return terminates > 0; }, timeoutMs);
  }

  std::vector<std::string> events;
  std::vector<std::pair<size_t, size_t>> progress;
  size_t lastDone = 0;
  int terminates = 0;
  int batches = 0;
  size_t rowsInBatch = 0;
  size_t largestBatch = 0;

 private:
  TNet& net_;
};

TEST(TNet, EmptyNetworkStartsAndEndsWithNothingBetween) {
  TNet net;
  Recorder r(net);
  EXPECT_FALSE(net.Running());
  net.StartEnum();
  EXPECT_TRUE(net.Running());
  ASSERT_TRUE(r.WaitForEnd());
  EXPECT_FALSE(net.Running());
  EXPECT_EQ(r.events, (std::vector<std::string>{"start", "end"}));
  // The walk's start is passed on: no network at all.
  EXPECT_EQ(net.WalkResult(), 1222ul);
}

TEST(TNet, PassesOnATopLevelThatRefuses) {
  TestNetwork tn("tnet-top-denied");
  tn.Add(0, "network", "", "", "denied");
  tn.Write();
  TNet net;
  Recorder r(net);
  net.StartEnum();
  ASSERT_TRUE(r.WaitForEnd());
  EXPECT_EQ(net.WalkResult(), 5ul);  // ERROR_ACCESS_DENIED
}

TEST(TNet, ReportsInWalkOrderAndCanWalkAgain) {
  TestNetwork tn("tnet-order");
  tn.Add(0, "domain", "WORKGROUP")
      .Add(1, "server", "\\\\ALPHA", "Первый")
      .Add(2, "share", "\\\\ALPHA\\C$")
      .Add(1, "server", "\\\\BETA")
      .Add(0, "domain", "OFFICE")
      .Add(1, "server", "\\\\GAMMA");
  tn.Write();
  TNet net;
  Recorder r(net);
  net.StartEnum();
  net.StartEnum();  // a second start while it runs starts nothing
  ASSERT_TRUE(r.WaitForEnd());
  const std::vector<std::string> walk{"start",
                                      "server \\\\ALPHA Первый",
                                      "server \\\\BETA",
                                      "domain WORKGROUP",
                                      "server \\\\GAMMA",
                                      "domain OFFICE",
                                      "end"};
  EXPECT_EQ(r.events, walk);
  EXPECT_EQ(tn.LogOf("NPOpenEnum\t(top)").size(), 1u);

  r.events.clear();
  r.terminates = 0;
  net.StartEnum();
  ASSERT_TRUE(r.WaitForEnd());
  EXPECT_EQ(r.events, walk);
}

TEST(TNet, StopDuringASlowWalkReportsNothingAfterwards) {
  TestNetwork tn("tnet-stop");
  tn.Add(0, "domain", "SLOW", "", "delay=150");
  for (int i = 0; i < 20; ++i) tn.Add(1, "server", "\\\\S" + std::to_string(i));
  tn.Write();
  TNet net;
  Recorder r(net);
  net.StartEnum();
  ASSERT_TRUE(PumpUntil([&] { return r.events.size() >= 3; }, 10000));  // start and two rows
  net.StopEnum();
  // Raised once, before StopEnum returned.
  EXPECT_EQ(r.terminates, 1);
  EXPECT_EQ(r.events.back(), "stopped");
  EXPECT_FALSE(net.Running());
  const size_t seen = r.events.size();
  net.StopEnum();  // again: nothing
  // The abandoned worker leaves the provider's call, sees it was stopped, and closes what it
  // opened; none of that reaches the events.
  ASSERT_TRUE(PumpUntil([&] { return tn.ClosedCount() == tn.OpenedCount(); }, 10000));
  tallix::test::PumpFor(400);
  EXPECT_EQ(r.events.size(), seen);
  EXPECT_EQ(r.terminates, 1);
  EXPECT_LT(tn.LogOf("NPEnumResource\tSLOW\t0").size(), 20u);
}

TEST(TNet, DestroyingItDuringAWalkRaisesNothing) {
  TestNetwork tn("tnet-destroy");
  tn.Add(0, "domain", "SLOW", "", "delay=100");
  for (int i = 0; i < 20; ++i) tn.Add(1, "server", "\\\\S" + std::to_string(i));
  tn.Write();
  std::vector<std::string> events;
  {
    TNet net;
    net.OnEnumStart = [&](THProcess*) { events.push_back("start"); };
    net.OnResource = [&](const std::string& n, const std::string&, const std::string&, bool) {
      events.push_back(n);
    };
    net.OnEnumTerminate = [&](THProcess*) { events.push_back("end"); };
    net.StartEnum();
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 2; }, 10000));
  }
  const size_t seen = events.size();
  ASSERT_TRUE(PumpUntil([&] { return tn.ClosedCount() == tn.OpenedCount(); }, 10000));
  tallix::test::PumpFor(300);
  EXPECT_EQ(events.size(), seen);
  for (const std::string& e : events) EXPECT_NE(e, "end");
}

TEST(TNet, AFailingHandlerEndsTheWalkWithTheWorkersReport) {
  TestNetwork tn("tnet-throw");
  tn.Add(0, "domain", "D");
  for (int i = 0; i < 5; ++i) tn.Add(1, "server", "\\\\S" + std::to_string(i));
  tn.Write();
  TNet net;
  tallix::test::RecordingBox box;
  net.SetErrorBox(&box);
  Recorder r(net);
  net.OnResource = [&](const std::string& name, const std::string&, const std::string&, bool) {
    r.events.push_back(name);
    if (name == "\\\\S1") throw Exception("нет места");
  };
  net.StartEnum();
  ASSERT_TRUE(r.WaitForEnd());
  tallix::test::PumpFor(200);
  EXPECT_EQ(r.events, (std::vector<std::string>{"start", "\\\\S0", "\\\\S1", "stopped"}));
  EXPECT_EQ(r.terminates, 1);
  ASSERT_EQ(box.Taken().size(), 1u);
  EXPECT_EQ(box.Taken()[0].text,
            "Thread  raised exception class Exception with message 'нет места'.");
  EXPECT_FALSE(net.Running());
}

TEST(TNet, StartFromItsOwnEndEventRunsAFreshWalk) {
  TestNetwork tn("tnet-restart");
  tn.Add(0, "domain", "D").Add(1, "server", "\\\\S");
  tn.Write();
  TNet net;
  Recorder r(net);
  int runs = 0;
  net.OnEnumTerminate = [&](THProcess*) {
    r.events.push_back("end");
    if (++runs < 3) net.StartEnum();
  };
  net.StartEnum();
  ASSERT_TRUE(PumpUntil([&] { return runs == 3; }, 10000));
  const std::vector<std::string> one{"start", "server \\\\S", "domain D", "end"};
  std::vector<std::string> three;
  for (int i = 0; i < 3; ++i) three.insert(three.end(), one.begin(), one.end());
  EXPECT_EQ(r.events, three);
}

TEST(TNet, SweepReportsTheAnsweringAddressesAsServers) {
  test::Listener first("127.77.220.5", 0);
  const uint16_t port = first.Port();
  test::Listener second("127.77.220.9", port);
  TNet net;
  Recorder r(net, "TCP " + std::to_string(port));
  SweepOptions options;
  options.port = port;
  options.timeoutMs = 5000;  // loopback refuses at once: the timeout is never waited out
  net.StartSweep(ParseAddressRange("127.77.220.1-127.77.220.12"), options);
  EXPECT_TRUE(net.Running());
  ASSERT_TRUE(r.WaitForEnd());
  ASSERT_EQ(r.events.size(), 4u);
  EXPECT_EQ(r.events.front(), "start");
  EXPECT_EQ(r.events.back(), "end");
  std::vector<std::string> rows(r.events.begin() + 1, r.events.end() - 1);
  std::sort(rows.begin(), rows.end());
  auto row = [](const std::string& address) {
    const std::string name = ReverseName(address);
    return "server " + (name.empty() ? address : name) + " " + address;
  };
  EXPECT_EQ(rows, (std::vector<std::string>{row("127.77.220.5"), row("127.77.220.9")}));
  ASSERT_FALSE(r.progress.empty());
  EXPECT_EQ(r.progress.back(), std::make_pair(size_t{12}, size_t{12}));
}

TEST(TNet, StopDuringASweepReportsNothingAfterwards) {
  test::Listener listener("127.77.221.1", 0);  // a port of our own, where nothing else listens
  TNet net;
  Recorder r(net, "TCP " + std::to_string(listener.Port()));
  SweepOptions options;
  options.port = listener.Port();
  options.parallel = 4;  // slow enough to be stopped in the middle
  net.StartSweep(ParseAddressRange("127.77.0.0/16"), options);
  ASSERT_TRUE(PumpUntil([&] { return !r.progress.empty(); }, 10000));
  net.StopEnum();
  EXPECT_EQ(r.terminates, 1);
  EXPECT_EQ(r.events.back(), "stopped");
  const size_t events = r.events.size();
  const size_t reports = r.progress.size();
  EXPECT_LT(r.progress.back().first, r.progress.back().second);
  tallix::test::PumpFor(300);
  EXPECT_EQ(r.events.size(), events);
  EXPECT_EQ(r.progress.size(), reports);
}

// Benchmark-style: the figure is printed, not asserted.
TEST(TNet, ThousandServersBenchmark) {
  TestNetwork tn("tnet-1000");
  tn.Add(0, "domain", "WORKGROUP");
  for (int i = 0; i < 1000; ++i) {
    const std::string s = "\\\\HOST-" + std::to_string(i);
    tn.Add(1, "server", s, "Компьютер " + std::to_string(i)).Add(2, "share", s + "\\C$");
  }
  tn.Write();
  SetEnvironmentVariableW(L"TALLIX_TEST_NETWORK_LOG",
                          nullptr);  // no log: its writes would dominate
  TNet net;
  Recorder r(net);
  const auto t0 = std::chrono::steady_clock::now();
  net.StartEnum();
  ASSERT_TRUE(r.WaitForEnd(30000));
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(r.events.size(), 1003u);  // start, 1,000 servers, the domain, end
  EXPECT_EQ(r.events[1001], "domain WORKGROUP");
  EXPECT_EQ(r.events.back(), "end");
  EXPECT_LE(r.largestBatch, TNet::kBatchSize);
  std::printf("[ figure   ] walk of 1,000 servers: %.0f ms, %d batches, largest %zu rows\n", ms,
              r.batches, r.largestBatch);
}

}  // namespace
}  // namespace tallix::net
