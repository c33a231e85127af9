// The contract of survey/survey_worker.h, asked of each worker of the test program directly
// (the survey's cases ask it through the engine).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "worker_harness.h"

namespace tallix {
namespace {

using namespace std::chrono_literals;
using testing::CountingWorker;
using testing::WorkerHarness;
using testing::WorkerStats;

// Holds a body until the test opens it; shared, since a killed body may outlive the test.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// What a body saw, read by the test once the body has left.
struct BodyLog {
  std::atomic<bool> entered{false};
  std::atomic<bool> callRan{false};
  std::atomic<int> syncCall{-1};  // -1 not asked, 0 false, 1 true
  std::atomic<int> guarded{-1};
  std::atomic<bool> wrote{false};
};

class WorkerContract : public ::testing::TestWithParam<testing::WorkerKind> {
 protected:
  void SetUp() override {
    main = GetParam().make();
    auto w = std::make_unique<CountingWorker>(main->MakeWorker());
    stats = w->Stats();
    worker = std::move(w);
  }
  void TearDown() override {
    gate->Open();
    worker.reset();
    main->JoinAll();
    EXPECT_TRUE(stats->WaitUntilAllLeft());
    main->PumpPending();
  }

  // A body that enters, waits at the gate, then asks for a main-thread call and a guarded write.
  std::function<void(WorkerRun&)> HeldBody() {
    return [gate = gate, log = log](WorkerRun& run) {
      log->entered = true;
      gate->Wait();
      log->syncCall = run.SyncCall([log] { log->callRan = true; });
      log->guarded = run.Guarded([log] { log->wrote = true; });
    };
  }
  std::function<void()> CountNotice() {
    return [this] {
      ++notices;
      if (std::this_thread::get_id() != main->MainId()) ++noticesOffMain;
    };
  }
  bool WaitEntered() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!log->entered && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    return log->entered;
  }
  // Lets a held body go and waits until it has left, without pumping.
  void ReleaseAndWait() {
    gate->Open();
    main->JoinAll();
    ASSERT_TRUE(stats->WaitUntilAllLeft());
  }

  std::unique_ptr<WorkerHarness> main;
  std::unique_ptr<SurveyWorker> worker;
  std::shared_ptr<WorkerStats> stats;
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  std::shared_ptr<BodyLog> log = std::make_shared<BodyLog>();
  int notices = 0, noticesOffMain = 0;
};

TEST_P(WorkerContract, ARunThatReturnsGivesOneNoticeOnTheMainThread) {
  worker->Start(WorkerPriority::Normal, HeldBody(), CountNotice());
  EXPECT_TRUE(worker->Running());
  gate->Open();
  ASSERT_TRUE(main->PumpUntil([&] { return notices == 1; }));
  EXPECT_FALSE(worker->Running());
  EXPECT_EQ(log->syncCall, 1);
  EXPECT_TRUE(log->callRan);
  EXPECT_EQ(log->guarded, 1);
  EXPECT_TRUE(log->wrote);
  main->PumpUntil([] { return false; }, 50ms);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(noticesOffMain, 0);

  worker->Kill(true);  // the run is over: nothing to abandon, no second notice
  EXPECT_EQ(notices, 1);
}

TEST_P(WorkerContract, KillAbandonsTheRunAtOnceAndItsLaterCallsHaveNoEffect) {
  for (const bool notify : {true, false}) {
    SCOPED_TRACE(notify ? "notify" : "silent");
    log = std::make_shared<BodyLog>();
    gate = std::make_shared<Gate>();
    notices = 0;
    worker->Start(WorkerPriority::Normal, HeldBody(), CountNotice());
    ASSERT_TRUE(WaitEntered());

    worker->Kill(notify);
    EXPECT_EQ(notices, notify ? 1 : 0);  // a notice, if any, comes before Kill returns
    EXPECT_FALSE(worker->Running());

    ReleaseAndWait();
    main->PumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(log->syncCall, 0);
    EXPECT_FALSE(log->callRan);
    EXPECT_EQ(log->guarded, 0);
    EXPECT_FALSE(log->wrote);
    EXPECT_EQ(notices, notify ? 1 : 0);  // the body's return gives none
  }
}

TEST_P(WorkerContract, ACallWaitingForTheMainThreadIsDroppedByTheKill) {
  worker->Start(
      WorkerPriority::Normal,
      [log = log](WorkerRun& run) {
        log->entered = true;
        log->syncCall = run.SyncCall([log] { log->callRan = true; });
      },
      CountNotice());
  ASSERT_TRUE(WaitEntered());
  for (int i = 0; i < 5000 && !main->HasPending(); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(main->HasPending());

  worker->Kill(false);
  ASSERT_TRUE(stats->WaitUntilAllLeft());  // the waiting call let the body go unpumped
  main->PumpUntil([] { return false; }, 50ms);
  EXPECT_EQ(log->syncCall, 0);
  EXPECT_FALSE(log->callRan);
  EXPECT_EQ(notices, 0);
}

TEST_P(WorkerContract, KillWaitsOutAGuardedWriteInProgress) {
  auto inWrite = std::make_shared<std::atomic<bool>>(false);
  worker->Start(
      WorkerPriority::Normal,
      [log = log, inWrite](WorkerRun& run) {
        log->guarded = run.Guarded([&] {
          *inWrite = true;
          std::this_thread::sleep_for(100ms);
          log->wrote = true;
        });
      },
      CountNotice());
  for (int i = 0; i < 10000 && !*inWrite; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(*inWrite);

  worker->Kill(false);
  EXPECT_TRUE(log->wrote);  // no write is half-done once Kill has returned
  ASSERT_TRUE(stats->WaitUntilAllLeft());
  EXPECT_EQ(log->guarded, 1);
}

TEST_P(WorkerContract, ARunStartedByTheNoticeOfAKillGetsItsOwnNotice) {
  int firstNotices = 0, secondNotices = 0;
  worker->Start(WorkerPriority::Normal, HeldBody(), [&] {
    ++firstNotices;
    worker->Start(
        WorkerPriority::Normal, [](WorkerRun&) {}, [&] { ++secondNotices; });
  });
  ASSERT_TRUE(WaitEntered());

  worker->Kill(true);
  EXPECT_EQ(firstNotices, 1);
  EXPECT_TRUE(main->PumpUntil([&] { return secondNotices == 1; }));
  EXPECT_FALSE(worker->Running());
  ReleaseAndWait();
  main->PumpUntil([] { return false; }, 50ms);
  EXPECT_EQ(firstNotices, 1);
  EXPECT_EQ(secondNotices, 1);
}

TEST_P(WorkerContract, KillWithoutARunDoesNothing) {
  worker->Kill(true);
  EXPECT_FALSE(worker->Running());
  EXPECT_EQ(stats->starts, 0);
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerContract, ::testing::ValuesIn(testing::WorkerKinds()),
                         [](const ::testing::TestParamInfo<testing::WorkerKind>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace tallix
