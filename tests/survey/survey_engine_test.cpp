#include "survey/survey_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "model/hash.h"
#include "text/datetime.h"
#include "tree_builder.h"
#include "wmi_double.h"
#include "worker_harness.h"

namespace tallix {
namespace {

using testing::CountingWorker;
using testing::FakeProperty;
using testing::FakeWmi;
using testing::WorkerHarness;
using testing::WorkerStats;

FakeProperty Str(std::string name, std::string text) {
  return {std::move(name), wmi::Variant::Str(std::move(text)), wmi::kCimString};
}
FakeProperty Int(std::string name, int64_t v) {
  return {std::move(name), wmi::Variant::Int(v), wmi::kCimSInt32};
}

std::vector<std::string> Lines(const TStrings& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.emplace_back(s[i]);
  return out;
}
using V = std::vector<std::string>;

// The events of each host in their order ("end" under ""): what several hosts at once
// keep of the order of one host after the other.
std::map<std::string, V> PerHost(const V& list) {
  std::map<std::string, V> out;
  for (const auto& e : list) {
    const size_t blank = e.find(' ');
    const size_t end = e.find(' ', blank + 1);
    out[blank == std::string::npos ? "" : e.substr(blank + 1, end - blank - 1)].push_back(e);
  }
  return out;
}

// The host threads of a survey of several hosts at once, joined by the test.
class HostThreads {
 public:
  ~HostThreads() { JoinAll(); }
  ThreadSpawner Spawner() {
    return [this](std::function<void()> body) {
      std::lock_guard lock(mutex_);
      threads_.emplace_back(std::move(body));
    };
  }
  void JoinAll() {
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

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

// A worker of the test program (see WorkerKinds) and the hosts surveyed at once.
struct SurveyCase {
  testing::WorkerKind kind;
  int parallel = 1;
};
void PrintTo(const SurveyCase& c, std::ostream* os) { *os << c.kind.name << " x" << c.parallel; }
std::vector<SurveyCase> Cases(std::vector<int> parallel) {
  std::vector<SurveyCase> out;
  for (const auto& kind : testing::WorkerKinds())
    for (int n : parallel) out.push_back({kind, n});
  return out;
}
std::string CaseName(const ::testing::TestParamInfo<SurveyCase>& info) {
  return info.param.kind.name + (info.param.parallel == 1
                                     ? std::string()
                                     : "_AtOnce" + std::to_string(info.param.parallel));
}

// Every case runs against each worker of the test program.
class Survey : public ::testing::TestWithParam<SurveyCase> {
 protected:
  void SetUp() override { SetUpAtOnce(GetParam().parallel); }
  // The set-up with `hosts` surveyed at once.
  void SetUpAtOnce(int hosts) {
    parallel = hosts;
    main = GetParam().kind.make();
    root = std::make_unique<TTallix>();
    auto w = std::make_unique<CountingWorker>(main->MakeWorker());
    worker = w.get();
    stats = w->Stats();
    SurveyTools tools{.locators = wmi->Factory(),
                      .threadInit =
                          [this] {
                            ++threadInits;
                            if (std::this_thread::get_id() == main->MainId()) ++offWorker;
                          },
                      .parallel = parallel,
                      .spawn = hostThreads.Spawner(),
                      .sweep = sweep};
    root->AttachEngine(std::make_unique<WmiSurveyEngine>(std::move(tools), std::move(w)));
    root->OnConnect = [this](THost& h) { Log("connect " + h.Caption); };
    root->OnDisconnect = [this](THost& h) { Log("disconnect " + h.Caption); };
    root->OnGetInfo = [this](THost& h, TItem& c, TValue& v, int32_t k, int32_t n) {
      Log("info " + h.Caption + " " + c.Caption + " " + v.Caption + " " + std::to_string(k) + "/" +
          std::to_string(n));
    };
    root->OnGetInfoTerminate = [this] { Log("end"); };
    root->OnClassGivenUp = [this](THost& h, TItem& c, int32_t seconds) {
      Log("gave up " + h.Caption + " " + c.Caption + " " + std::to_string(seconds));
    };
  }
  void SetDeadlines(std::chrono::milliseconds classTimeout, std::chrono::milliseconds hostTimeout) {
    dynamic_cast<WmiSurveyEngine&>(*root->Engine()).SetLimits(parallel, classTimeout, hostTimeout);
  }
  void TearDown() override {
    wmi->OpenAllGates();
    root.reset();
    JoinAll();
  }

  // Waits until every run's thread has let go of the tree and the WMI double.
  void JoinAll() {
    main->JoinAll();
    hostThreads.JoinAll();
    EXPECT_TRUE(stats->WaitUntilAllLeft());
  }

  void Log(std::string event) {
    if (std::this_thread::get_id() != main->MainId()) ++offMain;
    events.push_back(std::move(event));
  }

  THost* Host(const std::string& name, bool enabled = true) {
    return testing::AddHost(*root, {.name = name, .caption = name, .enabled = enabled});
  }
  // A class with its properties; each starts with the line "old" from an earlier survey.
  TItem* Class(THost* host, const std::string& name, const std::vector<std::string>& props,
               bool enabled = true) {
    TItem* c = testing::AddClass(*host, {.name = name, .caption = name, .enabled = enabled});
    for (const auto& p : props) testing::AddValue(*c, {.name = p, .caption = p, .values = {"old"}});
    return c;
  }
  TValue* Value(TItem* c, int i) { return As<TValue>(c->Child(i)); }

  void RunToEnd() {
    root->StartSurvey();
    ASSERT_TRUE(main->PumpUntil([&] { return !root->Active(); }));
  }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  // The events in order for one host after the other; each host's in order, and the end
  // last, for several hosts at once.
  void ExpectEvents(const V& expected) {
    if (parallel == 1) {
      EXPECT_EQ(events, expected);
      return;
    }
    EXPECT_EQ(PerHost(events), PerHost(expected));
    if (expected.back() == "end") {
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(events.back(), "end");
    }
  }

  int parallel = 1;
  // The runs' sweep of the remote hosts, given to the engine of the next SetUpAtOnce.
  decltype(SurveyTools::sweep) sweep;

  std::unique_ptr<WorkerHarness> main;  // first: outlives the threads' users
  HostThreads hostThreads;
  std::shared_ptr<FakeWmi> wmi = std::make_shared<FakeWmi>();
  std::unique_ptr<TTallix> root;
  CountingWorker* worker = nullptr;  // owned by the root's engine
  std::shared_ptr<WorkerStats> stats;
  std::vector<std::string> events;
  std::atomic<int> offMain{0}, threadInits{0}, offWorker{0};
};

// The cases that hold alike for one host after the other and for several hosts at once.
class SurveyAtOnce : public Survey {};

TEST_P(SurveyAtOnce, RecordsEveryListedPropertyOfEveryInstanceWithEventsInOrder) {
  auto& local = wmi->hosts["."];
  local.classes["Win32_BIOS"].instances = {
      {Str("Manufacturer", "Acme"), Str("Unlisted", "x"), Str("Version", "1.0")}};
  local.classes["Win32_Disk"].instances = {{Str("Name", "C:"), Int("Size", 100)},
                                           {Str("Name", "C:"), Int("Size", 200)}};
  THost* h = Host(".");
  TItem* bios = Class(h, "Win32_BIOS", {"Manufacturer", "Version", "NotReported"});
  TItem* disk = Class(h, "Win32_Disk", {"Name", "Size"});
  Host("off", false);
  const double before = NowDateTime();

  RunToEnd();

  EXPECT_EQ(events,
            (V{"connect .", "info . Win32_BIOS Manufacturer 1/1", "info . Win32_BIOS Version 1/1",
               "info . Win32_Disk Name 1/2", "info . Win32_Disk Size 1/2",
               "info . Win32_Disk Name 2/2", "info . Win32_Disk Size 2/2", "disconnect .", "end"}));
  EXPECT_EQ(offMain, 0);
  EXPECT_EQ(Lines(Value(bios, 0)->Values), V{"Acme"});
  EXPECT_EQ(Lines(Value(bios, 1)->Values), V{"1.0"});
  EXPECT_EQ(Lines(Value(bios, 2)->Values), V{});  // listed, not reported: cleared
  EXPECT_EQ(Lines(Value(disk, 1)->Values), (V{"100", "200"}));
  // Equal texts get distinct tags.
  const TStrings& names = Value(disk, 0)->Values;
  ASSERT_EQ(Lines(names), (V{"C:", "C:"}));
  EXPECT_EQ(names.Hash(0), StrHash("C:"));
  TStrings first;
  first.Add("C:", StrHash("C:"));
  EXPECT_EQ(names.Hash(1), UniqueStrHash("C:", first));
  // The snapshot holds what the survey before left.
  EXPECT_EQ(Lines(Value(bios, 2)->LastValues), V{"old"});
  const double after = NowDateTime();
  EXPECT_GE(Value(bios, 0)->LastUpdate, before);
  EXPECT_LE(Value(bios, 0)->LastUpdate, after);
  EXPECT_EQ(Value(bios, 2)->LastUpdate, 0);

  EXPECT_EQ(root->NextHost, 0);
  EXPECT_EQ(threadInits, 2);  // the run's thread and the thread of its WMI calls
  EXPECT_EQ(offWorker, 0);
  EXPECT_EQ(stats->lastPriority, WorkerPriority::Idle);
  const auto connects = wmi->Calls("ConnectServer");
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_EQ(connects[0].arg, "root\\CIMV2");
  EXPECT_EQ(connects[0].flags, wmi::kWbemConnectUseMaxWait);
  EXPECT_NE(connects[0].thread, main->MainId());
  for (const auto& get : wmi->Calls("Get")) EXPECT_EQ(get.flags, 0x20000);
  for (const auto& inst : wmi->Calls("Instances")) EXPECT_EQ(inst.flags, 0);
  EXPECT_EQ(wmi->Calls("Get").size(), 2u);
}

TEST_P(SurveyAtOnce, AnEndedSurveyKeepsNothingOfItsHosts) {
  // Each host's WMI thread is left with its disconnection still queued; what it holds must go
  // with the thread, or every survey would keep its hosts' state, and the engine's tools, for good.
  TItem* last = nullptr;
  for (const char* name : {".", "pc1", "pc2"}) {
    wmi->hosts[name].classes["Win32_BIOS"].instances = {{Str("Version", "1.0")}};
    last = Class(Host(name), "Win32_BIOS", {"Version"});
  }
  RunToEnd();
  ASSERT_EQ(Lines(Value(last, 0)->Values), V{"1.0"});
  root.reset();
  JoinAll();
  EXPECT_EQ(wmi.use_count(), 1);
}

TEST_P(SurveyAtOnce, ConnectsToThisMachineWithoutTheAccountAndToOthersWithIt) {
  struct Case {
    const char* name;
    const char* server;
    bool account;
  };
  const Case cases[] = {
      {".", ".", false},
      {"127.0.0.1", ".", false},
      {"localhost", ".", false},
      {"LocalHost", ".", false},
      {"LOCALHOST", ".", false},
      {" localhost", " localhost", true},
      {"localhost ", "localhost ", true},
      {"127.0.0.1 ", "127.0.0.1 ", true},
      {"pc1", "pc1", true},
  };
  for (const auto& c : cases) Host(c.name);
  root->User = "admin";
  root->Password = "secret";

  RunToEnd();

  // Several hosts at once connect in any order.
  std::multiset<V> expected, seen;
  for (const auto& c : cases)
    expected.insert({c.server, c.account ? "admin" : "", c.account ? "secret" : "", "", ""});
  for (const auto& call : wmi->Calls("ConnectServer"))
    seen.insert({call.server, call.user, call.password, call.locale, call.authority});
  EXPECT_EQ(seen, expected);
  // Every host works on a locator of its own, also after a failed connection.
  EXPECT_EQ(wmi->LocatorsMade(), static_cast<int>(std::size(cases)));
}

TEST_P(SurveyAtOnce, FailuresGiveUpOnlyTheirHostOrClass) {
  wmi->hosts["pc"].account = {{"admin", "right"}};
  wmi->hosts["pc"].classes["Win32_BIOS"].instances = {{Str("Version", "pc")}};
  auto& local = wmi->hosts["."].classes;
  wmi::Variant boolArray = wmi::Variant::Arr({wmi::Variant::Bool(true)});
  local["Win32_Bad"].instances = {{Str("A", "a1"), Str("B", "b1")},
                                  {Str("A", "a2"), {"B", boolArray, wmi::kCimBoolean, false}},
                                  {Str("A", "a3"), Str("B", "b3")}};
  local["Win32_Unreadable"].instances = {{{"P", wmi::Variant::Str("p"), wmi::kCimString, true}}};
  local["Win32_OK"].instances = {{Str("Q", "q")}};
  local["Win32_Off"].instances = {{Str("R", "new")}};

  TItem* down = Class(Host("down"), "Win32_BIOS", {"Version"});
  root->User = "admin";
  root->Password = "wrong";
  TItem* refused = Class(Host("pc"), "Win32_BIOS", {"Version"});
  THost* h = Host(".");
  TItem* gone = Class(h, "Win32_Gone", {"X"});
  TItem* bad = Class(h, "Win32_Bad", {"A", "B", "C"});
  TItem* unreadable = Class(h, "Win32_Unreadable", {"P"});
  TItem* ok = Class(h, "Win32_OK", {"Q"});
  TItem* off = Class(h, "Win32_Off", {"R"}, false);

  RunToEnd();

  ExpectEvents({"connect down", "disconnect down", "connect pc", "disconnect pc", "connect .",
                "info . Win32_Bad A 1/3", "info . Win32_Bad B 1/3", "info . Win32_Bad A 2/3",
                "info . Win32_OK Q 1/1", "disconnect .", "end"});
  // Hosts that were never reached keep their values.
  EXPECT_EQ(Lines(Value(down, 0)->Values), V{"old"});
  EXPECT_EQ(Lines(Value(refused, 0)->Values), V{"old"});
  // A class that fails keeps what it added; the rest stays cleared.
  EXPECT_EQ(Lines(Value(gone, 0)->Values), V{});
  EXPECT_EQ(Lines(Value(bad, 0)->Values), (V{"a1", "a2"}));
  EXPECT_EQ(Lines(Value(bad, 1)->Values), V{"b1"});
  EXPECT_EQ(Lines(Value(bad, 2)->Values), V{});
  EXPECT_EQ(Lines(Value(unreadable, 0)->Values), V{});
  EXPECT_EQ(Lines(Value(gone, 0)->LastValues), V{"old"});
  EXPECT_EQ(Lines(Value(ok, 0)->Values), V{"q"});
  // A disabled class is not asked for and keeps its values.
  EXPECT_EQ(Lines(Value(off, 0)->Values), V{"old"});
  for (const auto& get : wmi->Calls("Get")) {
    EXPECT_NE(get.arg, "Win32_Off");
  }
}

TEST_P(SurveyAtOnce, HostsGivenUpAreToldWithTheirReasonBeforeTheirDisconnection) {
  wmi->hosts["pc"].account = {{"admin", "right"}};
  wmi->hosts["bare"];  // answers, but has none of the classes asked for
  wmi->hosts["."].classes["Win32_OK"].instances = {{Str("Q", "q")}};
  root->OnHostGivenUp = [this](THost& h, const std::string& reason) {
    Log("gave-up " + h.Caption + " (" + reason + ")");
  };
  Class(Host("down"), "Win32_BIOS", {"Version"});
  root->User = "admin";
  root->Password = "wrong";
  Class(Host("pc"), "Win32_BIOS", {"Version"});
  THost* bare = Host("bare");
  Class(bare, "Win32_Gone", {"X"});
  Class(bare, "Win32_AlsoGone", {"Y"});
  THost* local = Host(".");
  Class(local, "Win32_Gone", {"X"});  // one class failing does not give the host up
  Class(local, "Win32_OK", {"Q"});

  RunToEnd();

  ExpectEvents({"connect down", "gave-up down (The RPC server is unavailable.)", "disconnect down",
                "connect pc", "gave-up pc (Access denied)", "disconnect pc", "connect bare",
                "gave-up bare (Win32_AlsoGone: Not found)", "disconnect bare", "connect .",
                "info . Win32_OK Q 1/1", "disconnect .", "end"});
}

TEST_P(SurveyAtOnce, LimitCapsTheInstancesReadButNotTheirCount) {
  struct Case {
    int32_t limit;
    int lines;
    size_t nexts;  // instances asked for, the end of the set included
  };
  for (const Case c :
       {Case{-1, 3, 4}, Case{0, 3, 4}, Case{1, 1, 1}, Case{2, 2, 2}, Case{5, 3, 4}}) {
    SCOPED_TRACE(c.limit);
    TearDown();
    wmi = std::make_shared<FakeWmi>();
    events.clear();
    SetUp();
    wmi->hosts["."].classes["Win32_X"].instances = {{Int("N", 1)}, {Int("N", 2)}, {Int("N", 3)}};
    TItem* x = Class(Host("."), "Win32_X", {"N"});
    root->Limit = c.limit;

    RunToEnd();

    EXPECT_EQ(Value(x, 0)->Values.Count(), c.lines);
    EXPECT_EQ(wmi->Calls("Next").size(), c.nexts);
    for (const auto& e : events) {
      if (e.rfind("info", 0) == 0) {
        EXPECT_EQ(e.substr(e.size() - 2), "/3");
      }
    }
  }
}

TEST_P(SurveyAtOnce, FailingHandlersGiveUpTheirHostOrClass) {
  auto& classes = wmi->hosts["."].classes;
  classes["Win32_X"].instances = {{Str("A", "a1"), Str("B", "b1")}};
  classes["Win32_Y"].instances = {{Str("C", "c1")}};
  TItem* first = Class(Host("."), "Win32_X", {"A"});
  THost* second = Host("localhost");
  TItem* x = Class(second, "Win32_X", {"A", "B"});
  TItem* y = Class(second, "Win32_Y", {"C"});
  root->OnConnect = [this](THost& h) {
    Log("connect " + h.Caption);
    if (h.Name == ".") throw Exception("connect handler failed");
  };
  root->OnGetInfo = [this](THost& h, TItem& c, TValue& v, int32_t, int32_t) {
    Log("info " + h.Caption + " " + c.Caption + " " + v.Caption);
    if (v.Name == "A") throw Exception("value handler failed");
  };

  RunToEnd();

  ExpectEvents({"connect .", "disconnect .", "connect localhost", "info localhost Win32_X A",
                "info localhost Win32_Y C", "disconnect localhost", "end"});
  EXPECT_EQ(Lines(Value(first, 0)->Values), V{"old"});
  EXPECT_EQ(Lines(Value(x, 0)->Values), V{"a1"});  // added before its handler failed
  EXPECT_EQ(Lines(Value(x, 1)->Values), V{});
  EXPECT_EQ(Lines(Value(y, 0)->Values), V{"c1"});
}

TEST_P(SurveyAtOnce, TreeWithoutEnabledHostsEndsAtOnce) {
  TItem* c = Class(Host(".", false), "Win32_BIOS", {"Version"});
  Value(c, 0)->LastValues.Clear();
  root->NextHost = 0;

  RunToEnd();

  EXPECT_EQ(events, V{"end"});
  EXPECT_TRUE(wmi->Calls().empty());
  EXPECT_EQ(Lines(Value(c, 0)->LastValues), V{"old"});  // the snapshot was still taken
}

TEST_P(SurveyAtOnce, StopAbandonsTheRunAndNothingLandsAfterIt) {
  wmi->hosts["."].classes["Win32_A"].instances = {{Str("A", "a")}};
  wmi->hosts["."].classes["Win32_B"].instances = {{Str("B", "b")}};
  TItem* a = Class(Host("."), "Win32_A", {"A"});
  TItem* b = Class(Host("localhost"), "Win32_B", {"B"});
  auto gate = wmi->BlockAt("Get", ".", "Win32_B");

  root->StartSurvey();
  ASSERT_TRUE(main->PumpUntil([&] { return gate->Reached() && Count("disconnect .") == 1; }));
  ASSERT_EQ(root->NextHost, 2);
  root->StopSurvey();

  // Raised within StopSurvey, once, and the survey is over.
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(Count("end"), 1);
  EXPECT_FALSE(root->Active());
  EXPECT_EQ(root->NextHost, 0);
  const double stamp = Value(b, 0)->LastUpdate;

  gate->Open();
  JoinAll();
  main->PumpPending();
  EXPECT_EQ(Count("end"), 1);
  ExpectEvents({"connect .", "info . Win32_A A 1/1", "disconnect .", "connect localhost", "end"});
  EXPECT_EQ(Lines(Value(b, 0)->Values), V{});  // cleared before the stop, never filled
  EXPECT_EQ(Value(b, 0)->LastUpdate, stamp);
  EXPECT_EQ(Lines(Value(a, 0)->Values), V{"a"});

  // A new start begins at the first host again.
  events.clear();
  RunToEnd();
  EXPECT_EQ(Count("connect ."), 1);
  if (parallel == 1) {
    EXPECT_EQ(events.front(), "connect .");
  }
  EXPECT_EQ(Lines(Value(b, 0)->Values), V{"b"});
  EXPECT_EQ(Count("end"), 1);
}

TEST_P(SurveyAtOnce, StopDropsAnUpdateStillWaitingForTheMainThread) {
  wmi->hosts["."].classes["Win32_A"].instances = {{Str("A", "a")}};
  Class(Host("."), "Win32_A", {"A"});
  Class(Host("localhost"), "Win32_A", {"A"});

  root->StartSurvey();
  // The worker now waits for an OnConnect to run on the main thread; at once, the other
  // host's waits behind it.
  for (int i = 0; i < 1000 && !main->HasPending(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(main->HasPending());
  root->StopSurvey();
  JoinAll();
  main->PumpPending();

  EXPECT_EQ(events, V{"end"});
  EXPECT_TRUE(wmi->Calls().empty());
}

TEST_P(Survey, SkipGivesUpTheHostAndGoesOnWithANewSnapshot) {
  auto& classes = wmi->hosts["."].classes;
  classes["Win32_A"].instances = {{Str("A", "a")}};
  classes["Win32_B"].instances = {{Str("B", "b")}};
  classes["Win32_C"].instances = {{Str("C", "c1")}, {Str("C", "c2")}};
  classes["Win32_D"].instances = {{Str("D", "d")}};
  classes["Win32_E"].instances = {{Str("E", "e")}};
  TItem* a = Class(Host("."), "Win32_A", {"A"});
  THost* skipped = Host("localhost");
  TItem* b = Class(skipped, "Win32_B", {"B"});
  TItem* c = Class(skipped, "Win32_C", {"C"});
  TItem* d = Class(skipped, "Win32_D", {"D"});
  Host("off", false);
  TItem* e = Class(Host("127.0.0.1"), "Win32_E", {"E"});
  // Held while asking for the second instance of Win32_C: the first is recorded.
  auto gate = wmi->BlockAt("Next", ".", "Win32_C", 2);

  root->StartSurvey();
  ASSERT_TRUE(main->PumpUntil([&] { return gate->Reached(); }));
  root->SkipHost();
  ASSERT_TRUE(main->PumpUntil([&] { return !root->Active(); }));

  EXPECT_EQ(events,
            (V{"connect .", "info . Win32_A A 1/1", "disconnect .", "connect localhost",
               "info localhost Win32_B B 1/1", "info localhost Win32_C C 1/2", "connect 127.0.0.1",
               "info 127.0.0.1 Win32_E E 1/1", "disconnect 127.0.0.1", "end"}));
  EXPECT_EQ(stats->starts, 2);
  // The restart took a new snapshot.
  EXPECT_EQ(Lines(Value(a, 0)->LastValues), V{"a"});
  EXPECT_EQ(Lines(Value(b, 0)->LastValues), V{"b"});
  EXPECT_EQ(Lines(Value(c, 0)->LastValues), V{"c1"});
  EXPECT_EQ(Lines(Value(d, 0)->LastValues), V{"old"});
  EXPECT_EQ(Lines(Value(d, 0)->Values), V{"old"});
  EXPECT_EQ(Lines(Value(e, 0)->LastValues), V{"old"});
  EXPECT_EQ(Lines(Value(e, 0)->Values), V{"e"});

  // The given-up worker, let go now, changes nothing.
  gate->Open();
  JoinAll();
  main->PumpPending();
  EXPECT_EQ(Lines(Value(c, 0)->Values), V{"c1"});
  EXPECT_EQ(Lines(Value(d, 0)->Values), V{"old"});
  EXPECT_EQ(Count("end"), 1);
  EXPECT_EQ(Count("disconnect localhost"), 0);
}

TEST_P(Survey, SkippingTheLastHostEndsTheSurvey) {
  wmi->hosts["."].classes["Win32_A"].instances = {{Str("A", "a")}};
  Class(Host("."), "Win32_A", {"A"});
  Host("off", false);
  auto gate = wmi->BlockAt("Get", ".", "Win32_A");

  root->SkipHost();  // nothing runs: nothing happens
  EXPECT_EQ(stats->starts, 0);

  root->StartSurvey();
  ASSERT_TRUE(main->PumpUntil([&] { return gate->Reached(); }));
  root->SkipHost();
  ASSERT_TRUE(main->PumpUntil([&] { return !root->Active(); }));
  EXPECT_EQ(events, (V{"connect .", "end"}));
  EXPECT_EQ(root->NextHost, 0);
}

TEST_P(Survey, SkipFromTheLastHandlerOfTheRunEndsTheSurvey) {
  wmi->hosts["."].classes["Win32_A"].instances = {{Str("A", "a")}};
  Class(Host("."), "Win32_A", {"A"});
  Class(Host("localhost"), "Win32_A", {"A"});
  // The worker waits for this handler while it runs: the kill must not wait for the worker.
  root->OnDisconnect = [this](THost& h) {
    Log("disconnect " + h.Caption);
    if (h.Name == "localhost") root->SkipHost();
  };

  RunToEnd();

  EXPECT_EQ(events, (V{"connect .", "info . Win32_A A 1/1", "disconnect .", "connect localhost",
                       "info localhost Win32_A A 1/1", "disconnect localhost", "end"}));
  EXPECT_EQ(stats->starts, 2);
  EXPECT_EQ(root->NextHost, 0);
}

TEST_P(Survey, EndHandlingRunsOnceWhenStoppedAsTheRunEnds) {
  Host(".", false);
  root->StartSurvey();
  // The body has returned but its notice has not reached the main thread yet.
  for (int i = 0; i < 1000 && worker->Running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_FALSE(worker->Running());
  EXPECT_TRUE(root->Active());
  root->StartSurvey();  // refused: the last survey's end handling has not run
  EXPECT_EQ(stats->starts, 1);

  root->StopSurvey();
  EXPECT_EQ(events, V{"end"});
  main->PumpPending();
  EXPECT_EQ(events, V{"end"});
  EXPECT_FALSE(root->Active());
}

TEST_P(Survey, ASurveyStartedByTheEndHandlerOfAStopRunsToItsOwnEnd) {
  wmi->hosts["."].classes["Win32_A"].instances = {{Str("A", "a")}};
  Class(Host("."), "Win32_A", {"A"});
  auto gate = wmi->BlockAt("Get", ".", "Win32_A");  // the first run only
  bool again = true;
  root->OnGetInfoTerminate = [&] {
    Log("end");
    if (std::exchange(again, false)) root->StartSurvey();
  };

  root->StartSurvey();
  ASSERT_TRUE(main->PumpUntil([&] { return gate->Reached(); }));
  root->StopSurvey();
  EXPECT_EQ(Count("end"), 1);
  EXPECT_TRUE(root->Active());  // the new survey is not ended by the stop of the old one

  ASSERT_TRUE(main->PumpUntil([&] { return !root->Active(); }));
  EXPECT_EQ(events,
            (V{"connect .", "end", "connect .", "info . Win32_A A 1/1", "disconnect .", "end"}));
}

// The worker waits for the handler on the main thread; a stop inside it lets the worker go,
// and its thread ends while the handler still runs.
TEST_P(Survey, AHandlerThatStopsTheSurveyAndThenFailsHarmsNothing) {
  wmi->hosts["."].classes["Win32_A"].instances = {{Str("A", "a")}};
  Class(Host("."), "Win32_A", {"A"});
  root->OnConnect = [this](THost& h) {
    Log("connect " + h.Caption);
    root->StopSurvey();
    JoinAll();
    throw Exception("handler failed after the stop");
  };

  root->StartSurvey();
  ASSERT_TRUE(main->PumpUntil([&] { return Count("end") == 1; }));
  main->PumpPending();
  EXPECT_EQ(events, (V{"connect .", "end"}));
  EXPECT_TRUE(wmi->Calls().empty());
}

TEST_P(SurveyAtOnce, TreeDestroyedDuringASurveyIsNeverTouchedAgain) {
  wmi->hosts["."].classes["Win32_A"].instances = {{Str("A", "a")}, {Str("A", "b")}};
  wmi->hosts["."].classes["Win32_B"].instances = {{Str("B", "b")}};
  Class(Host("."), "Win32_A", {"A"});
  Class(Host("localhost"), "Win32_B", {"B"});
  auto gate = wmi->BlockAt("Next", ".", "Win32_A");
  auto other = wmi->BlockAt("Next", ".", "Win32_B");

  root->StartSurvey();
  ASSERT_TRUE(
      main->PumpUntil([&] { return gate->Reached() && (parallel == 1 || other->Reached()); }));
  root.reset();  // the engine abandons its run; the threads still hold their WMI calls
  gate->Open();
  other->Open();
  JoinAll();
  main->PumpPending();
  ExpectEvents(parallel == 1 ? V{"connect ."} : V{"connect .", "connect localhost"});
}

TEST_P(Survey, SeveralHostsAtOnceEachOnAThreadOfItsOwnAndNoMoreThanAsked) {
  TearDown();
  SetUpAtOnce(3);
  std::vector<std::shared_ptr<testing::Gate>> gates;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "Win32_H" + std::to_string(i);
    wmi->hosts["."].classes[name].instances = {{Str("P", "p" + std::to_string(i))}};
    Class(Host(i % 2 ? "localhost" : "."), name, {"P"});
    gates.push_back(wmi->BlockAt("Get", ".", name));
  }

  root->StartSurvey();
  ASSERT_TRUE(main->PumpUntil(
      [&] { return gates[0]->Reached() && gates[1]->Reached() && gates[2]->Reached(); }));
  // Three hosts are held inside WMI at once; the fourth waits for a free thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  main->PumpPending();
  EXPECT_FALSE(gates[3]->Reached());
  EXPECT_EQ(Count("connect ."), 2);
  EXPECT_EQ(root->NextHost, 3);
  gates[1]->Open();
  ASSERT_TRUE(main->PumpUntil([&] { return gates[3]->Reached(); }));
  EXPECT_EQ(root->NextHost, 4);
  wmi->OpenAllGates();
  ASSERT_TRUE(main->PumpUntil([&] { return !root->Active(); }));

  std::set<std::thread::id> threads;
  for (const auto& call : wmi->Calls("ConnectServer")) threads.insert(call.thread);
  EXPECT_EQ(threads.size(), 3u);
  EXPECT_EQ(threadInits, 4);  // the run's thread and the WMI thread of each host thread
  EXPECT_EQ(offWorker, 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Lines(Value(As<TItem>(root->Child(i)->Child(0)), 0)->Values),
              V{"p" + std::to_string(i)});
  EXPECT_EQ(root->NextHost, 0);
}

// Deadlines. A class whose query blocks inside WMI (the gate is never opened in time) is
// left behind at its deadline: it keeps its lines from before the survey, the classes after
// it are still asked, and the call that comes back later changes nothing.
using std::chrono::milliseconds;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_P(SurveyAtOnce, StuckClassIsGivenUpAtItsDeadlineAndKeepsItsLines) {
  auto& classes = wmi->hosts["."].classes;
  classes["Win32_A"].instances = {{Str("A", "a")}};
  classes["Win32_Stuck"].instances = {{Str("S", "new")}};
  classes["Win32_B"].instances = {{Str("B", "b")}};
  THost* host = Host(".");
  TItem* a = Class(host, "Win32_A", {"A"});
  TItem* stuck = Class(host, "Win32_Stuck", {"S", "T"});
  TItem* b = Class(host, "Win32_B", {"B"});
  Value(stuck, 0)->LastUpdate = 7;
  auto gate = wmi->BlockAt("Instances", ".", "Win32_Stuck");
  SetDeadlines(milliseconds(300), milliseconds(60000));

  const auto start = std::chrono::steady_clock::now();
  RunToEnd();
  const double seconds = SecondsSince(start);

  ExpectEvents({"connect .", "info . Win32_A A 1/1", "gave up . Win32_Stuck 1",
                "info . Win32_B B 1/1", "disconnect .", "end"});
  EXPECT_LT(seconds, 3.0);
  EXPECT_EQ(Lines(Value(a, 0)->Values), V{"a"});
  EXPECT_EQ(Lines(Value(b, 0)->Values), V{"b"});
  for (int i = 0; i < 2; ++i) {
    // Whole and unmarked: the lines and their hashes as before the survey.
    const TValue& v = *Value(stuck, i);
    EXPECT_EQ(Lines(v.Values), V{"old"});
    ASSERT_EQ(v.Values.Count(), v.LastValues.Count());
    EXPECT_EQ(v.Values.Hash(0), v.LastValues.Hash(0));
  }
  EXPECT_EQ(Value(stuck, 0)->LastUpdate, 7);
  // The class after it was asked on a new connection; the old one stays with its call.
  EXPECT_EQ(wmi->Calls("ConnectServer").size(), 2u);

  // The query left behind comes back: it writes nothing.
  gate->Open();
  JoinAll();
  main->PumpPending();
  EXPECT_EQ(Lines(Value(stuck, 0)->Values), V{"old"});
  EXPECT_EQ(Count("gave up . Win32_Stuck 1"), 1);
}

TEST_P(SurveyAtOnce, ABackendThatKeepsTheDeadlineItselfKeepsItsConnection) {
  auto& classes = wmi->hosts["."].classes;
  classes["Win32_Slow"].instances = {{Str("S", "partial")}};
  classes["Win32_Slow"].timesOut = true;
  classes["Win32_B"].instances = {{Str("B", "b")}};
  THost* host = Host(".");
  TItem* slow = Class(host, "Win32_Slow", {"S"});
  TItem* b = Class(host, "Win32_B", {"B"});
  SetDeadlines(milliseconds(2000), milliseconds(60000));

  RunToEnd();

  // The instance read before the timeout was recorded, then put back with the class.
  ExpectEvents({"connect .", "info . Win32_Slow S 1/1", "gave up . Win32_Slow 2",
                "info . Win32_B B 1/1", "disconnect .", "end"});
  EXPECT_EQ(Lines(Value(slow, 0)->Values), V{"old"});
  EXPECT_EQ(Lines(Value(b, 0)->Values), V{"b"});
  EXPECT_EQ(wmi->Calls("ConnectServer").size(), 1u);
}

TEST_P(SurveyAtOnce, HostDeadlineKeepsTheClassesItFinished) {
  auto& classes = wmi->hosts["pc1"].classes;
  classes["Win32_A"].instances = {{Str("A", "a")}};
  classes["Win32_Stuck"].instances = {{Str("S", "new")}};
  classes["Win32_B"].instances = {{Str("B", "b")}};
  THost* host = Host("pc1");
  TItem* a = Class(host, "Win32_A", {"A"});
  TItem* stuck = Class(host, "Win32_Stuck", {"S"});
  TItem* b = Class(host, "Win32_B", {"B"});
  wmi->hosts["pc2"].classes["Win32_A"].instances = {{Str("A", "a2")}};
  TItem* next = Class(Host("pc2"), "Win32_A", {"A"});
  wmi->BlockAt("Get", "pc1", "Win32_Stuck");
  SetDeadlines(milliseconds(60000), milliseconds(400));

  RunToEnd();

  ExpectEvents({"connect pc1", "info pc1 Win32_A A 1/1", "gave up pc1 Win32_Stuck 1",
                "disconnect pc1", "connect pc2", "info pc2 Win32_A A 1/1", "disconnect pc2",
                "end"});
  EXPECT_EQ(Lines(Value(a, 0)->Values), V{"a"});
  EXPECT_EQ(Lines(Value(stuck, 0)->Values), V{"old"});
  EXPECT_EQ(Lines(Value(b, 0)->Values), V{"old"});  // never asked
  EXPECT_EQ(Lines(Value(next, 0)->Values), V{"a2"});
  EXPECT_TRUE(wmi->Calls("Get").size() == 3u);
}

TEST_P(Survey, FourStuckHostsAtOnceCostOneDeadline) {
  TearDown();
  SetUpAtOnce(4);
  constexpr auto kDeadline = milliseconds(1000);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "pc" + std::to_string(i);
    wmi->hosts[name].classes["Win32_Stuck"].instances = {{Str("S", "new")}};
    Class(Host(name), "Win32_Stuck", {"S"});
    wmi->BlockAt("Next", name, "Win32_Stuck");
  }
  SetDeadlines(kDeadline, milliseconds(60000));

  const auto start = std::chrono::steady_clock::now();
  RunToEnd();
  const double seconds = SecondsSince(start);

  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Count("gave up pc" + std::to_string(i) + " Win32_Stuck 1"), 1);
  // One after the other they would take four deadlines.
  EXPECT_LT(seconds, 2.5);
}

TEST_P(Survey, SkipOfAHostStuckInAClassGoesOnAtOnce) {
  wmi->hosts["."].classes["Win32_Stuck"].instances = {{Str("S", "new")}};
  wmi->hosts["."].classes["Win32_A"].instances = {{Str("A", "a")}};
  Class(Host("."), "Win32_Stuck", {"S"});
  TItem* a = Class(Host("localhost"), "Win32_A", {"A"});
  auto gate = wmi->BlockAt("Instances", ".", "Win32_Stuck");

  root->StartSurvey();
  ASSERT_TRUE(main->PumpUntil([&] { return gate->Reached(); }));
  const auto start = std::chrono::steady_clock::now();
  root->SkipHost();
  ASSERT_TRUE(main->PumpUntil([&] { return !root->Active(); }));

  // Far within the default deadline of a minute.
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_EQ(Lines(Value(a, 0)->Values), V{"a"});
  EXPECT_EQ(Count("end"), 1);
}

TEST_P(Survey, ASweepFirstGivesTheSilentHostsUpAtOnceInTheTreesOrder) {
  std::vector<std::vector<std::string>> swept;
  sweep = [&swept](const std::vector<std::string>& hosts, const std::function<bool()>&) {
    swept.push_back(hosts);
    std::vector<bool> answered;
    for (const std::string& h : hosts) answered.push_back(h == "pc1");
    return answered;
  };
  SetUpAtOnce(GetParam().parallel);
  wmi->hosts["pc1"].classes["C"].instances = {{Str("P", "v")}};
  // Would answer after a long wait: the sweep said it is silent, so nobody waits.
  wmi->hosts["off1"].delayMs = 60000;
  Class(Host("pc1"), "C", {"P"});
  Class(Host("off1"), "C", {"P"});
  Class(Host("."), "C", {"P"});
  Class(Host("pc9", false), "C", {"P"});
  Class(Host("off2"), "C", {"P"});
  wmi->hosts["."].classes["C"].instances = {{Str("P", "here")}};

  const auto start = std::chrono::steady_clock::now();
  RunToEnd();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  // One sweep, of the enabled remote hosts in the tree's order.
  EXPECT_EQ(swept, (std::vector<std::vector<std::string>>{{"pc1", "off1", "off2"}}));
  std::map<std::string, wmi::Reach> reach;
  for (const auto& call : wmi->Calls("ConnectServer")) reach[call.server] = call.reach;
  EXPECT_EQ(reach, (std::map<std::string, wmi::Reach>{{"pc1", wmi::Reach::Answered},
                                                      {"off1", wmi::Reach::Silent},
                                                      {"off2", wmi::Reach::Silent},
                                                      {".", wmi::Reach::Unknown}}));
  // Every host still shows its connect and disconnect; the silent ones keep their lines.
  ExpectEvents({"connect pc1", "info pc1 C P 1/1", "disconnect pc1", "connect off1",
                "disconnect off1", "connect .", "info . C P 1/1", "disconnect .", "connect off2",
                "disconnect off2", "end"});
}

TEST_P(Survey, OneHostOfSeveralAtOnceCanBeSkippedAlone) {
  TearDown();
  SetUpAtOnce(2);
  for (const char* name : {"pc0", "pc1"}) {
    wmi->hosts[name].classes["Win32_A"].instances = {{Str("A", std::string("a-") + name)}};
    Class(Host(name), "Win32_A", {"A"});
  }
  auto stuck = wmi->BlockAt("Instances", "pc0", "Win32_A");
  auto held = wmi->BlockAt("Get", "pc1", "Win32_A");

  root->StartSurvey();
  ASSERT_TRUE(main->PumpUntil([&] { return stuck->Reached() && held->Reached(); }));
  dynamic_cast<WmiSurveyEngine&>(*root->Engine()).SkipOneHost(*root, *As<THost>(root->Child(0)));
  ASSERT_TRUE(main->PumpUntil([&] { return Count("disconnect pc0") == 1; }));
  // The other host goes on in the same run.
  EXPECT_TRUE(root->Active());
  EXPECT_EQ(stats->starts, 1);
  held->Open();
  ASSERT_TRUE(main->PumpUntil([&] { return !root->Active(); }));

  EXPECT_EQ(Lines(Value(As<TItem>(root->Child(0)->Child(0)), 0)->Values), V{});
  EXPECT_EQ(Lines(Value(As<TItem>(root->Child(1)->Child(0)), 0)->Values), V{"a-pc1"});
  EXPECT_EQ(Count("end"), 1);
}

INSTANTIATE_TEST_SUITE_P(Workers, Survey, ::testing::ValuesIn(Cases({1})), CaseName);
INSTANTIATE_TEST_SUITE_P(Workers, SurveyAtOnce, ::testing::ValuesIn(Cases({1, 8})), CaseName);

// 50 hosts, some down, some refusing the account, some with classes that fail, all slow by
// a random few milliseconds: the tree and each host's events come out the same whether the
// hosts are surveyed one after the other or many at once.
struct SurveyOutcome {
  std::string tree;
  std::map<std::string, V> eventsByHost;
  std::string last;
};

SurveyOutcome SurveyFiftyHosts(const testing::WorkerKind& kind, int parallel, unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::unique_ptr<WorkerHarness> main = kind.make();
  HostThreads hostThreads;
  auto wmi = std::make_shared<FakeWmi>();
  auto root = std::make_unique<TTallix>();
  root->User = "admin";
  root->Password = "pw";
  for (int h = 0; h < 50; ++h) {
    const std::string name = "pc" + std::to_string(h);
    THost* host = testing::AddHost(*root, {.name = name, .caption = name, .enabled = pick(8) != 0});
    const int kind = pick(10);  // 0: down, 1: refuses the account, else answers
    testing::FakeHost fake;
    fake.delayMs = pick(4);
    if (kind == 1) fake.account = {{"admin", "other"}};
    for (int c = 0; c < 4; ++c) {
      const std::string cls = "Win32_C" + std::to_string(c);
      TItem* item =
          testing::AddClass(*host, {.name = cls, .caption = cls, .enabled = pick(5) != 0});
      for (const char* p : {"A", "B", "C"})
        testing::AddValue(*item, {.name = p, .caption = p, .values = {"old", "old"}});
      if (pick(6) == 0) continue;  // the class does not exist on the host
      testing::FakeClass& fc = fake.classes[cls];
      const int instances = pick(4);
      for (int i = 0; i < instances; ++i) {
        testing::FakeInstance inst;
        for (const char* p : {"A", "B", "X"}) {
          FakeProperty prop = Str(p, std::string(p) + std::to_string(pick(3)));
          prop.failRead = pick(25) == 0;
          inst.push_back(prop);
        }
        fc.instances.push_back(inst);
      }
    }
    if (kind != 0) wmi->hosts[name] = fake;
  }
  auto w = std::make_unique<CountingWorker>(main->MakeWorker());
  const std::shared_ptr<WorkerStats> stats = w->Stats();
  SurveyTools tools{.locators = wmi->Factory(),
                    .threadInit = {},
                    .parallel = parallel,
                    .spawn = hostThreads.Spawner()};
  root->AttachEngine(std::make_unique<WmiSurveyEngine>(std::move(tools), std::move(w)));
  V events;
  root->OnConnect = [&](THost& h) { events.push_back("connect " + h.Name); };
  root->OnDisconnect = [&](THost& h) { events.push_back("disconnect " + h.Name); };
  root->OnGetInfo = [&](THost& h, TItem& c, TValue& v, int32_t k, int32_t n) {
    events.push_back("info " + h.Name + " " + c.Name + " " + v.Name + " " + std::to_string(k) +
                     "/" + std::to_string(n));
    if (v.Name == "B" && k == 2) throw Exception("the handler gives the class up");
  };
  root->OnGetInfoTerminate = [&] { events.push_back("end"); };
  root->StartSurvey();
  EXPECT_TRUE(main->PumpUntil([&] { return !root->Active(); }, std::chrono::seconds(120)));
  main->JoinAll();
  hostThreads.JoinAll();
  EXPECT_TRUE(stats->WaitUntilAllLeft());

  SurveyOutcome out;
  for (TContainer* h : root->Children())
    for (TContainer* c : h->Children())
      for (TContainer* v : c->Children()) {
        const TValue* value = As<TValue>(v);
        out.tree += h->Name + "/" + c->Name + "/" + v->Name + (value->LastUpdate > 0 ? " +" : " 0");
        for (int i = 0; i < v->Values.Count(); ++i)
          out.tree += " " + std::string(v->Values[i]) + "#" + std::to_string(v->Values.Hash(i));
        out.tree += " |";
        for (int i = 0; i < v->LastValues.Count(); ++i)
          out.tree += " " + std::string(v->LastValues[i]);
        out.tree += "\n";
      }
  out.tree += "NextHost " + std::to_string(root->NextHost);
  out.eventsByHost = PerHost(events);
  out.last = events.empty() ? "" : events.back();
  return out;
}

class SurveyOfManyHosts : public ::testing::TestWithParam<testing::WorkerKind> {};

TEST_P(SurveyOfManyHosts, OneAfterTheOtherAndManyAtOnceGiveTheSameTree) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const SurveyOutcome inTurn = SurveyFiftyHosts(GetParam(), 1, seed);
    for (int parallel : {8, 64}) {
      SCOPED_TRACE(parallel);
      const SurveyOutcome atOnce = SurveyFiftyHosts(GetParam(), parallel, seed);
      EXPECT_EQ(atOnce.tree, inTurn.tree);
      EXPECT_EQ(atOnce.eventsByHost, inTurn.eventsByHost);
      EXPECT_EQ(atOnce.last, "end");
    }
    EXPECT_GT(inTurn.eventsByHost.size(), 30u);
  }
}

INSTANTIATE_TEST_SUITE_P(Workers, SurveyOfManyHosts, ::testing::ValuesIn(testing::WorkerKinds()),
                         [](const ::testing::TestParamInfo<testing::WorkerKind>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace tallix
