// The Windows survey against this machine's own WMI: real values over COM on a THProcess
// worker, a host that cannot be reached, and stop and skip in the middle of a survey.
#include "survey_win/survey_engine_win.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/wmi_com.h"
#include "base/error.h"
#include "model/catalogue.h"
#include "model/container.h"
#include "platform/com_apartment.h"
#include "silent_hosts.h"
#include "tree_builder.h"
#include "worker/main_thread.h"

namespace tallix {
namespace {

constexpr int kSurveyTimeoutMs = 120000;

class WindowsSurvey : public ::testing::Test {
 protected:
  // Entered once for the whole suite, as the program's main thread does.
  static void SetUpTestSuite() {
    platform::EnterComForThread();
    platform::InitComSecurity();
  }

  void SetUp() override {
    mainThread = GetCurrentThreadId();
    root.AttachEngine(MakeSurveyEngine());
    root.OnConnect = [this](THost& h) { Log("connect " + h.Name); };
    root.OnDisconnect = [this](THost& h) { Log("disconnect " + h.Name); };
    root.OnGetInfo = [this](THost& h, TItem& c, TValue& v, int32_t, int32_t) {
      Log("info " + h.Name + " " + c.Name + " " + v.Name);
    };
    root.OnGetInfoTerminate = [this] { Log("end"); };
  }

  void Log(std::string event) {
    if (GetCurrentThreadId() != mainThread) ++offMain;
    events.push_back(std::move(event));
  }

  // A host with the classes of the shipped catalogue, `classes` of them enabled (all when
  // empty), every value starting with the line "old".
  THost* Host(const std::string& name, const std::vector<std::string>& classes = {}) {
    THost* h = testing::AddHost(root, {.name = name, .caption = name, .enabled = true});
    LoadPropertyList(*h, "WMI.lst");
    for (TContainer* c : h->Children()) {
      c->Enabled =
          classes.empty() || std::find(classes.begin(), classes.end(), c->Name) != classes.end();
      for (TContainer* v : c->Children()) v->Values.Add("old");
    }
    return h;
  }

  static TValue* Value(THost* h, const std::string& cls, const std::string& prop) {
    const int c = IndexOfName(*h, cls);
    if (c < 0) return nullptr;
    const int v = IndexOfName(*h->Child(c), prop);
    return v < 0 ? nullptr : As<TValue>(h->Child(c)->Child(v));
  }

