// The scratch file: what is written reads back through its own handle, from the start each
// time; it has no name on POSIX systems, and nothing of it is left once it and its readers are
// gone, nor when its process is killed.
#include "files/scratch_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_reader.h"
#include "files/files.h"
#include "scratch_dir.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#endif

namespace tallix {
namespace {

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(testing::Utf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadAll(FileReader& reader) {
  std::string data(static_cast<size_t>(reader.Size()) + 1, '\0');
  size_t got = 0;
  EXPECT_TRUE(reader.Read(data.data(), data.size(), got));
  data.resize(got);
  return data;
}

TEST(ScratchFile, ReadsBackThroughItsOwnHandleAndLeavesNothing) {
  testing::ScratchDir dir;
  const std::string beside = dir.File("db.dat");
  std::string data;  // more than a chunk, so that it is written in several
  for (int i = 0; data.size() <= 2 * kStreamChunk; ++i) data += std::to_string(i) + ' ';
  std::optional<FileReader> reader(std::in_place);
  {
    ScratchFile file(beside);
    EXPECT_EQ(file.Path().rfind(beside + ".", 0), 0u) << file.Path();
    file.Append(data);
    file.Close();
    ASSERT_TRUE(file.OpenReader(*reader));
    EXPECT_EQ(reader->Size(), data.size());
    EXPECT_EQ(ReadAll(*reader), data);
#ifdef _WIN32
    // Deleted on close: the name shows until the last handle closes.
    EXPECT_EQ(Entries(dir.Path()).size(), 1u);
#else
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{});  // no name while it is read
#endif
    // A reader opened again starts from the start.
    ASSERT_TRUE(file.OpenReader(*reader));
    EXPECT_EQ(ReadAll(*reader), data);
    ASSERT_TRUE(file.OpenReader(*reader));
  }
  // The reader keeps the file it reads; with the reader the file goes.
  std::string start(10, '\0');
  size_t got = 0;
  ASSERT_TRUE(reader->Read(start.data(), start.size(), got));
  EXPECT_EQ(start, data.substr(0, 10));
  reader.reset();
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{});
}

#ifdef _WIN32
// On POSIX systems the file never has a name to leave behind (above); on Windows it is the
// system that deletes it when a killed process's handles close.
constexpr wchar_t kChildFolder[] = L"TALLIX_SCRATCH_CHILD_FOLDER";

TEST(ScratchFile, GoesWithAProcessThatIsKilled) {
  if (const wchar_t* folder = _wgetenv(kChildFolder)) {
    // The child: killed while it reads its scratch file.
    const std::filesystem::path given(folder);
    ScratchFile file(testing::Utf8(given / "db.dat"));
    file.Append(std::string(2 * kStreamChunk, 'x'));
    file.Close();
    FileReader reader;
    ASSERT_TRUE(file.OpenReader(reader));
    WriteWholeFile(testing::Utf8(given / "ready"), "");
    Sleep(INFINITE);
  }
  testing::ScratchDir dir;
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=ScratchFile.GoesWithAProcessThatIsKilled";
  SetEnvironmentVariableW(kChildFolder, dir.Path().wstring().c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &child);
  SetEnvironmentVariableW(kChildFolder, nullptr);
  ASSERT_TRUE(started) << GetLastError();
  struct Ending {
    PROCESS_INFORMATION& p;
    ~Ending() {
      TerminateProcess(p.hProcess, 9);
      WaitForSingleObject(p.hProcess, INFINITE);
      CloseHandle(p.hThread);
      CloseHandle(p.hProcess);
    }
  } ending{child};
  bool ready = false;
  for (int i = 0; i < 3000 && !ready; ++i) {
    ready = FileExists(dir.File("ready"));
    if (!ready) {
      ASSERT_EQ(WaitForSingleObject(child.hProcess, 20), WAIT_TIMEOUT) << "child ended";
    }
  }
  ASSERT_TRUE(ready);
  const std::vector<std::string> running = Entries(dir.Path());
  ASSERT_EQ(running.size(), 2u);  // the scratch file and "ready"
  EXPECT_EQ(running[0].rfind("db.dat.", 0), 0u) << running[0];
  ASSERT_TRUE(TerminateProcess(child.hProcess, 9));
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"ready"});
}
#endif

}  // namespace
}  // namespace tallix
