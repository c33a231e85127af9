#pragma once
// A scratch folder per test and the small file helpers that go with it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tallix::testing {

// A path as UTF-8 text.
inline std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The whole file; a file that cannot be read fails the test and gives "".
inline std::string Read(const std::string& path) {
  std::string data;
  EXPECT_TRUE(ReadWholeFile(path, data)) << path;
  return data;
}

// A fresh folder under the system's temporary folder, removed with the object. It is named by
// the running test, the process id and the moment, so that tests run at once, and runs of the
// same test from other build trees, stay out of each other's way. The moment matters under
// Wine, whose process ids come again from run to run: a run again of a failed test must not
// find what the failed run left (a link Wine cannot see is never removed by Wine).
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "tallix") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(prefix) + "_" + info->test_suite_name() + "_" + info->name() +
                       "_" + std::to_string(ProcessId()) + "_" +
                       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() %
                                      1000000007) +
                       "_" + std::to_string(made_++);
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised tests are named "Suite/0"
    }
    path_ = std::filesystem::temp_directory_path() / name;
    RemoveTree(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { RemoveTree(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as UTF-8 text.
  std::string Folder() const { return Utf8(path_); }
  // UTF-8 path of a file in the folder; the name is UTF-8 too.
  std::string File(const std::string& name) const {
    return Utf8(path_ / std::filesystem::path(std::u8string(name.begin(), name.end())));
  }

 private:
  static int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
  }

  // Removes a folder and what it holds, once over, leaving what cannot be removed.
  // std::filesystem::remove_all is not used: under Wine it never returns from a folder that
  // holds a link of the host that leads nowhere (Wine neither lists nor removes one), and a
  // test that failed before it removed what it planted would hang instead of failing.
  static void RemoveTree(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
      entries.push_back(entry);
    for (const auto& entry : entries) {
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) RemoveTree(entry.path());
      std::filesystem::remove(entry.path(), ignored);
    }
    std::filesystem::remove(folder, ignored);
  }

  std::filesystem::path path_;
  static inline int made_ = 0;  // in this process, for two folders made in the same moment
};

}  // namespace tallix::testing
