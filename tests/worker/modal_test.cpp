// A worker's main-thread call goes through while the main thread sits in a modal loop.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>

#include "worker/hprocess.h"
#include "worker_test_util.h"

namespace tallix {
namespace {

using namespace tallix::test;

constexpr wchar_t kBoxTitle[] = L"Modal loop under test";

void CloseTheBox() {
  if (HWND box = FindWindowW(L"#32770", kBoxTitle)) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void CALLBACK CloseTheBoxLate(HWND, UINT, UINT_PTR, DWORD) { CloseTheBox(); }

TEST(ModalTest, SyncCallCompletesWhileTheMainThreadIsInAMessageBox) {
  THProcess p;
  std::atomic<bool> inModal{false};
  std::atomic<int> insideModal{0}, calls{0}, ends{0};
  p.OnExecute = [&](THProcess* hp) {
    for (int i = 0; i < 3; ++i) {
      const bool ran = hp->SyncCall([&] {
        if (inModal) ++insideModal;
        if (++calls == 3) CloseTheBox();
      });
      if (!ran) return;
    }
  };
  p.OnTerminate = [&](THProcess*) { ++ends; };

  // Should the calls never come through, the box still closes and the test fails.
  const UINT_PTR timer = SetTimer(nullptr, 0, 15000, CloseTheBoxLate);
  p.Start();
  inModal = true;
  MessageBoxW(nullptr, L"Waiting for the worker", kBoxTitle, MB_OK);
  inModal = false;
  KillTimer(nullptr, timer);

  EXPECT_EQ(calls.load(), 3);
  EXPECT_EQ(insideModal.load(), 3);
  ASSERT_TRUE(PumpUntil([&] { return ends.load() == 1; }, 10000));
}

// The main thread shows a box inside a worker's main-thread call (as the error box does);
// a Stop handled by the box's loop kills the worker, which is let go at once, while the
// box is still up.
struct KillInBox {
  static inline THProcess* target = nullptr;
  static inline HANDLE workerDone = nullptr;
  static inline std::atomic<bool> releasedWhileModal{false};
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    target->Kill();
    releasedWhileModal = WaitForSingleObject(workerDone, 10000) == WAIT_OBJECT_0;
    CloseTheBox();
  }
};

TEST(ModalTest, KillInsideAModalLoopReleasesTheWaitingWorker) {
  THProcess p;
  platform::KernelHandle done = platform::MakeManualEvent();
  platform::KernelHandle thread;
  std::atomic<bool> returned{true}, boxClosed{false};
  std::atomic<int> ends{0};
  KillInBox::target = &p;
  KillInBox::workerDone = done.get();
  p.OnExecute = [&](THProcess* hp) {
    thread = CurrentThreadHandle();
    returned = hp->SyncCall([&] {
      SetTimer(nullptr, 0, 100, KillInBox::Fire);
      MessageBoxW(nullptr, L"Stop me", kBoxTitle, MB_OK);
      boxClosed = true;
    });
    SetEvent(done.get());
  };
  p.OnTerminate = [&](THProcess* hp) {
    EXPECT_EQ(hp, nullptr);
    ++ends;
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 15000, CloseTheBoxLate);
  p.Start();
  ASSERT_TRUE(PumpUntil([&] { return boxClosed.load(); }, 20000));
  KillTimer(nullptr, timer);
  EXPECT_TRUE(KillInBox::releasedWhileModal.load());
  EXPECT_FALSE(returned.load());
  EXPECT_EQ(ends.load(), 1);
  ASSERT_TRUE(PumpUntilSet(thread.get(), 10000));
}

}  // namespace
}  // namespace tallix
