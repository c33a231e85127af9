// The survey's worker on THProcess: which run a termination notice belongs to.
#include "survey_win/hprocess_worker.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/unique_handle.h"
#include "worker/main_thread.h"

namespace tallix {
namespace {

TEST(HProcessWorkerTest, ARunStartedByTheNoticeOfAKillGetsItsOwnNotice) {
  HProcessWorker worker;
  // Shared with the held thread, which may still wait on it after the test has ended.
  auto release = std::make_shared<platform::KernelHandle>(platform::MakeManualEvent());
  int firstNotices = 0, secondNotices = 0;
  worker.Start(
      WorkerPriority::Normal, [release](WorkerRun&) { WaitForSingleObject(release->get(), 10000); },
      [&] {
        ++firstNotices;
        worker.Start(
            WorkerPriority::Normal, [](WorkerRun&) {}, [&] { ++secondNotices; });
      });

  worker.Kill(true);
  EXPECT_EQ(firstNotices, 1);
  EXPECT_TRUE(PumpUntil([&] { return secondNotices == 1; }, 5000));
  EXPECT_FALSE(worker.Running());
  SetEvent(release->get());
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(firstNotices, 1);
  EXPECT_EQ(secondNotices, 1);
}

}  // namespace
}  // namespace tallix
