// The file helpers: atomic replace with temporary names of its own, file identity, the
// system's reasons, and the lock file.
#include "files/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/file_errors.h"
#include "files/file_lock.h"
#include "files/system_error_text.h"
#include "files/temp_names.h"
#include "host_links.h"
#include "posix_process.h"
#include "scratch_dir.h"

#ifdef _WIN32
#include <windows.h>
#define getpid GetCurrentProcessId
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifndef TALLIX_EXPECT_LOCALE
#define TALLIX_EXPECT_LOCALE ""  // the build names the locale of a run that has one
#endif

namespace tallix {
namespace {

namespace fs = std::filesystem;
using testing::Utf8;

class Files : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return Utf8(dir_ / fs::path(name)); }
  std::string Read(const std::string& path) const {
    std::string data;
    EXPECT_TRUE(ReadWholeFile(path, data)) << path;
    return data;
  }
  std::vector<std::string> Entries() const { return Entries(dir_); }
  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(Utf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.Path();
};

// Whether a call of std::filesystem made `what`, as an assertion takes it.
::testing::AssertionResult Made(bool made, const std::error_code& error, const std::string& what) {
  if (made) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "cannot make " << what << ": " << (error ? error.message() : "the name is taken");
}

TEST_F(Files, ReplaceNeverFollowsWhatLiesAtATemporaryName) {
  const std::string target = File("db.dat");
  const std::string victim = File("victim");
  WriteWholeFile(target, "old");
  WriteWholeFile(victim, "victim");
  // Links (or files) planted at the old shared name and at the first names of this process;
  // run in a process of its own, as ctest runs it, the saves meet every one of them.
  std::vector<std::string> planted = {target + ".tmp"};
  for (uint32_t n = 1; n <= 64; ++n)
    planted.push_back(TemporaryNameFor(target, static_cast<uint32_t>(getpid()), n));
  for (const std::string& p : planted) {
#ifdef _WIN32
    WriteWholeFile(p, "planted");
#else
    fs::create_symlink(victim, fs::path(p));
#endif
  }
  for (int i = 0; i < 3; ++i) ReplaceFileAtomically(target, "new " + std::to_string(i));
  EXPECT_EQ(Read(target), "new 2");
  EXPECT_EQ(Read(victim), "victim");
  for (const std::string& p : planted) {
#ifdef _WIN32
    EXPECT_EQ(Read(p), "planted") << p;
#else
    EXPECT_TRUE(fs::is_symlink(fs::path(p))) << p;
#endif
  }
  EXPECT_EQ(Entries().size(), planted.size() + 2);  // no temporary file of ours is left
}

TEST_F(Files, SaversAtOnceEachWriteAWholeFile) {
  // Saves that share one temporary name lose one another's files or fail half-way.
  const std::string target = File("db.dat");
  constexpr int kWriters = 4, kSaves = 25;
  std::vector<std::string> contents;
  for (int w = 0; w < kWriters; ++w) contents.push_back(std::string(100000, char('a' + w)));
  std::vector<int> failures(kWriters, 0);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < kSaves; ++i) {
        try {
          ReplaceFileAtomically(target, contents[w]);
        } catch (const std::exception& e) {
          if (!failures[w]) std::fprintf(stderr, "%s\n", e.what());
          ++failures[w];
        }
      }
    });
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
  const std::string result = Read(target);
  EXPECT_NE(std::find(contents.begin(), contents.end(), result), contents.end());
  EXPECT_EQ(Entries(), std::vector<std::string>{"db.dat"});
}

