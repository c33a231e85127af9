#include "app/long_work.h"

#include "platform/wide.h"

namespace tallix::app {

namespace {

// About where the work on a tree takes a noticeable time under the slowest system seen.
constexpr int kLargeTreeClasses = 2000;
constexpr ULONGLONG kLargeFileBytes = 2'000'000;

// Work inside work (an import and its rebuild) keeps the outer status.
int depth = 0;

}  // namespace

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
  // The caption is drawn at once, before the work keeps the window from painting.
  SetWindowTextW(window_, (title_ + L" - " + platform::Wide(status)).c_str());
  retitled_ = true;
}

LongWork::~LongWork() {
  --depth;
  if (retitled_ && IsWindow(window_)) SetWindowTextW(window_, title_.c_str());
  SetCursor(cursor_);
}

}  // namespace tallix::app
