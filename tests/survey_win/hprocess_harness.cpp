// The survey's cases of tests/survey run here against the program's own worker: THProcess
// under HProcessWorker, handing its calls to the main thread's hidden window.
#include <windows.h>

#include "../survey/worker_harness.h"
#include "survey_win/hprocess_worker.h"
#include "worker/main_thread.h"

namespace tallix::testing {

namespace {

class HProcessHarness : public WorkerHarness {
 public:
  HProcessHarness() { MainThread::Init(); }

  std::unique_ptr<SurveyWorker> MakeWorker() override { return std::make_unique<HProcessWorker>(); }
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override {
    return tallix::PumpUntil(done, static_cast<int>(timeout.count()));
  }
  void PumpPending() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  bool HasPending() override {
    MSG msg;
    return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
  }
  // The component's threads end by themselves; the cases wait for the bodies to leave.
  void JoinAll() override {}
};

}  // namespace

std::vector<WorkerKind> WorkerKinds() {
  return {{"HProcessWorker", [] { return std::make_unique<HProcessHarness>(); }}};
}

}  // namespace tallix::testing
