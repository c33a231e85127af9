#pragma once
// Process helpers for the tests that fork or limit themselves (POSIX builds only).
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallix::testing {

// Kills a forked child at the end of the test, whatever fails before.
struct ChildKiller {
  pid_t pid;
  ~ChildKiller() { Kill(); }
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
  }
};

// Lowers the process's file size limit, so that a write fails after its first `bytes` (EFBIG)
// as on a full disk, until Lift() or destruction. SIGXFSZ is ignored meanwhile, or it would
// end the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // Whether the limit took effect.
  bool Set() const { return set_; }
  void Lift() {
    if (lifted_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
    lifted_ = true;
  }

 private:
  struct rlimit old_ {};
  void (*oldHandler_)(int) = SIG_DFL;
  bool set_ = false;
  bool lifted_ = false;
};

}  // namespace tallix::testing
#endif
