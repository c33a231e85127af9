// Figures of a publish at scale, printed (not asserted): 1,000 hosts x 11 classes x 10
// properties, 132,000 value lines, as the whole tallixctl command and, in process, by each
// way of putting rows in, into SQLite and PostgreSQL.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "../../ctl/run_ctl.h"
#include "backends/odbc/odbc_database.h"
#include "model/tallix.h"
#include "publish/publisher.h"
#include "scratch_dir.h"
#include "store/codec.h"
#include "store/store.h"
#include "tree_builder.h"
#include "unix_shell.h"

namespace tallix {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Properties 0 and 1 get two lines and the other eight one, so a class has 12 lines: 1000 x 11 x
// 12 = 132,000. The printed figures name that total, so change both together.
void BuildBigTree(TTallix& root) {
  for (int h = 0; h < 1000; ++h) {
    THost* host = testing::AddHost(root, {.name = "pc-" + std::to_string(h),
                                          .caption = "Компьютер " + std::to_string(h),
                                          .enabled = true});
    for (int c = 0; c < 11; ++c) {
      TItem* item = testing::AddClass(*host, {.name = "Win32_Class" + std::to_string(c)});
      for (int p = 0; p < 10; ++p) {
        // Host 1, class 2, property 3 gives 131 + 14 + 3 = 148. Numbers can repeat: class 0
        // property 7 and class 1 property 0 of one host both end in 7.
        std::vector<std::string> lines = {"значение " + std::to_string(h * 131 + c * 7 + p)};
        if (p < 2) lines.push_back("вторая строка " + std::to_string(p));
        testing::AddValue(*item, {.name = "Property" + std::to_string(p),
                                  .caption = "Свойство",
                                  .values = lines,
                                  .lastValues = lines,
                                  .lastUpdate = 46000.25});
      }
    }
  }
}

struct Target {
  const char* name;
  // FreshDatabase appends the file path or database name at the very end, so the string has to
  // finish with "Database=".
  std::string connection;  // with {N} for a fresh database's number
  bool postgres;
};

// Raised before use and shared by all runs, so no two databases of this process get the same name.
int fresh = 0;
// Collected by FreshDatabase so that the test can delete the files once it is through.
std::vector<std::string> sqliteFiles;

// A fresh database's connection string.
std::string FreshDatabase(const Target& t) {
  const std::string n = std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++fresh);
  if (!t.postgres) {
    // Process ids repeat under Wine: a file of an earlier run goes first.
    const std::string path = "/tmp/tallix_bench_" + n + ".db";
    // The driver is given the Unix path, but DeleteFileA needs the Windows form of it. The result
    // is ignored because usually there is no such file.
    DeleteFileA(testing::WindowsPathOf(path).c_str());
    sqliteFiles.push_back(path);
    return t.connection + path;
  }
  const std::string name = "tallix_bench_" + n;
  const auto r =
      testing::RunUnixShell("psql -X -q -h " + std::string(std::getenv("TALLIX_TEST_PG_DIR")) +
                            " -p " + std::getenv("TALLIX_TEST_PG_PORT") +
                            " -U postgres -d postgres -c 'CREATE DATABASE " + name + "'");
  // Not an ASSERT: that returns without a value, which a function returning a string cannot do.
  // After a failure the name is still returned, and connecting to it then fails.
  EXPECT_EQ(r.status, 0) << r.output;
  return t.connection + name;
}

TEST(OdbcBench, ThousandHostsElevenClassesTenProperties) {
  std::vector<Target> targets = {{"SQLite", "DRIVER=SQLite3;Database=", false}};
  // Without this variable only SQLite is measured. With it, TALLIX_TEST_PG_DIR must be set too, as
  // FreshDatabase reads both.
  if (const char* port = std::getenv("TALLIX_TEST_PG_PORT"))
    targets.push_back(
        {"PostgreSQL",
         std::string("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Uid=postgres;Port=") + port +
             ";Database=",
         true});
  testing::ScratchDir dir;
  const std::string store = dir.File("big.dat");
  TTallix root;
  UseStoreCodec(root);
  BuildBigTree(root);
  // The command reads the tree from this file, while the runs in process publish the same `root`
  // from memory.
  SaveToFile(root, store, true);

  for (const Target& t : targets) {
    // Made before the clock starts, so creating the database is not in the figure. Each run gets
    // its own and never meets the rows of an earlier one: with both targets that makes 2 + 4 + 1 =
    // 7 databases, with SQLite alone 3.
    const std::string connection = FreshDatabase(t);
    const Clock::time_point start = Clock::now();
    const CtlResult r = RunCtl(dir.Folder(), {"publish", store, "--odbc", connection});
    const double seconds = Since(start);
    ASSERT_EQ(r.status, 0) << r.err;
    std::printf("tallixctl publish of 132,000 lines into %s: %.2f s (%s)\n", t.name, seconds,
                r.out.c_str());
  }
  // The same in process, by each way of putting rows in.
  const std::pair<odbc::RowInsertChoice, const char*> ways[] = {
      {odbc::RowInsertChoice::ArrayBound, "array-bound rows (SQL_ATTR_PARAMSET_SIZE 1,000)"},
      {odbc::RowInsertChoice::MultiRow, "multi-row INSERTs"},
  };
  publish::PublishOptions options;
  options.site = "bench";
  options.store = store;
  // A fixed moment whatever the argument, so the figures do not depend on the time zone of the
  // machine.
  options.localToUtc = [](double) { return db::Timestamp{2026, 12, 25, 10, 0, 0}; };
  for (const Target& t : targets)
    for (const auto& [way, name] : ways) {
      const std::string connection = FreshDatabase(t);
      const Clock::time_point start = Clock::now();
      // The clock is already running, so connecting counts as part of the publish.
      const auto db = odbc::Connect(connection, way);
      const publish::PublishSummary s = publish::Publish(*db, root, options);
      std::printf("in process, %s, %s: %.2f s, %lld lines\n", t.name, name, Since(start),
                  static_cast<long long>(s.lines));
    }
  for (const Target& t : targets) {
    if (!t.postgres) continue;
    // Added after the database name, as a further key of the connection string.
    const std::string connection = FreshDatabase(t) + ";UseServerSidePrepare=1";
    const Clock::time_point start = Clock::now();
    const auto db = odbc::Connect(connection, odbc::RowInsertChoice::ArrayBound);
    publish::Publish(*db, root, options);
    std::printf("in process, %s with UseServerSidePrepare=1, array-bound rows: %.2f s\n", t.name,
                Since(start));
  }
  // Comes last, when each `db` has gone out of scope with its loop: Windows refuses to delete a
  // file that is open without delete sharing.
  for (const std::string& path : sqliteFiles) DeleteFileA(testing::WindowsPathOf(path).c_str());
}

}  // namespace
}  // namespace tallix
