// tallixctl publish and survey --publish under Wine, through Wine's odbc32 and unixODBC into
// the real drivers: SQLite's, and PostgreSQL's against the private cluster that
// with-postgres.sh starts on loopback. Results are read back with sqlite3 and psql.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../ctl/run_ctl.h"
#include "backends/odbc/odbc_database.h"
#include "files/files.h"
#include "model/catalogue.h"
#include "model/tallix.h"
#include "publish/publisher.h"
#include "scratch_dir.h"
#include "store/codec.h"
#include "store/store.h"
#include "tree_builder.h"
#include "unix_shell.h"

namespace tallix {
namespace {

using Table = std::vector<std::string>;  // rows, fields joined by '|'
using testing::RunUnixShell;
using testing::WindowsPathOf;

// A value text that would close the literal and the statement around it if it were pasted into
// SQL. It is one of the BIOS lines of kTodaysHost, so the comparison in the history test shows
// that it was stored as plain data and that tallix_run outlived it.
constexpr char kSqlLike[] = "x'); DROP TABLE tallix_run; --";

// getenv gives null for an unset variable, and a std::string must not be built from null. Unset
// and empty look alike to the caller, which is what SetUp needs when it asks for the port.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Cuts at each newline and drops it: "1|a\n2|b\n" gives two rows. A last line without a newline
// still counts, and empty text gives an empty Table, so a query without rows compares equal to
// Table{}.
Table Lines(const std::string& text) {
  Table out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One fresh database of a kind, its connection string and its own client.
class Database {
 public:
  // The fixture holds its database as unique_ptr<Database>; without a virtual destructor the
  // SQLite file would not be removed.
  virtual ~Database() = default;
  virtual std::string Connection() const = 0;
  // Runs SQL with the database's own client; rows come back with fields joined by '|'.
  Table Sql(const std::string& sql) {
    // A failing client is recorded with EXPECT and the test goes on, with the client's error text
    // among the rows since Client returns stderr too. Where SQL is meant to fail, call Client and
    // look at the status instead.
    const ShellRun r = Client(sql);
    EXPECT_EQ(r.status, 0) << sql << "\n" << r.output;
    return Lines(r.output);
  }
  struct ShellRun {
    int status;
    std::string output;
  };
  virtual ShellRun Client(const std::string& sql) = 0;
  virtual std::string AbortingTrigger() const = 0;  // refuses a value line 'boom'
};

// One counter serves SQL files and databases of both kinds, so no two names made by this process
// share a number.
int Sequence() {
  static int n = 0;
  return ++n;
}

// Returns the Unix path, because the clients are Unix programs, while the write itself goes
// through drive Z:. Passing SQL in a file keeps quotes and $$ away from the shell and has room for
// a literal of several hundred thousand bytes. The caller deletes the file.
std::string WriteSqlFile(const std::string& sql) {
  const std::string unix = "/tmp/tallix_odbc_sql_" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(Sequence()) + ".sql";
  WriteWholeFile(WindowsPathOf(unix), sql + "\n");
  return unix;
}

// The constructor creates nothing: SQLite makes the file when the publisher or the client first
// writes to it.
class SqliteDatabase : public Database {
 public:
  SqliteDatabase()
      : path_("/tmp/tallix_odbc_" + std::to_string(GetCurrentProcessId()) + "_" +
              std::to_string(Sequence()) + ".db") {
    // Process ids repeat under Wine: a file of an earlier run goes first.
    DeleteFileA(WindowsPathOf(path_).c_str());
  }
  ~SqliteDatabase() override { DeleteFileA(WindowsPathOf(path_).c_str()); }
  std::string Connection() const override { return "DRIVER=SQLite3;Database=" + path_; }
  ShellRun Client(const std::string& sql) override {
    const std::string file = WriteSqlFile(sql);
    // -bail stops at the first error with a nonzero status, which Sql and the refusal tests depend
    // on; the separator gives rows the form of a Table.
    const auto r = RunUnixShell("sqlite3 -batch -bail -separator '|' " + path_ + " <" + file);
    DeleteFileA(WindowsPathOf(file).c_str());
    return {r.status, r.output};
  }
  // In SQLite, RAISE(ABORT) undoes the current statement but leaves the transaction open. Rows of
  // earlier batches therefore disappear only if the publisher rolls back itself.
  std::string AbortingTrigger() const override {
    return "CREATE TRIGGER refuse BEFORE INSERT ON tallix_value WHEN NEW.line = 'boom' BEGIN "
           "SELECT RAISE(ABORT, 'refused by trigger'); END;";
  }

 private:
  std::string path_;
};

class PostgresDatabase : public Database {
 public:
  // PostgreSQL creates a database from a connection to another one, hence the detour through
  // "postgres". The name carries no process id, so the cluster must not hold databases left by an
  // earlier test process.
  PostgresDatabase() : name_("tallix_" + std::to_string(Sequence())) {
    const auto r = RunUnixShell(Psql("postgres") + " -c 'CREATE DATABASE " + name_ + "'");
    EXPECT_EQ(r.status, 0) << r.output;
  }
  // The publisher goes over TCP to the loopback address, while Psql passes TALLIX_TEST_PG_DIR as
  // its host, which psql takes for a socket directory if it starts with a slash. Both must lead to
  // the same cluster.
  std::string Connection() const override {
    return "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" + Env("TALLIX_TEST_PG_PORT") +
           ";Database=" + name_ + ";Uid=postgres;Pwd=Geheim-42";
  }
  ShellRun Client(const std::string& sql) override {
    const std::string file = WriteSqlFile(sql);
    const auto r = RunUnixShell(Psql(name_) + " -v ON_ERROR_STOP=1 -q -f " + file);
    DeleteFileA(WindowsPathOf(file).c_str());
    return {r.status, r.output};
  }
  // Unlike SQLite, PostgreSQL puts the whole transaction into a failed state after the exception,
  // and accepts no more work until it is rolled back. The two kinds thus test different roads to
  // the same clean end.
  std::string AbortingTrigger() const override {
    return "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.line = "
           "'boom' THEN RAISE EXCEPTION 'refused by trigger'; END IF; RETURN NEW; END $$;\n"
           "CREATE TRIGGER refuse BEFORE INSERT ON tallix_value FOR EACH ROW EXECUTE FUNCTION "
           "refuse();";
  }

 private:
  // -X ignores a user's psqlrc and -At leaves bare rows without header or padding, so the output
  // compares directly with a Table. The client encoding is fixed because the expected Cyrillic
  // texts are UTF-8.
  static std::string Psql(const std::string& db) {
    return "PGCLIENTENCODING=UTF8 psql -X -At -F '|' -h " + Env("TALLIX_TEST_PG_DIR") + " -p " +
           Env("TALLIX_TEST_PG_PORT") + " -U postgres -d " + db;
  }
  std::string name_;
};

enum class Kind { SQLite, PostgreSQL };

std::unique_ptr<Database> MakeDatabase(Kind kind) {
  if (kind == Kind::SQLite) return std::make_unique<SqliteDatabase>();
  return std::make_unique<PostgresDatabase>();
}

struct LineSpec {
  std::string cls, property;
  std::vector<std::string> lines;
};

// A store of one host per entry of `hosts`, each with the given value lines.
void WriteStore(const std::string& path, const std::vector<std::vector<LineSpec>>& hosts) {
  TTallix root;
  // The codec is set before the tree is filled and saved; the tests that load a store do the same
  // before LoadFromFile.
  UseStoreCodec(root);
  int n = 0;
  for (const auto& values : hosts) {
    THost* host = testing::AddHost(
        root, {.name = "pc" + std::to_string(++n), .caption = "Бухгалтерия", .enabled = true});
    TItem* item = nullptr;
    for (const LineSpec& v : values) {
      // A new class is added only when the name differs from the previous entry's, so entries of
      // one class must stand side by side. The three Win32_BIOS entries of the long-lines test
      // become one class with three properties.
      if (!item || item->Name != v.cls) item = testing::AddClass(*host, {.name = v.cls});
      // Current and last values are the same, and the tests expect mark 0 for such lines when no
      // older store is given. The update time is filled in so that last_update must not arrive as
      // NULL.
      testing::AddValue(*item, {.name = v.property,
                                .caption = "Свойство",
                                .values = v.lines,
                                .lastValues = v.lines,
                                .lastUpdate = 46000.5});
    }
  }
  SaveToFile(root, path, true);
}

// One, three and three lines make the 7 per host that the tests count on. Order matters as well:
// marks are checked by row index, and the refusal test replaces a line of entry 1, the disks.
const std::vector<LineSpec> kTodaysHost = {
    {"Win32_OperatingSystem", "Caption", {"Microsoft Windows 11 Pro"}},
    {"Win32_LogicalDisk", "Name", {"C:", "D:", "E:"}},
    {"Win32_BIOS", "Version", {kSqlLike, "it's \"quoted\"", "Привет, мир"}},
};

class OdbcPublish : public ::testing::TestWithParam<Kind> {
 protected:
  // GTEST_SKIP returns from SetUp at once and GoogleTest then leaves out the test body, so no test
  // meets a null db_.
  void SetUp() override {
    if (GetParam() == Kind::PostgreSQL && Env("TALLIX_TEST_PG_PORT").empty())
      GTEST_SKIP() << "no PostgreSQL cluster: run the test through with-postgres.sh";
    db_ = MakeDatabase(GetParam());
    store_ = dir_.File("db.dat");
  }
  // Gives back status, output and error text unchecked; each test decides whether the run was
  // meant to succeed.
  CtlResult Publish(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"publish", store_, "--odbc", db_->Connection()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCtl(dir_.Folder(), args);
  }

  testing::ScratchDir dir_;
  std::unique_ptr<Database> db_;
  std::string store_;
};

// Publishes three times, for one site twice and then for another, and reads the first run again at
// the end.
TEST_P(OdbcPublish, RunsKeepHistorySitesAndTheirValuesVerbatim) {
  WriteStore(store_, {kTodaysHost});
  const std::string old = dir_.File("old.dat");
  WriteStore(old, {{{"Win32_OperatingSystem", "Caption", {"Microsoft Windows 10 Pro"}},
                    {"Win32_LogicalDisk", "Name", {"C:", "D:"}}}});

  CtlResult r = Publish({"--site", "Офис"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Опубликовано: прогон 1, компьютеров 1, строк значений 7\n");
  EXPECT_EQ(db_->Sql("SELECT version FROM tallix_schema;"), Table{"1"});
  EXPECT_EQ(db_->Sql("SELECT run_id, site, hosts FROM tallix_run;"), Table{"1|Офис|1"});
  EXPECT_EQ(db_->Sql("SELECT host_no, host, caption, enabled FROM tallix_host;"),
            Table{"1|pc1|Бухгалтерия|1"});
  // Fields follow the SELECT below. property_no counts within its class and stays 1 here, as each
  // class has one property, while line_no starts again at 1 for each property.
  const Table firstRun = {
      "1|1|Win32_OperatingSystem|1|Caption|1|Microsoft Windows 11 Pro|0",
      "1|2|Win32_LogicalDisk|1|Name|1|C:|0",
      "1|2|Win32_LogicalDisk|1|Name|2|D:|0",
      "1|2|Win32_LogicalDisk|1|Name|3|E:|0",
      "1|3|Win32_BIOS|1|Version|1|" + std::string(kSqlLike) + "|0",
      "1|3|Win32_BIOS|1|Version|2|it's \"quoted\"|0",
      "1|3|Win32_BIOS|1|Version|3|Привет, мир|0",
  };
  // Used as a format string, with %d for the run. Without the ORDER BY the database could return
  // rows in another order and the comparison would fail by chance.
  const std::string values =
      "SELECT host_no, class_no, class, property_no, property, line_no, line, mark FROM "
      "tallix_value WHERE run_id = %d ORDER BY host_no, class_no, property_no, line_no;";
  char sql[512];
  std::snprintf(sql, sizeof sql, values.c_str(), 1);
  EXPECT_EQ(db_->Sql(sql), firstRun);
  EXPECT_EQ(db_->Sql("SELECT COUNT(*) FROM tallix_value WHERE last_update IS NULL;"), Table{"0"});

  // The same tree against an older store: its marks are those against that store.
  r = Publish({"--site", "Офис", "--against", old});
  ASSERT_EQ(r.status, 0) << r.err;
  std::snprintf(sql, sizeof sql, values.c_str(), 2);
  const Table marks = db_->Sql(sql);
  // An ASSERT, since the rows are indexed next and a shorter table would be read past its end.
  ASSERT_EQ(marks.size(), 7u);
  // Taking the text from the last '|' yields the mark whatever the line itself contains. The old
  // store has "Windows 10 Pro" where this one has "Windows 11 Pro", which gives 3.
  EXPECT_EQ(marks[0].substr(marks[0].rfind('|')), "|3");  // changed
  EXPECT_EQ(marks[2].substr(marks[2].rfind('|')), "|0");  // D: was there
  EXPECT_EQ(marks[3].substr(marks[3].rfind('|')), "|1");  // E: is new
  EXPECT_EQ(marks[4].substr(marks[4].rfind('|')), "|1");  // OLD had no BIOS

  ASSERT_EQ(Publish({"--site", "Склад"}).status, 0);
  EXPECT_EQ(db_->Sql("SELECT run_id, site FROM tallix_run ORDER BY run_id;"),
            (Table{"1|Офис", "2|Офис", "3|Склад"}));
  // The view shows a site's newest run: the first site has runs 1 and 2 but appears with 2 alone,
  // and its count is 7, not 14.
  EXPECT_EQ(db_->Sql("SELECT site, run_id, COUNT(*) FROM tallix_latest_value GROUP BY site, "
                     "run_id ORDER BY run_id;"),
            (Table{"Офис|2|7", "Склад|3|7"}));
  // Run 1 must read exactly as before, marks included, although the same site was published again
  // with other marks.
  std::snprintf(sql, sizeof sql, values.c_str(), 1);
  EXPECT_EQ(db_->Sql(sql), firstRun);
}

TEST_P(OdbcPublish, KeepRunsDeletesTheSitesOlderRuns) {
  WriteStore(store_, {kTodaysHost, kTodaysHost});
  ASSERT_EQ(Publish({"--site", "A"}).status, 0);
  ASSERT_EQ(Publish({"--site", "B"}).status, 0);
  ASSERT_EQ(Publish({"--site", "A"}).status, 0);
  // Site A now has runs 1, 3 and 4. The new run counts towards the 2 that are kept, so 3 and 4
  // stay and 1 goes; run 2 belongs to B and is neither counted nor deleted.
  const CtlResult r = Publish({"--site", "A", "--keep-runs", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "удалено старых прогонов: 1")) << r.out;
  EXPECT_EQ(db_->Sql("SELECT run_id, site FROM tallix_run ORDER BY run_id;"),
            (Table{"2|B", "3|A", "4|A"}));
  // Two hosts of 7 lines give 14 values a run. A row for run 1 here or in the next query would
  // mean that the run was deleted without its hosts or values.
  EXPECT_EQ(db_->Sql("SELECT run_id, COUNT(*) FROM tallix_host GROUP BY run_id ORDER BY run_id;"),
            (Table{"2|2", "3|2", "4|2"}));
  EXPECT_EQ(db_->Sql("SELECT run_id, COUNT(*) FROM tallix_value GROUP BY run_id ORDER BY run_id;"),
            (Table{"2|14", "3|14", "4|14"}));
}

TEST_P(OdbcPublish, AStatementRefusedHalfWayLeavesNoTraceOfTheRun) {
  WriteStore(store_, {kTodaysHost});
  ASSERT_EQ(Publish({"--site", "A"}).status, 0);
  // The trigger sits on tallix_value, so a first publish has to create that table before this
  // line.
  db_->Sql(db_->AbortingTrigger());
  // Thousands of lines, the refused one after the first batches went in.
  std::vector<std::vector<LineSpec>> hosts(300, kTodaysHost);
  // 300 hosts make 2100 lines. 250 full hosts (1750 lines), the caption and "C:" precede this one,
  // so the refused line is number 1753.
  hosts[250][1].lines[1] = "boom";
  WriteStore(store_, hosts);
  // Had this run succeeded, --keep-runs 1 would have deleted run 1. Finding run 1 complete below
  // shows that a failed publish costs no older run either.
  const CtlResult r = Publish({"--site", "A", "--keep-runs", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "refused by trigger")) << r.err;
  EXPECT_EQ(db_->Sql("SELECT run_id FROM tallix_run;"), Table{"1"});
  EXPECT_EQ(db_->Sql("SELECT COUNT(*) FROM tallix_host;"), Table{"1"});
  EXPECT_EQ(db_->Sql("SELECT COUNT(*) FROM tallix_value;"), Table{"7"});
}

TEST_P(OdbcPublish, TablesOfAnotherShapeAreRefusedAndLeftAsTheyWere) {
  WriteStore(store_, {kTodaysHost});
  // The version row holds the accepted number 1, so the refusal has to come from looking at the
  // columns of tallix_value.
  db_->Sql(
      "CREATE TABLE tallix_schema (version INTEGER); INSERT INTO tallix_schema VALUES (1);"
      "CREATE TABLE tallix_value (run_id INTEGER, line TEXT);"
      "INSERT INTO tallix_value VALUES (7, 'kept');");
  CtlResult r = Publish();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "tallix_value: нет столбца host_no")) << r.err;
  EXPECT_EQ(db_->Sql("SELECT * FROM tallix_value;"), Table{"7|kept"});
  // Calls Client because failure is the wanted result: tallix_run must not exist, so the refused
  // publish left no new table behind.
  EXPECT_NE(db_->Client("SELECT * FROM tallix_run;").status, 0);

  // With the misshapen table gone, the unknown version is the one thing left to object to.
  db_->Sql("DROP TABLE tallix_value; UPDATE tallix_schema SET version = 7;");
  r = Publish();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "tallix_schema: версия 7 неизвестна")) << r.err;
  EXPECT_EQ(db_->Sql("SELECT version FROM tallix_schema;"), Table{"7"});
}

TEST_P(OdbcPublish, TheConnectionStringComesFromAFileAndItsPasswordIsNeverShown) {
  WriteStore(store_, {kTodaysHost});
  const std::string file = dir_.File("подключение.txt");
  // Only the first line is the connection string: the byte order mark, the line end and the second
  // line must not reach the driver. The password is appended because the SQLite string has none;
  // SQLite's string thus gets one too.
  WriteWholeFile(file, "\xEF\xBB\xBF" + db_->Connection() + ";Pwd=Geheim-42\r\nignored\r\n");
  CtlResult r = RunCtl(dir_.Folder(), {"publish", store_, "--odbc", "@" + file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(db_->Sql("SELECT COUNT(*) FROM tallix_value;"), Table{"7"});
  // Refusals name the connection string without its password.
  r = RunCtl(dir_.Folder(), {"publish", store_, "--odbc", "DRIVER={No Such Driver};PWD=Geheim-42"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "PWD=***")) << r.err;
  EXPECT_FALSE(Contains(r.out + r.err, "Geheim")) << r.err;
}

// A line far longer than the rest of its batch and a value of thousands of lines go in
// whole and in order (the driver's buffers are as wide as a block's longest text).
TEST_P(OdbcPublish, LongLinesAndLongValuesGoInWhole) {
  std::string longLine;
  // Each piece is 10 characters but 16 bytes of UTF-8, since its six Cyrillic letters take two
  // bytes each. The line has 300,000 characters, which LENGTH counts, in 480,000 bytes, so a
  // mix-up of the two units would show.
  for (int i = 0; i < 30000; ++i) longLine += "Строка-" + std::to_string(i % 10) + "; ";
  std::vector<std::string> many;
  for (int i = 1; i <= 3000; ++i) many.push_back("line " + std::to_string(i));
  // Short lines stand before and after the long one, so leftovers of a wide buffer would change
  // their lengths of 5 and 11.
  WriteStore(store_, {{{"Win32_BIOS", "Long", {"short", longLine, "short again"}},
                       {"Win32_BIOS", "Many", many},
                       {"Win32_BIOS", "Beyond", {"\xF0\x9F\x98\x80 ok"}}}});
  const CtlResult r = Publish();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(db_->Sql("SELECT line_no, LENGTH(line) FROM tallix_value WHERE property = 'Long' "
                     "ORDER BY line_no;"),
            (Table{"1|5", "2|" + std::to_string(30000 * 10), "3|11"}));
  // Compares each line with a text built from its own line_no, so 3000 proves the order as well as
  // the number of lines.
  EXPECT_EQ(db_->Sql("SELECT COUNT(*) FROM tallix_value WHERE property = 'Many' AND line = "
                     "'line ' || CAST(line_no AS VARCHAR(10));"),
            Table{"3000"});
  // The lengths above would not notice damaged text, so the long line is also compared as a whole.
  EXPECT_EQ(db_->Sql("SELECT COUNT(*) FROM tallix_value WHERE line = '" + longLine + "';"),
            Table{"1"});
  // A character beyond the 16-bit plane travels as a surrogate pair and arrives as one.
  EXPECT_EQ(db_->Sql("SELECT line, LENGTH(line) FROM tallix_value WHERE property = 'Beyond';"),
            Table{"\xF0\x9F\x98\x80 ok|4"});
}

// Runs each OdbcPublish test once per kind. The names must be unique and made of letters, digits
// or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Drivers, OdbcPublish, ::testing::Values(Kind::SQLite, Kind::PostgreSQL),
                         [](const auto& info) {
                           return info.param == Kind::SQLite ? "SQLite" : "PostgreSQL";
                         });

TEST(OdbcPublishFailures, NoDriverNoServerAndNoFile) {
  testing::ScratchDir dir;
  const std::string store = dir.File("db.dat");
  WriteStore(store, {kTodaysHost});
  struct Case {
    std::string connection, expected;
  };
  // The cases also vary how the password is written: Pwd, Password, and PWD with a value in
  // braces. None of them may appear in the output, while the driver, server or file at fault must
  // be named.
  const Case cases[] = {
      {"DRIVER={No Such Driver};Uid=u;Pwd=Geheim-42", "No Such Driver"},
      // Nothing listens on port 1 in the test's own network.
      {"DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;Uid=u;Password=Geheim-42",
       "127.0.0.1"},
      {"DRIVER=SQLite3;Database=/nonexistent-folder/x.db;PWD={Geheim-42}", "x.db"},
      {"@" + dir.File("missing.txt"), "missing.txt"},
  };
  for (const Case& c : cases) {
    const CtlResult r = RunCtl(dir.Folder(), {"publish", store, "--odbc", c.connection});
    EXPECT_EQ(r.status, 1) << c.connection;
    EXPECT_TRUE(Contains(r.err, c.expected)) << r.err;
    EXPECT_FALSE(Contains(r.out + r.err, "Geheim")) << r.err;
  }
  // Status 2 is for a command line that is refused, against 1 for a publish that failed: here no
  // --odbc, then a --keep-runs below 1, then a survey given --site without --publish.
  EXPECT_EQ(RunCtl(dir.Folder(), {"publish", store}).status, 2);
  EXPECT_EQ(RunCtl(dir.Folder(), {"publish", store, "--odbc", "x", "--keep-runs", "0"}).status, 2);
  EXPECT_EQ(RunCtl(dir.Folder(), {"survey", store, "--site", "A"}).status, 2);
}

// survey --publish: the store is written first, then published with the survey's marks; a
// publish that fails is status 1 and a line of the run log, and the store is kept all the same.
TEST(OdbcSurveyPublish, PublishesTheSurveyedTreeWithItsMarks) {
  testing::ScratchDir dir;
  const std::string store = dir.File("db.dat");
  // Called again before the second survey to put back a store without surveyed values, so values
  // found at the end must come from that second survey.
  const auto writeStore = [&] {
    TTallix root;
    UseStoreCodec(root);
    THost* h = testing::AddHost(root, {.name = ".", .caption = "Этот компьютер", .enabled = true});
    LoadPropertyList(*h, "WMI.lst");
    // Leaves a single class enabled, so the survey has one class to query and the values table can
    // hold no other.
    for (TContainer* c : h->Children()) c->Enabled = c->Name == "Win32_BIOS";
    SaveToFile(root, store, true);
  };
  writeStore();
  // Uses SQLite directly, so this test runs without a PostgreSQL cluster.
  SqliteDatabase db;
  const std::string log = dir.File("survey.log");
  CtlResult r = RunCtl(dir.Folder(), {"survey", store, "--log", log, "--publish", db.Connection(),
                                      "--site", "Офис", "--keep-runs", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "Опубликовано: прогон 1, компьютеров 1")) << r.out;
  EXPECT_EQ(db.Sql("SELECT site, hosts FROM tallix_run;"), Table{"Офис|1"});
  // A first survey adds every line it records.
  EXPECT_EQ(db.Sql("SELECT DISTINCT class, mark FROM tallix_value;"), Table{"Win32_BIOS|1"});
  EXPECT_EQ(db.Sql("SELECT COUNT(*) FROM tallix_value WHERE last_update IS NULL;"), Table{"0"});

  writeStore();
  r = RunCtl(dir.Folder(),
             {"survey", store, "--log", log, "--publish", "DRIVER={No Such Driver};Pwd=Geheim-42"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "Публикация в базу данных не удалась")) << r.err;
  TTallix written;
  UseStoreCodec(written);
  ASSERT_TRUE(LoadFromFile(written, store, true));
  const TContainer* bios = written.Child(0)->Child(IndexOfName(*written.Child(0), "Win32_BIOS"));
  EXPECT_GT(bios->Child(0)->Values.Count(), 0) << "the survey's store was not written";
  std::string logText;
  ASSERT_TRUE(ReadWholeFile(log, logText));
  const Table lines = Lines(logText);
  // Both surveys write to the same log, one line each; the second line is that of the failed
  // publish.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Contains(lines[1], "failed: Публикация")) << lines[1];
  EXPECT_FALSE(Contains(logText + r.out + r.err, "Geheim"));
}

}  // namespace
}  // namespace tallix
