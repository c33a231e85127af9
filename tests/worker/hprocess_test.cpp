// The worker's life on the happy paths: start, cycles, pauses, priorities, main-thread
// calls and the reports of exceptions.
#include "worker/hprocess.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>

#include "base/error.h"
#include "worker_test_util.h"

namespace tallix {
namespace {

using namespace tallix::test;
using Clock = std::chrono::steady_clock;

// The expected texts further down spell this class name, both from ClassName() and in the error
// box, so renaming the class breaks them.
TALLIX_EXCEPTION(ETestFailure, Exception);

// Records the end notices of one component. Bind stores a lambda that holds this object's address,
// so the object must still exist whenever an end notice can arrive.
struct Ends {
  std::atomic<int> count{0};
  THProcess* hp = nullptr;
  DWORD thread = 0;
  void Bind(THProcess& p) {
    p.OnTerminate = [this](THProcess* h) {
      hp = h;
      thread = GetCurrentThreadId();
      // The count goes up last: a waiter that sees the new count also sees the hp and thread
      // stored before it, although those two are plain fields.
      ++count;
    };
  }
  // The count is a running total, not the ends since the last call, so a component started
  // repeatedly must pass 1, 2, 3 and so on. The wait pumps messages because the notice is
  // delivered on the main thread.
  bool Await(int n = 1, int ms = 10000) {
    return PumpUntil([&] { return count.load() >= n; }, ms);
  }
};

TEST(THProcessTest, PrioritiesMapInOrderAndReachTheNewWorker) {
  const struct {
    TThreadPriority priority;
    int system;
  } cases[] = {
      {TThreadPriority::tpIdle, THREAD_PRIORITY_IDLE},
      {TThreadPriority::tpLowest, THREAD_PRIORITY_LOWEST},
      {TThreadPriority::tpLower, THREAD_PRIORITY_BELOW_NORMAL},
      {TThreadPriority::tpNormal, THREAD_PRIORITY_NORMAL},
      {TThreadPriority::tpHigher, THREAD_PRIORITY_ABOVE_NORMAL},
      {TThreadPriority::tpHighest, THREAD_PRIORITY_HIGHEST},
      {TThreadPriority::tpTimeCritical, THREAD_PRIORITY_TIME_CRITICAL},
  };
  THProcess p;
  Ends ends;
  ends.Bind(p);
  // No system priority has this value, so a body that never ran cannot match a case by accident.
  std::atomic<int> seen{-100};
  p.OnExecute = [&](THProcess*) { seen = GetThreadPriority(GetCurrentThread()); };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    EXPECT_EQ(SystemThreadPriority(c.priority), c.system);
    p.Priority = c.priority;
    p.Start();
    // Each worker must have ended before the next round changes Priority and calls Start again on
    // the same component; n runs from 1 to 7 over the table.
    ASSERT_TRUE(ends.Await(++n));
    EXPECT_EQ(seen.load(), c.system);
  }
}

TEST(THProcessTest, WithoutBodyTheWorkerEndsAtOnceAndStillNotifies) {
  THProcess p;
  Ends ends;
  ends.Bind(p);
  std::atomic<int> starts{0};
  p.OnStart = [&](THProcess*) { ++starts; };
  EXPECT_FALSE(p.Running());
  EXPECT_TRUE(p.Terminated());
  p.Start();
  ASSERT_TRUE(ends.Await());
  // OnStart belongs to a run of the body, so without a body it is not raised, while OnTerminate
  // still is.
  EXPECT_EQ(starts.load(), 0);
  EXPECT_EQ(ends.hp, &p);
  EXPECT_EQ(ends.thread, GetCurrentThreadId());
  EXPECT_FALSE(p.Running());
  // Pumping a little longer gives a second, unwanted end notice the chance to show up.
  PumpFor(50);
  EXPECT_EQ(ends.count.load(), 1);
}

// A cycling worker runs on one thread until asked to stop, by Terminate or by clearing
// Cycled; OnStart precedes every run of the body.
TEST(THProcessTest, CyclesOnOneThreadUntilStopped) {
  for (bool byTerminate : {true, false}) {
    SCOPED_TRACE(byTerminate ? "Terminate" : "Cycled false");
    THProcess p;
    Ends ends;
    ends.Bind(p);
    p.SetCycled(true);
    std::atomic<int> starts{0}, runs{0};
    std::mutex m;
    std::set<DWORD> threads;
    std::atomic<bool> terminatedInside{true};
    p.OnStart = [&](THProcess*) { ++starts; };
    p.OnExecute = [&](THProcess* hp) {
      {
        std::lock_guard lock(m);
        threads.insert(GetCurrentThreadId());
      }
      // Only the first run samples this: later runs may overlap the Terminate call below and then
      // rightly see true. The flag starts as true, so a body that never ran fails the check.
      if (runs == 0) terminatedInside = hp->Terminated();
      ++runs;
    };
    p.Start();
    EXPECT_TRUE(p.Running());
    ASSERT_TRUE(PumpUntil([&] { return runs.load() >= 3; }, 10000));
    if (byTerminate) {
      p.Terminate();
      EXPECT_TRUE(p.Terminated());
    } else {
      p.SetCycled(false);
    }
    ASSERT_TRUE(ends.Await());
    EXPECT_FALSE(terminatedInside.load());
    // The two counters can be compared only after the end notice; during a cycle OnStart has
    // already counted a run that the body has not.
    EXPECT_EQ(starts.load(), runs.load());
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(ends.hp, &p);
    EXPECT_FALSE(p.Running());
  }
}

// The pause after the body: 500 ms holds the worker that long; 0 and a negative value
// (which must not turn into a huge unsigned wait) end it at once.
TEST(THProcessTest, IntervalPausesAfterTheBody) {
  // The 480 allows for timer granularity around a 500 ms pause. As an unsigned wait -1 would be
  // 4294967295, which Windows takes as INFINITE. The last interval is the smallest int32_t,
  // written as a subtraction because 2147483648 does not fit an int.
  const struct {
    int32_t interval;
    double atLeast, below;
  } cases[] = {{500, 480, 5000}, {0, 0, 400}, {-1, 0, 400}, {-2147483647 - 1, 0, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    THProcess p;
    p.SetInterval(c.interval);
    // Clock ticks are kept as plain numbers to fit in an atomic, and 0 means not reached yet. The
    // measured span runs from the body to OnTerminate, so it includes delivery of the notice;
    // hence the generous upper limits.
    std::atomic<Clock::rep> returned{0}, ended{0};
    p.OnExecute = [&](THProcess*) { returned = Clock::now().time_since_epoch().count(); };
    p.OnTerminate = [&](THProcess*) { ended = Clock::now().time_since_epoch().count(); };
    p.Start();
    ASSERT_TRUE(PumpUntil([&] { return ended.load() != 0; }, 10000));
    const double ms =
        std::chrono::duration<double, std::milli>(Clock::duration(ended.load() - returned.load()))
            .count();
    EXPECT_GE(ms, c.atLeast);
    EXPECT_LT(ms, c.below);
  }
}

TEST(THProcessTest, DelayEndsEarlyOnceTerminated) {
  THProcess p;
  Ends ends;
  ends.Bind(p);
  platform::KernelHandle entered = platform::MakeManualEvent();
  std::atomic<double> waited{-1};
  p.OnExecute = [&](THProcess* hp) {
    SetEvent(entered.get());
    const auto t = Clock::now();
    // Terminate may come just before this wait begins or during it; either way it must end far
    // short of its 60 seconds. If it were never reached, waited would stay at -1 and fail the
    // lower check.
    hp->Delay(60000);
    waited = MsSince(t);
  };
  p.Start();
  ASSERT_TRUE(PumpUntilSet(entered.get(), 10000));
  p.Terminate();
  ASSERT_TRUE(ends.Await(1, 10000));
  EXPECT_GE(waited.load(), 0);
  EXPECT_LT(waited.load(), 5000);

  // Without a worker the component is Terminated, so a wait on the main thread is short.
  const auto t = Clock::now();
  p.Delay(60000);
  p.Delay(-5);
  EXPECT_LT(MsSince(t), 5000);
}

TEST(THProcessTest, StartOnAPausedWorkerResumesItWithoutASecondOne) {
  THProcess p;
  Ends ends;
  ends.Bind(p);
  p.SetCycled(true);
  p.SetInterval(5);
  std::atomic<int> runs{0}, suspends{0}, resumes{0};
  std::mutex m;
  std::set<DWORD> threads;
  p.OnExecute = [&](THProcess*) {
    // Only the worker takes this lock, and the main thread reads the set after the end notice. A
    // worker paused while holding it therefore blocks nobody.
    std::lock_guard lock(m);
    threads.insert(GetCurrentThreadId());
    ++runs;
  };
  p.OnSuspend = [&](THProcess* hp) {
    EXPECT_EQ(hp, &p);
    ++suspends;
  };
  p.OnResume = [&](THProcess* hp) {
    EXPECT_EQ(hp, &p);
    ++resumes;
  };
  EXPECT_FALSE(p.Suspended());
  p.Start();
  ASSERT_TRUE(PumpUntil([&] { return runs.load() >= 2; }, 10000));

  p.Suspend();
  // Checked without pumping, so OnSuspend must have been raised before Suspend returned.
  EXPECT_EQ(suspends.load(), 1);
  EXPECT_TRUE(p.Suspended());
  EXPECT_TRUE(p.Running());
  Sleep(50);  // a run in progress may still count
  const int paused = runs.load();
  // At an interval of 5 ms an unpaused worker would have time for up to 40 runs here.
  Sleep(200);
  EXPECT_EQ(runs.load(), paused);

  p.Start();
  EXPECT_FALSE(p.Suspended());
  ASSERT_TRUE(PumpUntil([&] { return runs.load() >= paused + 2; }, 10000));

  p.Suspend();
  p.Resume();
  // One OnResume in total, although the worker was set going twice, first by Start and then by
  // Resume.
  EXPECT_EQ(resumes.load(), 1);
  EXPECT_FALSE(p.Suspended());
  const int resumed = runs.load();
  ASSERT_TRUE(PumpUntil([&] { return runs.load() >= resumed + 2; }, 10000));

  p.Terminate();
  ASSERT_TRUE(ends.Await());
  // A single thread id over all the runs shows that Start on the paused worker did not create
  // another one.
  EXPECT_EQ(threads.size(), 1u);
  PumpFor(50);
  EXPECT_EQ(ends.count.load(), 1);
}

TEST(THProcessTest, SyncCallRunsOnTheMainThreadAndCarriesExceptionsBack) {
  THProcess p;
  Ends ends;
  ends.Bind(p);
  const DWORD mainThread = GetCurrentThreadId();
  std::atomic<DWORD> ranOn{0};
  std::atomic<bool> returned{false}, caughtInGuarded{false};
  std::string carried;
  p.OnExecute = [&](THProcess* hp) {
    returned = hp->SyncCall([&] { ranOn = GetCurrentThreadId(); });
    try {
      // Caught on the worker as a plain Exception, yet ClassName() must still give the thrown
      // class, so the exception has to cross the threads without being cut down to its base.
      hp->SyncCall([] { throw ETestFailure("from the main thread"); });
    } catch (const Exception& e) {
      carried = std::string(e.ClassName()) + ": " + e.what();
    }
    // The main thread may be waiting in Kill for the write lock: no main-thread call here.
    hp->Guarded([&] {
      try {
        // The refusal arrives as an exception, not as a false result, and is caught inside the
        // guarded write so that it does not end the body.
        hp->SyncCall([] {});
      } catch (const Exception&) {
        caughtInGuarded = true;
      }
    });
  };
  p.Start();
  ASSERT_TRUE(ends.Await());
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(ranOn.load(), mainThread);
  EXPECT_EQ(carried, "ETestFailure: from the main thread");
  EXPECT_TRUE(caughtInGuarded.load());

  // On the main thread both run directly.
  bool direct = false, guarded = false;
  EXPECT_TRUE(THProcess::SyncCall([&] { direct = true; }));
  EXPECT_TRUE(THProcess::Guarded([&] { guarded = true; }));
  EXPECT_TRUE(direct && guarded);
  EXPECT_FALSE(THProcess::Abandoned());
}

// The error box text names the component's Name (not TraceName) and the exception's class;
// it is shown on the main thread with the application's title as caption.
TEST(THProcessTest, ExceptionsOfTheBodyAreReportedInTheErrorBox) {
  // An empty name leaves two spaces after "Thread". The "%s" row shows that neither name nor
  // message is used as a format string. The thrown int has no class or message to report, so fixed
  // words stand in for both.
  const struct {
    const char* name;
    std::function<void()> fail;
    const char* text;
  } cases[] = {
      {"", [] { throw ETestFailure("boom"); },
       "Thread  raised exception class ETestFailure with message 'boom'."},
      {"Survey", [] { throw std::runtime_error("нет связи"); },
       "Thread Survey raised exception class std::runtime_error with message 'нет связи'."},
      {"%s", [] { throw Exception("%s"); },
       "Thread %s raised exception class Exception with message '%s'."},
      {"", [] { throw 42; },
       "Thread  raised exception class Exception with message 'Unknown exception'."},
  };
  SetApplicationTitle("Учёт");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    THProcess p;
    RecordingBox box;
    p.SetErrorBox(&box);
    p.Name = c.name;
    p.SetTraceName("trace");
    EXPECT_EQ(p.TraceName(), "trace");
    Ends ends;
    ends.Bind(p);
    p.OnExecute = [&](THProcess*) { c.fail(); };
    p.Start();
    ASSERT_TRUE(ends.Await());
    const auto shown = box.Taken();
    // The box is read right after the end notice, so the report must be shown before OnTerminate
    // is raised.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].caption, "Учёт");
    EXPECT_EQ(shown[0].thread, GetCurrentThreadId());
  }
  // The title is not tied to a component and would otherwise carry over into later tests.
  SetApplicationTitle("Tallix");
  THProcess unnamed;
  unnamed.Name = "Net";
  // With no trace name set, TraceName() falls back to Name.
  EXPECT_EQ(unnamed.TraceName(), "Net");
}

TEST(THProcessTest, OnExceptionReplacesTheBoxAndCyclingGoesOn) {
  THProcess p;
  RecordingBox box;
  p.SetErrorBox(&box);
  Ends ends;
  ends.Bind(p);
  p.SetCycled(true);
  std::atomic<int> runs{0};
  std::vector<std::string> reported;
  p.OnExecute = [&](THProcess*) {
    ++runs;
    throw ETestFailure("run " + std::to_string(runs.load()));
  };
  p.OnException = [&](THProcess* hp, const std::exception& e) {
    EXPECT_EQ(hp, &p);
    reported.push_back(e.what());
    // Clearing Cycled in the third report must prevent a fourth run. The exact count of 3 below
    // holds only if the worker waits for this handler before it decides whether to cycle again.
    if (reported.size() == 3) p.SetCycled(false);
  };
  p.Start();
  ASSERT_TRUE(ends.Await());
  EXPECT_EQ(reported, (std::vector<std::string>{"run 1", "run 2", "run 3"}));
  EXPECT_EQ(runs.load(), 3);
  EXPECT_TRUE(box.Taken().empty());
}

TEST(THProcessTest, AnExceptionOfOnTerminateIsReported) {
  THProcess p;
  RecordingBox box;
  p.SetErrorBox(&box);
  std::atomic<bool> ended{false};
  p.OnTerminate = [&](THProcess*) {
    ended = true;
    throw ETestFailure("end");
  };
  p.Start();
  ASSERT_TRUE(PumpUntil([&] { return ended.load(); }, 10000));
  // The flag is set before the throw and nothing is pumped in between, so the report must be shown
  // while the same end notice is being handled.
  const auto shown = box.Taken();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Thread  raised exception class ETestFailure with message 'end'.");
}

}  // namespace
}  // namespace tallix
