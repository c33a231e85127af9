#pragma once
// Work on a large tree that may take a second or more: the wait cursor, and the window's
// title names what is going on, until the scope ends.
#include <windows.h>

#include <functional>
#include <string>

#include "model/container.h"

namespace tallix::app {

class LongWork {
 public:
  // `status` is shown only when `shown` (a large tree); the wait cursor always.
  LongWork(HWND window, const std::string& status, bool shown);
  ~LongWork();
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

 private:
  HWND window_ = nullptr;
  HCURSOR cursor_ = nullptr;
  std::wstring title_;
  bool retitled_ = false;
};

// Runs `work` on a thread of its own and meanwhile keeps the thread's windows painted: paint
// messages are handled, input is dropped (so no other command starts, nothing changes the tree
// meanwhile), and every other message waits until the work is done. A failure of `work` is
// thrown here. `work` must not touch windows: the calling thread is waiting for it.
void RunKeepingPaint(const std::function<void()>& work);
// True while RunKeepingPaint waits for its work (messages sent meanwhile still arrive).
bool KeepingPaint();

// Whether work over the whole of `root` is worth a status: a few thousand classes.
bool IsLargeTree(const TContainer& root);
// The same for reading the file at `path` (UTF-8): a few megabytes.
bool IsLargeFile(const std::string& path);

}  // namespace tallix::app