TEST_F(Files, TemporaryFileThatCannotBeMadeLeavesThePreviousFile) {
  // The longest name a folder takes: the temporary name beside it is one too long.
  const std::string target = File(std::string(251, 'n') + ".dat");
  WriteWholeFile(target, "previous");
  try {
    ReplaceFileAtomically(target, "new");
    ADD_FAILURE() << "replaced";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + target + "\". ", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(Read(target), "previous");
  EXPECT_EQ(Entries().size(), 1u);

  fs::create_directory(dir_ / "folder");
  EXPECT_THROW(ReplaceFileAtomically(File("folder"), "x"), EFCreateError);
  EXPECT_TRUE(FolderExists(File("folder")));
}

#ifndef _WIN32
TEST_F(Files, WriteFailingHalfWayLeavesThePreviousFile) {
  // A file size limit fails the write after its first bytes, as a full disk does.
  const std::string target = File("out.txt");
  WriteWholeFile(target, "previous export");
  testing::FileSizeLimit limit(4096);
  ASSERT_TRUE(limit.Set());
  std::string message;
  try {
    ReplaceFileAtomically(target, std::string(100000, 'x'));
  } catch (const EWriteError& e) {
    message = e.what();
  }
  limit.Lift();
  EXPECT_NE(message.find(SystemErrorText(EFBIG)), std::string::npos) << message;
  // The target is named, not the temporary that is gone.
  EXPECT_NE(message.find("\"" + target + "\""), std::string::npos) << message;
  EXPECT_EQ(Read(target), "previous export");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"});
}
#endif

TEST_F(Files, ReplaceThroughALinkReplacesTheFileAndKeepsTheLink) {
  const std::string target = File("db.dat");
  WriteWholeFile(target, "old");
  if (!testing::CanMakeSymlinks()) GTEST_SKIP() << "no symbolic links here";
  ASSERT_TRUE(testing::MakeSymlink(target, File("link.dat")));
  ReplaceFileAtomically(File("link.dat"), "new");
  EXPECT_TRUE(SameFile(ResolveLinks(File("link.dat")), target));
  EXPECT_NE(ResolveLinks(File("link.dat")), File("link.dat"));  // still a link
  EXPECT_EQ(Read(target), "new");
  // A link to a folder on the way is followed too; the temporary file sits beside the target.
  fs::create_directory(dir_ / "real");
  ASSERT_TRUE(testing::MakeSymlink(File("real"), File("via")));
  ReplaceFileAtomically(Utf8(dir_ / "via" / "out.txt"), "through the folder");
  EXPECT_EQ(Read(Utf8(dir_ / "real" / "out.txt")), "through the folder");
  ASSERT_TRUE(testing::RemovePlanted(File("via")));
  ASSERT_TRUE(testing::RemovePlanted(File("link.dat")));
}

// A device or a FIFO given as the output is written as it is, never replaced by a file.
// FIFOs are a POSIX thing: Windows has none in its file system (only Wine shows the host's,
// and how it opens one without a reader varies from run to run), so the Windows build checks
// its own device, NUL.
TEST_F(Files, OutputThatIsADeviceOrAFifoIsWrittenInPlace) {
#ifdef _WIN32
  ReplaceFileAtomically("NUL", "nothing");
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(nul), static_cast<DWORD>(FILE_TYPE_CHAR));
  CloseHandle(nul);
#else
  const std::string fifo = File("pipe");
  ASSERT_TRUE(testing::MakeFifo(fifo));
  std::string got;
  std::thread reader([&] { ReadWholeFile(fifo, got); });
  ReplaceFileAtomically(fifo, "to the reader");
  reader.join();
  EXPECT_EQ(got, "to the reader");
  EXPECT_FALSE(FileExists(fifo));  // still a FIFO, no regular file
  EXPECT_TRUE(fs::exists(fs::path(fifo)));
  // A null device of the test's own (root may make one): what /dev/null would be.
  const std::string null = File("null");
  if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    ReplaceFileAtomically(null, "nothing");
    struct stat st;
    ASSERT_EQ(::stat(null.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_TRUE(testing::RemovePlanted(null));
  }
  ASSERT_TRUE(testing::RemovePlanted(fifo));
#endif
  EXPECT_EQ(Entries(), std::vector<std::string>{});  // no temporary file left either
}

TEST_F(Files, SameFileComparesFilesNotNames) {
  const std::string a = File("a.dat");
  WriteWholeFile(a, "a");
  WriteWholeFile(File("b.dat"), "a");
  fs::create_directory(dir_ / "sub");
  fs::create_hard_link(fs::path(a), dir_ / "hard.dat");
  struct Case {
    std::string other;
    bool same;
  } cases[] = {
      {a, true},
      {Utf8(dir_ / "." / "a.dat"), true},
      {Utf8(dir_ / "sub" / ".." / "a.dat"), true},
      {File("hard.dat"), true},
      {File("b.dat"), false},  // equal content is not the same file
      {File("missing.dat"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFile(a, c.other), c.same) << c.other;
#ifndef _WIN32
  fs::create_symlink(fs::path(a), dir_ / "link.dat");
  EXPECT_TRUE(SameFile(a, File("link.dat")));
#endif
}

TEST_F(Files, ReasonsAreTheSystemsText) {
  std::string data, reason;
  EXPECT_FALSE(ReadWholeFile(File("missing.txt"), data, &reason));
#ifdef _WIN32
  EXPECT_EQ(reason, SystemErrorText(ERROR_FILE_NOT_FOUND));
  // Under a Russian system the system says it in Russian.
  const char* expect = TALLIX_EXPECT_LOCALE;
  if (expect && std::string(expect) == "ru") {
    EXPECT_NE(reason.find("\xD0"), std::string::npos) << reason;
  }
#else
  EXPECT_EQ(reason, SystemErrorText(ENOENT));
#endif
  EXPECT_NE(reason.find_first_not_of(" "), std::string::npos);
  EXPECT_NE(reason.back(), '\n');
  fs::create_directory(dir_ / "folder");
  EXPECT_FALSE(ReadWholeFile(File("folder"), data, &reason));
  EXPECT_EQ(reason, "Это папка, а не файл.");
  EXPECT_EQ(WhyNotAFile(File("folder")), reason);
}

TEST_F(Files, LockIsExclusiveAndSaysWhoHoldsIt) {
  const std::string path = File("db.dat.lock");
  FileLock lock = FileLock::Acquire(path);
  ASSERT_TRUE(lock.Held());
  // Readable by others while held.
  const std::string me = DescribeHolder(ThisProcessAsHolder());
  EXPECT_EQ(LockHolder(path), me);
  EXPECT_NE(me.find("(процесс " + std::to_string(getpid()) + ")"), std::string::npos) << me;
  try {
    FileLock second = FileLock::Acquire(path);
    ADD_FAILURE() << "taken twice";
  } catch (const EFileLocked& e) {
    EXPECT_EQ(e.Holder(), me);
    EXPECT_NE(std::string(e.what()).find(me), std::string::npos) << e.what();
  }
  lock.Release();
  EXPECT_FALSE(fs::exists(fs::path(path)));  // nothing left beside the store
  FileLock again = FileLock::Acquire(path);
  EXPECT_TRUE(again.Held());
  FileLock moved = std::move(again);
  EXPECT_FALSE(again.Held());
  EXPECT_TRUE(moved.Held());
}

TEST(LockHolderText, OutsideWordsAreShownSafely) {
  const struct {
    std::string content, shown;
  } cases[] = {
      {"Tallix.exe 1234\r\n", "Tallix.exe (процесс 1234)"},
      {"my tool.exe 77\n", "my tool.exe (процесс 77)"},
      {"", "другая программа"},
      {"\x01\x02\r\nsecond line", "другая программа"},
      {"odd\x07text", "oddtext"},
      {std::string(5000, 'x'), std::string(200, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeHolder(c.content), c.shown) << c.content;
}

#ifndef _WIN32
TEST_F(Files, LockHeldByAnotherProcessIsFreedWhenItIsKilled) {
  const std::string path = File("db.dat.lock");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  testing::ChildKiller killer{child};
  if (child == 0) {
    FileLock lock = FileLock::Acquire(path);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  try {
    FileLock mine = FileLock::Acquire(path);
    ADD_FAILURE() << "taken while held";
  } catch (const EFileLocked& e) {
    EXPECT_NE(e.Holder().find("(процесс " + std::to_string(child) + ")"), std::string::npos)
        << e.Holder();
  }
  // Killed, it cannot clean up: the system drops the lock all the same.
  killer.Kill();
  FileLock mine = FileLock::Acquire(path);
  EXPECT_TRUE(mine.Held());
  EXPECT_EQ(LockHolder(path), DescribeHolder(ThisProcessAsHolder()));
  close(ready[0]);
  close(ready[1]);
}

TEST_F(Files, LockNeverRemovesAFileThatIsNotItsOwn) {
  const std::string path = File("db.dat.lock");
  FileLock lock = FileLock::Acquire(path);
  // Its name now leads to another's file: letting go leaves that file alone.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  WriteWholeFile(path, "another's");
  lock.Release();
  EXPECT_EQ(Read(path), "another's");
}
#endif

// Whatever is planted at a lock file's name is refused as it is found: never written,
// followed, created through or removed.
TEST_F(Files, LockNeverFollowsWhatIsPlantedAtItsName) {
  // Each case has a folder of its own, so that nothing one case planted or removed is still
  // on its way when the next plants at the same name.
  std::string store, victim, nowhere, lock;
  std::error_code error;
  const struct {
    const char* kind;
    std::function<::testing::AssertionResult()> plant;
  } cases[] = {
      {"symbolic link to another file", [&] { return testing::MakeSymlink(victim, lock); }},
      {"symbolic link to the store", [&] { return testing::MakeSymlink(store, lock); }},
      {"symbolic link that leads nowhere", [&] { return testing::MakeSymlink(nowhere, lock); }},
      {"hard link to another file",
       [&] {
         fs::create_hard_link(fs::path(victim), fs::path(lock), error);
         return Made(!error, error, "a hard link " + lock);
       }},
      {"hard link to the store",
       [&] {
         fs::create_hard_link(fs::path(store), fs::path(lock), error);
         return Made(!error, error, "a hard link " + lock);
       }},
#ifndef _WIN32
      // Windows has no FIFOs; Wine shows the host's, and opening one there may block or spin.
      {"FIFO", [&] { return testing::MakeFifo(lock); }},
#endif
      {"folder",
       [&] {
         return Made(fs::create_directory(fs::path(lock), error), error, "a folder " + lock);
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path folder = dir_ / ("case" + std::to_string(++n));
    ASSERT_TRUE(fs::create_directory(folder)) << c.kind;
    store = Utf8(folder / "db.dat");
    victim = Utf8(folder / "victim");
    nowhere = Utf8(folder / "nowhere");
    lock = Utf8(folder / "db.dat.lock");
    WriteWholeFile(store, "the store");
    WriteWholeFile(victim, "victim");
    const ::testing::AssertionResult planted = c.plant();
    EXPECT_TRUE(planted) << "cannot plant a " << c.kind;
    if (!planted) continue;
    try {
      FileLock taken = FileLock::Acquire(lock);
      ADD_FAILURE() << "taken over a " << c.kind;
    } catch (const EFCreateError& e) {
      EXPECT_NE(std::string(e.what()).find(kNotALockFile), std::string::npos)
          << c.kind << ": " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.kind << ": " << e.what();
    }
    EXPECT_EQ(Read(store), "the store") << c.kind;
    EXPECT_EQ(Read(victim), "victim") << c.kind;
    EXPECT_FALSE(fs::exists(fs::path(nowhere))) << c.kind;
    // Left where it was: only the test removes it.
    const std::vector<std::string> entries = Entries(folder);
    EXPECT_TRUE(std::find(entries.begin(), entries.end(), "db.dat.lock") != entries.end() ||
                std::string(c.kind) == "symbolic link that leads nowhere")
        << c.kind;
    EXPECT_TRUE(testing::RemovePlanted(lock)) << c.kind;
  }
}

}  // namespace
}  // namespace tallix
