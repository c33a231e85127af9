// Kill and destruction abandon the worker: they never wait for it, and nothing the old
// thread does afterwards shows (no main-thread call, no event, no guarded write).
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "worker/hprocess.h"
#include "worker_test_util.h"

namespace tallix {
namespace {

using namespace tallix::test;
using Clock = std::chrono::steady_clock;

// A body held in a wait the test controls; once let go it tries every kind of effect.
struct HeldBody {
  enum Mode { Waiting, PendingSyncCall, Paused, Quick };

  platform::KernelHandle entered = platform::MakeManualEvent();
  platform::KernelHandle release = platform::MakeManualEvent();
  platform::KernelHandle finished = platform::MakeManualEvent();
  platform::KernelHandle thread;  // the body's thread, to see it end
  std::atomic<int> starts{0}, syncRuns{0}, writes{0};
  std::atomic<bool> firstSync{true}, laterSync{true}, guarded{true}, abandonedSeen{false};

  // Static calls only: after a destruction the component is gone.
  void Bind(THProcess& p, Mode mode) {
    p.SetCycled(true);
    p.OnStart = [this](THProcess*) { ++starts; };
    p.OnExecute = [this, mode](THProcess*) {
      thread = CurrentThreadHandle();
      SetEvent(entered.get());
      if (mode == Quick) return;
      if (mode == PendingSyncCall) firstSync = THProcess::SyncCall([this] { ++syncRuns; });
      WaitForSingleObject(release.get(), INFINITE);
      abandonedSeen = THProcess::Abandoned();
      laterSync = THProcess::SyncCall([this] { ++syncRuns; });
      guarded = THProcess::Guarded([this] { ++writes; });
      SetEvent(finished.get());
    };
  }
};

// Lets a body go after a while if the code under test waits for it, so a fault fails
// the test instead of hanging it.
struct Watchdog {
  explicit Watchdog(HANDLE release)
      : cancel(platform::MakeManualEvent()), t([this, release] {
          if (WaitForSingleObject(cancel.get(), 15000) == WAIT_TIMEOUT) SetEvent(release);
        }) {}
  ~Watchdog() {
    SetEvent(cancel.get());
    t.join();
  }
  platform::KernelHandle cancel;
  std::thread t;
};

bool PostedMessageQueued() { return HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE; }

// Holds the main thread without pumping until the worker's request sits in its queue.
void AwaitQueuedRequest() {
  const auto t = Clock::now();
  while (!PostedMessageQueued() && MsSince(t) < 5000) Sleep(5);
  ASSERT_TRUE(PostedMessageQueued());
}

TEST(AbandonTest, KillOnAnIdleComponentDoesNothing) {
  THProcess p;
  std::atomic<int> ends{0};
  p.OnTerminate = [&](THProcess*) { ++ends; };
  p.Kill();
  EXPECT_EQ(ends.load(), 0);
  p.Start();  // no body: ends at once
  ASSERT_TRUE(PumpUntil([&] { return ends.load() == 1; }, 10000));
  p.Kill();
  PumpFor(50);
  EXPECT_EQ(ends.load(), 1);
  EXPECT_FALSE(p.Running());
}

TEST(AbandonTest, KillResumesAWorkerPausedInsideItsWrite) {
  THProcess p;
  platform::KernelHandle inWrite = platform::MakeManualEvent();
  platform::KernelHandle release = platform::MakeManualEvent();
  p.OnExecute = [&](THProcess*) {
    THProcess::Guarded([&] {
      SetEvent(inWrite.get());
      WaitForSingleObject(release.get(), 10000);
    });
  };
  p.Start();
  ASSERT_EQ(WaitForSingleObject(inWrite.get(), 10000), WAIT_OBJECT_0);
  p.Suspend();
  // Kill waits out the write under way; that is only possible once the thread runs again.
  std::atomic<bool> killed{false};
  std::thread killer([&] {
    p.Kill();
    killed = true;
  });
  Sleep(100);
  SetEvent(release.get());
  const auto t = Clock::now();
  while (!killed && MsSince(t) < 5000) Sleep(5);
  EXPECT_TRUE(killed.load()) << "Kill hung on a paused writer";
  if (killed) {
    killer.join();
  } else {
    killer.detach();
  }
  PumpFor(50);
}

TEST(AbandonTest, AKilledWorkerLeavesNoTrace) {
  const struct {
    HeldBody::Mode mode;
    const char* name;
  } cases[] = {{HeldBody::Waiting, "blocked in a wait"},
               {HeldBody::PendingSyncCall, "blocked in a main-thread call"},
               {HeldBody::Paused, "paused"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THProcess p;
    RecordingBox box;
    p.SetErrorBox(&box);
    std::atomic<int> ends{0};
    THProcess* endHp = &p;
    p.OnTerminate = [&](THProcess* hp) {
      endHp = hp;
      ++ends;
    };
    HeldBody body;
    body.Bind(p, c.mode);
    Watchdog watchdog(body.release.get());
    p.Start();
    ASSERT_EQ(WaitForSingleObject(body.entered.get(), 10000), WAIT_OBJECT_0);
    if (c.mode == HeldBody::PendingSyncCall) AwaitQueuedRequest();
    if (c.mode == HeldBody::Paused) {
      p.Suspend();
      ASSERT_TRUE(p.Suspended());
    }

    const auto t = Clock::now();
    p.Kill();
    EXPECT_LT(MsSince(t), 5000) << "Kill waited for the worker";
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(endHp, nullptr);
    EXPECT_FALSE(p.Running());
    EXPECT_TRUE(p.Terminated());
    EXPECT_FALSE(p.Suspended());
    p.Kill();
    EXPECT_EQ(ends.load(), 1);

    SetEvent(body.release.get());
    ASSERT_TRUE(PumpUntilSet(body.finished.get(), 10000));
    ASSERT_TRUE(PumpUntilSet(body.thread.get(), 10000)) << "the abandoned thread did not end";
    PumpFor(100);
    EXPECT_EQ(body.syncRuns.load(), 0);
    EXPECT_EQ(body.writes.load(), 0);
    EXPECT_FALSE(body.firstSync.load() && c.mode == HeldBody::PendingSyncCall);
    EXPECT_FALSE(body.laterSync.load());
    EXPECT_FALSE(body.guarded.load());
    EXPECT_TRUE(body.abandonedSeen.load());
    EXPECT_EQ(body.starts.load(), 1) << "the abandoned loop ran again";
    EXPECT_EQ(ends.load(), 1);
    EXPECT_TRUE(box.Taken().empty());

    // The component starts afresh; the new worker's end is reported with HP = the component.
    std::atomic<bool> ran{false};
    p.SetCycled(false);
    p.OnStart = nullptr;
    p.OnExecute = [&](THProcess* hp) { ran = hp->SyncCall([] {}) && hp->Guarded([] {}); };
    p.Start();
    ASSERT_TRUE(PumpUntil([&] { return ends.load() == 2; }, 10000));
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(endHp, &p);
  }
}

TEST(AbandonTest, KillWaitsOutAGuardedWriteInProgress) {
  THProcess p;
  platform::KernelHandle inWrite = platform::MakeManualEvent();
  std::atomic<int> value{0};
  platform::KernelHandle thread;
  p.OnExecute = [&](THProcess* hp) {
    thread = CurrentThreadHandle();
    hp->Guarded([&] {
      SetEvent(inWrite.get());
      Sleep(300);
      value = 1;
    });
    hp->Guarded([&] { value = 2; });
  };
  p.Start();
  ASSERT_EQ(WaitForSingleObject(inWrite.get(), 10000), WAIT_OBJECT_0);
  p.Kill();
  EXPECT_EQ(value.load(), 1) << "Kill returned while a guarded write was still going";
  ASSERT_TRUE(PumpUntilSet(thread.get(), 10000));
  EXPECT_EQ(value.load(), 1);
}

// Destruction abandons too, never waits and raises no OnTerminate, also when only the
// end notice of a finished worker is still on its way.
TEST(AbandonTest, DestroyingTheComponentAbandonsItsWorker) {
  enum Mode { Running, Paused, NoticePending };
  const struct {
    Mode mode;
    const char* name;
  } cases[] = {{Running, "running"}, {Paused, "paused"}, {NoticePending, "end notice pending"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> ends{0};
    HeldBody body;
    auto p = std::make_unique<THProcess>();
    p->OnTerminate = [&](THProcess*) { ++ends; };
    body.Bind(*p, c.mode == NoticePending ? HeldBody::Quick : HeldBody::Waiting);
    Watchdog watchdog(body.release.get());
    if (c.mode == NoticePending) p->SetCycled(false);
    p->Start();
    ASSERT_EQ(WaitForSingleObject(body.entered.get(), 10000), WAIT_OBJECT_0);
    if (c.mode == Paused) p->Suspend();
    if (c.mode == NoticePending) {
      // Not pumping: the notice stays queued while the thread ends.
      ASSERT_EQ(WaitForSingleObject(body.thread.get(), 10000), WAIT_OBJECT_0);
      AwaitQueuedRequest();
    }

    const auto t = Clock::now();
    p.reset();
    EXPECT_LT(MsSince(t), 5000) << "the destructor waited for the worker";

    SetEvent(body.release.get());
    ASSERT_TRUE(PumpUntilSet(body.thread.get(), 10000)) << "the abandoned thread did not end";
    PumpFor(100);
    EXPECT_EQ(ends.load(), 0);
    if (c.mode != NoticePending) {
      EXPECT_TRUE(body.abandonedSeen.load());
      EXPECT_FALSE(body.laterSync.load());
      EXPECT_FALSE(body.guarded.load());
      EXPECT_EQ(body.syncRuns.load(), 0);
      EXPECT_EQ(body.writes.load(), 0);
      EXPECT_EQ(body.starts.load(), 1);
    }
  }
}

// An abandoned worker's state (its thread handle and events with it) goes when its
// thread ends. Each worker holds a copy of the body, and so of the token it captures.
TEST(AbandonTest, AbandonedWorkersAreFreedWhenTheirThreadsEnd) {
  platform::KernelHandle release = platform::MakeManualEvent();
  Watchdog watchdog(release.get());
  auto token = std::make_shared<int>(0);
  {
    THProcess p;
    p.OnExecute = [&release, token](THProcess*) { WaitForSingleObject(release.get(), INFINITE); };
    constexpr int kWorkers = 10;
    for (int i = 0; i < kWorkers; ++i) {
      p.Start();
      p.Kill();
    }
    EXPECT_GE(token.use_count(), 2);
    // Workers killed before their thread ran never enter the body; the others wait here.
    SetEvent(release.get());
    EXPECT_TRUE(PumpUntil([&] { return token.use_count() == 2; }, 10000))
        << token.use_count() - 2 << " workers left";
  }
  EXPECT_EQ(token.use_count(), 1);
}

// A body that kills its own worker: the end notice is posted to the main thread, and the
// body's own guarded write does not deadlock on the lock it holds.
TEST(AbandonTest, AWorkerMayKillItself) {
  THProcess p;
  std::atomic<int> ends{0};
  THProcess* endHp = &p;
  p.OnTerminate = [&](THProcess* hp) {
    endHp = hp;
    ++ends;
  };
  platform::KernelHandle thread;
  std::atomic<bool> inside{false}, after{true}, abandoned{false};
  p.OnExecute = [&](THProcess* hp) {
    thread = CurrentThreadHandle();
    inside = hp->Guarded([&] { hp->Kill(); });
    abandoned = THProcess::Abandoned();
    after = hp->Guarded([] {});
  };
  p.Start();
  ASSERT_TRUE(PumpUntil([&] { return ends.load() == 1; }, 10000));
  ASSERT_TRUE(PumpUntil([&] { return thread && IsSet(thread.get()); }, 10000));
  EXPECT_EQ(endHp, nullptr);
  EXPECT_TRUE(inside.load());
  EXPECT_TRUE(abandoned.load());
  EXPECT_FALSE(after.load());
  EXPECT_FALSE(p.Running());
  PumpFor(50);
  EXPECT_EQ(ends.load(), 1);
}

}  // namespace
}  // namespace tallix