  bool RunToEnd() {
    root.StartSurvey();
    return PumpUntil([&] { return !root.Active(); }, kSurveyTimeoutMs);
  }
  bool PumpUntilEvent(const std::string& prefix) {
    return PumpUntil(
        [&] {
          return std::any_of(events.begin(), events.end(),
                             [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        },
        kSurveyTimeoutMs);
  }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  TTallix root;
  DWORD mainThread = 0;
  std::vector<std::string> events;
  int offMain = 0;
};

bool HasRealText(const TValue* v) {
  return v && v->Values.Count() > 0 && !v->Values[0].empty() && v->Values[0] != "emply" &&
         v->Values[0] != "old";
}

TEST_F(WindowsSurvey, ThisMachineGivesRealValuesForTheCatalogueClasses) {
  THost* h = Host(".");
  ASSERT_TRUE(RunToEnd());

  EXPECT_TRUE(HasRealText(Value(h, "Win32_OperatingSystem", "Caption")));
  EXPECT_TRUE(HasRealText(Value(h, "Win32_BIOS", "Manufacturer")));
  EXPECT_GT(Value(h, "Win32_BIOS", "Manufacturer")->LastUpdate, 0);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "connect .");
  EXPECT_EQ(events[events.size() - 2], "disconnect .");
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(Count("end"), 1);
  EXPECT_EQ(offMain, 0);
  EXPECT_EQ(root.NextHost, 0);
}

TEST_F(WindowsSurvey, UnreachableHostIsGivenUpAndTheNextOneSurveyed) {
  THost* down = Host("tallix-no-such-host", {"Win32_BIOS"});
  THost* local = Host("localhost", {"Win32_BIOS"});
  ASSERT_TRUE(RunToEnd());

  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[0], "connect tallix-no-such-host");
  EXPECT_EQ(events[1], "disconnect tallix-no-such-host");
  EXPECT_EQ(events[2], "connect localhost");
  EXPECT_EQ(Value(down, "Win32_BIOS", "Manufacturer")->Values[0], "old");
  EXPECT_TRUE(HasRealText(Value(local, "Win32_BIOS", "Manufacturer")));
}

TEST_F(WindowsSurvey, SkipGoesOnWithTheNextHostAndStopEndsAtOnce) {
  Host(".", {"Win32_OperatingSystem", "Win32_BIOS"});
  THost* second = Host("127.0.0.1", {"Win32_OperatingSystem", "Win32_BIOS"});

  root.StartSurvey();
  ASSERT_TRUE(PumpUntilEvent("info . "));
  root.SkipHost();
  ASSERT_TRUE(PumpUntil([&] { return !root.Active(); }, kSurveyTimeoutMs));
  EXPECT_EQ(Count("disconnect ."), 0);
  EXPECT_EQ(Count("connect 127.0.0.1"), 1);
  EXPECT_EQ(Count("disconnect 127.0.0.1"), 1);
  EXPECT_EQ(Count("end"), 1);
  EXPECT_TRUE(HasRealText(Value(second, "Win32_OperatingSystem", "Caption")));

  events.clear();
  root.StartSurvey();
  ASSERT_TRUE(PumpUntilEvent("info . "));
  root.StopSurvey();
  EXPECT_EQ(events.back(), "end");
  EXPECT_FALSE(root.Active());
  EXPECT_EQ(root.NextHost, 0);
  const std::vector<std::string> stopped = events;
  TValue* caption = Value(second, "Win32_OperatingSystem", "Caption");
  const std::string text(caption->Values[0]);
  // Whatever the abandoned worker still does lands nowhere.
  PumpUntil([] { return false; }, 1500);
  EXPECT_EQ(events, stopped);
  EXPECT_EQ(caption->Values[0], text);
}

// The handler runs on the main thread while the worker waits for it; a stop inside it lets
// the worker go, and its thread ends while the handler is still running.
TEST_F(WindowsSurvey, AHandlerThatStopsTheSurveyAndThenFailsHarmsNothing) {
  Host(".", {"Win32_BIOS"});
  root.OnConnect = [this](THost& h) {
    Log("connect " + h.Name);
    root.StopSurvey();
    Sleep(300);  // time for the abandoned worker to unwind and its thread to end
    throw Exception("handler failed after the stop");
  };

  root.StartSurvey();
  ASSERT_TRUE(PumpUntilEvent("end"));
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(events, (std::vector<std::string>{"connect .", "end"}));
  EXPECT_FALSE(root.Active());
}

// Several hosts at once over COM, each on its own thread: a stop in the middle ends them all
// at once, and the switched-off hosts, still in their probes then, land nothing afterwards.
TEST_F(WindowsSurvey, SeveralHostsAtOnceStopTogetherAndThenRunToTheSameValues) {
  root.AttachEngine(MakeSurveyEngine(SurveyEngineOptions{.parallel = 8, .decorate = {}}));
  testing::SilentHosts silent(2);
  std::vector<THost*> hosts;
  for (const auto& a : silent.Addresses()) hosts.push_back(Host(a, {"Win32_BIOS"}));
  THost* dot = Host(".", {"Win32_BIOS", "Win32_OperatingSystem"});
  THost* local = Host("localhost", {"Win32_BIOS", "Win32_OperatingSystem"});

  root.StartSurvey();
  ASSERT_TRUE(PumpUntilEvent("info "));
  root.StopSurvey();
  EXPECT_EQ(events.back(), "end");
  EXPECT_FALSE(root.Active());
  const std::vector<std::string> stopped = events;
  PumpUntil([] { return false; }, 2500);  // past the probes of the silent hosts
  EXPECT_EQ(events, stopped);
  EXPECT_EQ(Value(hosts[0], "Win32_BIOS", "Manufacturer")->Values[0], "old");

  events.clear();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(offMain, 0);
  for (THost* h : hosts) {
    EXPECT_EQ(Count("connect " + h->Name), 1);
    EXPECT_EQ(Count("disconnect " + h->Name), 1);
    EXPECT_EQ(Value(h, "Win32_BIOS", "Manufacturer")->Values[0], "old");
  }
  EXPECT_TRUE(HasRealText(Value(dot, "Win32_BIOS", "Manufacturer")));
  EXPECT_TRUE(HasRealText(Value(local, "Win32_OperatingSystem", "Caption")));
  EXPECT_EQ(Value(local, "Win32_BIOS", "Manufacturer")->Values[0],
            Value(dot, "Win32_BIOS", "Manufacturer")->Values[0]);
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(Count("end"), 1);
}

}  // namespace
}  // namespace tallix
