#include "worker/main_thread.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "base/error.h"

namespace tallix {
namespace {

constexpr UINT kRunTask = WM_APP + 0x51;
constexpr wchar_t kClassName[] = L"TallixMainThreadTasks";

std::mutex initLock;
std::atomic<HWND> taskWindow{nullptr};
std::atomic<DWORD> mainThreadId{0};

LRESULT CALLBACK TaskWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRunTask) {
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
    try {
      if (task && *task) (*task)();
    } catch (...) {
      // Tasks report their own failures; nothing may cross the window procedure.
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void MainThread::Init() {
  std::lock_guard lock(initLock);
  if (taskWindow.load()) return;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = TaskWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception("Cannot register the main thread's task window class");
  HWND hwnd =
      CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!hwnd) throw Exception("Cannot create the main thread's task window");
  mainThreadId = GetCurrentThreadId();
  taskWindow = hwnd;
}

bool MainThread::IsCurrent() {
  DWORD id = mainThreadId.load();
  return id != 0 && id == GetCurrentThreadId();
}

bool MainThread::Post(std::function<void()> task) {
  HWND hwnd = taskWindow.load();
  if (!hwnd) return false;
  auto boxed = std::make_unique<std::function<void()>>(std::move(task));
  if (!PostMessageW(hwnd, kRunTask, 0, reinterpret_cast<LPARAM>(boxed.get()))) return false;
  boxed.release();  // the window procedure owns it now
  return true;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (done()) return true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the outer loop
        return done();
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return true;
    }
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (elapsed >= static_cast<ULONGLONG>(std::max(timeoutMs, 0))) return done();
    const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(timeoutMs - elapsed, 10));
    MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace tallix
