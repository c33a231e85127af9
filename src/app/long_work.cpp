#include "app/long_work.h"

#include <exception>
#include <thread>

#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace tallix::app {

namespace {

// About where the work on a tree takes a noticeable time under the slowest system seen.
constexpr int kLargeTreeClasses = 2000;
constexpr ULONGLONG kLargeFileBytes = 2'000'000;

// Work inside work (an import and its rebuild) keeps the outer status.
int depth = 0;
int keepingPaint = 0;

}  // namespace

bool KeepingPaint() { return keepingPaint > 0; }

void RunKeepingPaint(const std::function<void()>& work) {
  std::exception_ptr failure;
  const platform::KernelHandle doneEvent = platform::MakeManualEvent();
  HANDLE done = doneEvent.get();
  if (!doneEvent) {
    work();  // no event to wait on: the work runs here, without painting meanwhile
    return;
  }
  struct Waiting {
    Waiting() { ++keepingPaint; }
    ~Waiting() { --keepingPaint; }
  } waiting;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    SetEvent(done);
  });
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) break;
    MSG msg;
    // Messages sent from other threads are handled inside PeekMessage itself.
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK, PM_REMOVE)) {
    }
    // The rest stays queued; looking at it once keeps the wait from waking for it again.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

bool IsLargeTree(const TContainer& root) {
  int classes = 0;
  for (const TContainer* host : root.Children()) {
    classes += host->ChildCount();
    if (classes >= kLargeTreeClasses) return true;
  }
  return false;
}

bool IsLargeFile(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(platform::Wide(path).c_str(), GetFileExInfoStandard, &data))
    return false;
  const ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return size >= kLargeFileBytes;
}

LongWork::LongWork(HWND window, const std::string& status, bool shown) : window_(window) {
  cursor_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  if (depth++ > 0 || !shown || !window_) return;
  const int length = GetWindowTextLengthW(window_);
  title_.assign(static_cast<size_t>(length) + 1, L'\0');
  title_.resize(static_cast<size_t>(GetWindowTextW(window_, title_.data(), length + 1)));
  SetWindowTextW(window_, (title_ + L" - " + platform::Wide(status)).c_str());
  retitled_ = true;
  // The caption, and whatever a closed dialog left uncovered, are drawn now: the work keeps
  // the window from painting until it ends, and some systems only queue the caption's paint.
  RedrawWindow(window_, nullptr, nullptr,
               RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

LongWork::~LongWork() {
  --depth;
  if (retitled_ && IsWindow(window_)) SetWindowTextW(window_, title_.c_str());
  SetCursor(cursor_);
}

}  // namespace tallix::app
