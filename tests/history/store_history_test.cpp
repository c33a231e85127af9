/*
 * Exercises the folder of dated store copies with real files. The fixture writes a store,
 * overwrites the time in its header, and lets a test call KeepInHistory with a limit and a time of
 * keeping; the folder's listing and the returned report then show what was copied, removed or
 * found damaged. The time in the header drives both the name of a copy and its age, which is why
 * the tests set it by hand instead of waiting for the clock. Store and history are UTF-8 paths
 * inside one scratch folder that is new for each test.
 */
#include "history/store_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "files/files.h"
#include "model/tallix.h"
#include "scratch_dir.h"
#include "store/codec.h"
#include "store/store.h"
#include "text/datetime.h"
#include "tree_builder.h"

namespace tallix {
namespace {

namespace fs = std::filesystem;
using testing::Utf8;

double At(int day, int hour, int minute, int second) {
  return EncodeDateTime({.year = 2026,
                         .month = 12,
                         .day = day,
                         .hour = hour,
                         .minute = minute,
                         .second = second,
                         .millisecond = 0});
}

class History : public ::testing::Test {
 protected:
  void SetUp() override {
    store = Utf8(folder / "db.dat");
    history = Utf8(folder / "история");
  }

  // A store whose header says it was written at `when`, holding one host named `host`.
  void WriteStore(const std::string& host, double when) {
    TTallix root;
    testing::AddHost(root, {.name = host});
    UseStoreCodec(root, [] { return 4096; });
    SaveToFile(root, store, true);
    // The codec stamps the time of writing; the header's date is bytes 32..39.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(store, bytes));
    // The raw double is laid over the old one, so the file keeps its length and only the date
    // differs. Two stores given the same `when` therefore differ by their host alone.
    std::memcpy(bytes.data() + 32, &when, sizeof when);
    WriteWholeFile(store, bytes);
  }
  // Sorted, because a directory iterator promises no order. The history folder must exist by now:
  // the iterator throws on a missing one.
  std::vector<std::string> Kept() const {
    std::vector<std::string> names;
    for (const auto& e :
         fs::directory_iterator(fs::path(std::u8string(history.begin(), history.end()))))
      names.push_back(Utf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared before `folder`, which is bound to its path during construction; members are
  // initialised in the order they are declared.
  testing::ScratchDir scratch_;
  const fs::path& folder = scratch_.Path();
  std::string store, history;
};

TEST_F(History, NamesTheCopyByTheTimeTheStoreWasWritten) {
  EXPECT_EQ(HistoryFileName(At(1, 3, 4, 5)), "db-20261201-030405.dat");
  EXPECT_EQ(HistoryFileName(At(31, 23, 59, 59), 2), "db-20261231-235959-2.dat");

  WriteStore("pc1", At(1, 3, 0, 0));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(store, bytes));
  // Kept on the 2nd but named by the 1st: the time passed in does not reach the name while the
  // header has one.
  const HistoryReport report = KeepInHistory(store, history, 30, At(2, 3, 0, 0));
  EXPECT_EQ(Kept(), std::vector<std::string>{"db-20261201-030000.dat"});
  EXPECT_NE(report.kept.find("db-20261201-030000.dat"), std::string::npos);
  std::string copy;
  ASSERT_TRUE(ReadWholeFile(report.kept, copy));
  EXPECT_EQ(copy, bytes);

  // The same tree again is not kept twice; another tree of the same second gets a suffix.
  EXPECT_EQ(KeepInHistory(store, history, 30, At(2, 3, 0, 0)).kept, "");
  WriteStore("pc2", At(1, 3, 0, 0));
  KeepInHistory(store, history, 30, At(2, 3, 0, 0));
  // The suffixed name sorts first only because '-' comes before '.' in the character set; it is
  // the later copy of the two.
  EXPECT_EQ(Kept(),
            (std::vector<std::string>{"db-20261201-030000-2.dat", "db-20261201-030000.dat"}));

  // A header without a time: named by the time of keeping.
  WriteStore("pc3", 0);
  KeepInHistory(store, history, 30, At(5, 1, 2, 3));
  EXPECT_TRUE(fs::exists(fs::path(std::u8string(history.begin(), history.end())) /
                         "db-20261205-010203.dat"));
}

TEST_F(History, KeepsOnlyTheNewestAndLeavesOtherFilesAlone) {
  fs::path dir(std::u8string(history.begin(), history.end()));
  fs::create_directories(dir);
  // Near misses of the copies' pattern: a stamp too short, and a further extension after .dat.
  // They must neither be removed nor count towards the limit.
  for (const char* name : {"notes.txt", "db-2026.dat", "db-20261201-030000.dat.bak"})
    WriteWholeFile(Utf8(dir / name), "x");
  // Five copies under a limit of 3: keeping day 4 drops day 1, and keeping day 5 drops day 2, so
  // days 3 to 5 remain.
  for (int day = 1; day <= 5; ++day) {
    WriteStore("pc" + std::to_string(day), At(day, 3, 0, 0));
    KeepInHistory(store, history, 3, At(day, 4, 0, 0));
  }
  EXPECT_EQ(Kept(), (std::vector<std::string>{"db-2026.dat", "db-20261201-030000.dat.bak",
                                              "db-20261203-030000.dat", "db-20261204-030000.dat",
                                              "db-20261205-030000.dat", "notes.txt"}));
  // Suffixed copies of one second are newer than the plain one.
  WriteStore("pc6", At(5, 3, 0, 0));
  // The new copy makes four: days 3, 4, 5 and 5 with suffix 2. A limit of 2 removes days 3 and 4.
  // If the suffix did not count as newer, the wrong copy of day 5 could go later.
  const HistoryReport report = KeepInHistory(store, history, 2, At(6, 0, 0, 0));
  ASSERT_EQ(report.removed.size(), 2u);
  EXPECT_EQ(Kept(), (std::vector<std::string>{"db-2026.dat", "db-20261201-030000.dat.bak",
                                              "db-20261205-030000-2.dat", "db-20261205-030000.dat",
                                              "notes.txt"}));
}

TEST_F(History, DamagedStoresAreReportedAndStillAgeOut) {
  fs::path dir(std::u8string(history.begin(), history.end()));
  fs::create_directories(dir);
  WriteWholeFile(Utf8(dir / "db-20261130-000000.dat"), "short");
  // Long enough to pass the check for a short header, so the refusal comes from the contents and
  // gives a different message.
  std::string wrongVersion(64, '\0');
  wrongVersion[4] = 7;
  WriteWholeFile(Utf8(dir / "db-20261130-000001.dat"), wrongVersion);
  WriteStore("pc1", At(1, 3, 0, 0));
  std::string truncated;
  ASSERT_TRUE(ReadWholeFile(store, truncated));
  truncated.resize(100);  // the block length now exceeds the file
  WriteWholeFile(Utf8(dir / "db-20261130-000002.dat"), truncated);

  // Three damaged copies and the new one stay under the limit of 10, so this call reports the
  // damage without removing anything.
  HistoryReport report = KeepInHistory(store, history, 10, At(1, 4, 0, 0));
  ASSERT_EQ(report.damaged.size(), 3u);
  // The report's order is not part of what is checked; sorting brings the entries into the order
  // of their stamps.
  std::sort(report.damaged.begin(), report.damaged.end());
  EXPECT_NE(report.damaged[0].find("000000.dat: короче заголовка базы"), std::string::npos);
  EXPECT_NE(report.damaged[1].find("000001.dat: не файл базы"), std::string::npos);
  EXPECT_NE(report.damaged[2].find("000002.dat: поврежденный заголовок"), std::string::npos);
  EXPECT_FALSE(report.kept.empty());

  // With a limit of 1 the damaged copies go by the date in their names, which needs no readable
  // header. Once removed they are no longer reported as damaged.
  report = KeepInHistory(store, history, 1, At(1, 4, 0, 0));
  EXPECT_TRUE(report.damaged.empty());
  EXPECT_EQ(report.removed.size(), 3u);
  EXPECT_EQ(Kept(), std::vector<std::string>{"db-20261201-030000.dat"});
}

TEST_F(History, AStoreThatCannotBeReadOrAFolderThatCannotBeMadeFails) {
  EXPECT_THROW(KeepInHistory(Utf8(folder / "missing.dat"), history, 3, At(1, 0, 0, 0)), Exception);
  WriteStore("pc1", At(1, 3, 0, 0));
  WriteWholeFile(Utf8(folder / "file"), "x");
  // The history path is an ordinary file here, so no folder can be made in its place.
  EXPECT_THROW(KeepInHistory(store, Utf8(folder / "file"), 3, At(1, 0, 0, 0)), Exception);
}

}  // namespace
}  // namespace tallix
