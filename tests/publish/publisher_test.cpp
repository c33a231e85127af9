// The publisher against SQLite's own engine: what a run writes, history and sites, the
// refusals that must leave no trace, and the shapes of database it must not touch.
#include "publish/publisher.h"

#include <gtest/gtest.h>

#include "model/tallix.h"
#include "publish/schema.h"
#include "scratch_dir.h"
#include "sqlite_database.h"
#include "text/datetime.h"
#include "tree_builder.h"

namespace tallix {
namespace {

using testing::AddClass;
using testing::AddHost;
using testing::AddValue;
using Table = std::vector<std::vector<std::string>>;

// Pasted into a statement, this text would close the string and the VALUES list and then drop the
// run table. The tests expect it back unchanged as a line.
constexpr char kSqlLike[] = "x'); DROP TABLE tallix_run; --";

// Two hosts of one name (the tree allows it), a class given twice, a changed, an added and a
// multi-line value, and texts that look like SQL.
void BuildTree(TTallix& root) {
  // The tree holds nine lines, the count the tests rely on: 1 + 1 + 3 + 1 for the first host and 3
  // for its twin. Adding a line here changes the expected totals (9, 27) as well.
  THost* pc1 = AddHost(root, {.name = "pc1", .caption = "Бухгалтерия", .enabled = true});
  pc1->SetDescription("этаж 2");
  TItem* bios = AddClass(*pc1, {.name = "Win32_BIOS", .caption = "BIOS"});
  AddValue(*bios, {.name = "Version",
                   .caption = "Версия",
                   .values = {"A02"},
                   .lastValues = {"A01"},
                   .lastUpdate = EncodeDateTime({2026, 12, 24, 10, 30, 0, 0})});
  AddValue(*bios, {.name = "Manufacturer",
                   .caption = "Изготовитель",
                   .values = {"Dell"},
                   .lastValues = {"Dell"}});
  TItem* disk = AddClass(*pc1, {.name = "Win32_LogicalDisk", .caption = "Диски"});
  // C: and D: stand in both lists and E: only in the new one, so the expected marks are 0, 0 and
  // 1. The changed Version above gets 3.
  AddValue(
      *disk,
      {.name = "Name", .caption = "Имя", .values = {"C:", "D:", "E:"}, .lastValues = {"C:", "D:"}});
  TItem* disk2 = AddClass(*pc1, {.name = "Win32_LogicalDisk", .caption = "Диски"});
  AddValue(*disk2, {.name = "Name", .caption = "Имя", .values = {"Z:"}, .lastValues = {"Z:"}});
  THost* twin = AddHost(root, {.name = "pc1", .caption = "Копия", .enabled = false});
  TItem* os = AddClass(*twin, {.name = "Win32_OperatingSystem", .caption = "ОС"});
  AddValue(*os, {.name = "Caption",
                 .caption = "Название",
                 .values = {kSqlLike, "\"двойные\" и 'одинарные'", "Привет, мир"},
                 .lastValues = {kSqlLike, "\"двойные\" и 'одинарные'", "Привет, мир"}});
}

// The published time goes into the run as given, 08:00:00, while a value's last update passes
// through localToUtc. With keepRuns at 0 no older run is removed, as the history test shows with
// three runs.
publish::PublishOptions Options(const std::string& site, int keepRuns = 0) {
  publish::PublishOptions o;
  o.site = site;
  o.store = "/data/db.dat";
  o.published = {2026, 12, 25, 8, 0, 0};
  o.keepRuns = keepRuns;
  // Local time three hours ahead of UTC, as in Moscow.
  o.localToUtc = [](double local) {
    // Date values count in days, so 3.0 / 24 is three hours: the Version's 10:30 is stored as
    // 07:30. Near midnight the subtraction moves the date too, which is why the whole value is
    // decoded afterwards.
    const CivilTime t = DecodeDateTime(local - 3.0 / 24);
    return db::Timestamp{t.year, t.month, t.day, t.hour, t.minute, t.second};
  };
  return o;
}

// Each TEST_P below runs once for each way of inserting rows, with a fresh directory, database and
// tree, and must give the same tables both times.
class PublisherTest : public ::testing::TestWithParam<db::RowInserts> {
 protected:
  void SetUp() override {
    db_.rowInserts = GetParam();
    // A few rows a statement, so that the last statement of a table is a shorter one.
    db_.maxParameters = 30;
    BuildTree(root_);
  }
  Table Select(const std::string& sql) { return db_.Select(sql); }
  // Select returns every cell as text, so the count is parsed back into a number.
  int64_t Count(const std::string& table) {
    return std::stoll(Select("SELECT COUNT(*) FROM " + table)[0][0]);
  }

  // The order of these members matters: db_ opens a file inside dir_, so dir_ must be built first.
  // Destruction runs in reverse, which closes the database before its directory object goes.
  testing::ScratchDir dir_;
  testing::SqliteDatabase db_{dir_.File("inventory.db")};
  TTallix root_;
};

TEST_P(PublisherTest, FirstPublishWritesTheWholeTreeAsOneRun) {
  const publish::PublishSummary s = publish::Publish(db_, root_, Options("Офис"));
  EXPECT_EQ(s.runId, 1);
  EXPECT_EQ(s.hosts, 2);
  EXPECT_EQ(s.lines, 9);
  EXPECT_EQ(Select("SELECT version FROM tallix_schema"), (Table{{"1"}}));
  EXPECT_EQ(Select("SELECT run_id, site, published, store, hosts FROM tallix_run"),
            (Table{{"1", "Офис", "2026-12-25 08:00:00", "/data/db.dat", "2"}}));
  EXPECT_EQ(Select("SELECT run_id, host_no, host, caption, description, enabled FROM tallix_host "
                   "ORDER BY host_no"),
            (Table{{"1", "1", "pc1", "Бухгалтерия", "этаж 2", "1"},
                   {"1", "2", "pc1", "Копия", "", "0"}}));
  // The numbers start at 1 and restart within their parent: the twin's only class is again class
  // 1, and its lines run from 1 to 3. class_no is also what separates the two Win32_LogicalDisk
  // classes of the first host. "NULL" is how Select shows an SQL NULL, here for values without a
  // last update.
  EXPECT_EQ(
      Select("SELECT host_no, class_no, class, property_no, property, caption, line_no, "
             "line, mark, last_update FROM tallix_value ORDER BY host_no, class_no, "
             "property_no, line_no"),
      (Table{
          {"1", "1", "Win32_BIOS", "1", "Version", "Версия", "1", "A02", "3",
           "2026-12-24 07:30:00"},
          {"1", "1", "Win32_BIOS", "2", "Manufacturer", "Изготовитель", "1", "Dell", "0", "NULL"},
          {"1", "2", "Win32_LogicalDisk", "1", "Name", "Имя", "1", "C:", "0", "NULL"},
          {"1", "2", "Win32_LogicalDisk", "1", "Name", "Имя", "2", "D:", "0", "NULL"},
          {"1", "2", "Win32_LogicalDisk", "1", "Name", "Имя", "3", "E:", "1", "NULL"},
          {"1", "3", "Win32_LogicalDisk", "1", "Name", "Имя", "1", "Z:", "0", "NULL"},
          {"2", "1", "Win32_OperatingSystem", "1", "Caption", "Название", "1", kSqlLike, "0",
           "NULL"},
          {"2", "1", "Win32_OperatingSystem", "1", "Caption", "Название", "2",
           "\"двойные\" и 'одинарные'", "0", "NULL"},
          {"2", "1", "Win32_OperatingSystem", "1", "Caption", "Название", "3", "Привет, мир", "0",
           "NULL"},
      }));
  EXPECT_FALSE(db_.inTransaction);
}

TEST_P(PublisherTest, RunsKeepHistoryAndTheViewShowsEachSitesNewest) {
  publish::Publish(db_, root_, Options("Офис"));
  publish::Publish(db_, root_, Options("Склад"));
  // Changes the first host's Version in the tree only. Run 3 then holds A03, while runs 1 and 2
  // keep the A02 they were written with.
  root_.Children()[0]->Children()[0]->Children()[0]->Values.SetTexts({"A03"});
  EXPECT_EQ(publish::Publish(db_, root_, Options("Офис")).runId, 3);

  EXPECT_EQ(Count("tallix_run"), 3);
  // Three runs of nine lines each: publishing again adds rows and replaces none.
  EXPECT_EQ(Count("tallix_value"), 27);
  // Run 1 is hidden by run 3 of the same site. Run 2 stays visible although it is older than run
  // 3, because the newest run is chosen for each site by itself.
  EXPECT_EQ(Select("SELECT site, run_id, COUNT(*) FROM tallix_latest_value GROUP BY site, run_id "
                   "ORDER BY site"),
            (Table{{"Офис", "3", "9"}, {"Склад", "2", "9"}}));
  EXPECT_EQ(Select("SELECT site, line FROM tallix_latest_value WHERE property = 'Version' ORDER BY "
                   "site"),
            (Table{{"Офис", "A03"}, {"Склад", "A02"}}));
}

TEST_P(PublisherTest, KeepRunsRemovesTheSitesOlderRunsWithTheirRows) {
  publish::Publish(db_, root_, Options("Офис"));
  publish::Publish(db_, root_, Options("Склад"));
  publish::Publish(db_, root_, Options("Офис"));
  // The new run counts among those kept. The site has runs 1, 3 and 4 by now, so keeping two
  // removes run 1; run 2 belongs to the other site and does not count.
  const publish::PublishSummary s = publish::Publish(db_, root_, Options("Офис", 2));
  EXPECT_EQ(s.runsRemoved, 1);
  EXPECT_EQ(Select("SELECT run_id, site FROM tallix_run ORDER BY run_id"),
            (Table{{"2", "Склад"}, {"3", "Офис"}, {"4", "Офис"}}));
  EXPECT_EQ(Select("SELECT DISTINCT run_id FROM tallix_host ORDER BY run_id"),
            (Table{{"2"}, {"3"}, {"4"}}));
  EXPECT_EQ(Select("SELECT DISTINCT run_id FROM tallix_value ORDER BY run_id"),
            (Table{{"2"}, {"3"}, {"4"}}));
  // Keeping one: only the run just made stays of its site.
  publish::Publish(db_, root_, Options("Офис", 1));
  // This publish became run 5, so runs 3 and 4 went and the other site's run 2 is still there.
  EXPECT_EQ(Select("SELECT run_id FROM tallix_run ORDER BY run_id"), (Table{{"2"}, {"5"}}));
}

// A statement refused half-way through the rows: the run leaves no trace, whether the
// database refuses the rest of the transaction (PostgreSQL) or not (SQLite).
TEST_P(PublisherTest, AStatementRefusedHalfWayLeavesNoTrace) {
  publish::Publish(db_, root_, Options("Офис"));
  for (const bool aborts : {false, true}) {
    // The second batch of values, and the removal of old runs after every row went in. (No
    // structured binding: the lambda below uses them, which clang before 16 refuses.)
    for (const auto& refusal : {std::pair<std::string, int>{"INSERT INTO tallix_value", 2},
                                {"DELETE FROM tallix_host", 1}}) {
      const std::string& target = refusal.first;
      const int nth = refusal.second;
      SCOPED_TRACE(target + (aborts ? ", transaction aborted" : ""));
      db_.abortsTransaction = aborts;
      // A new counter for each case. It advances only when the statement starts with the target,
      // and equals nth just once, so exactly one statement is refused by the test itself.
      int seen = 0;
      db_.refuse = [&](const std::string& sql) {
        return sql.rfind(target, 0) == 0 && ++seen == nth;
      };
      // Keeping one run makes the publisher delete run 1 inside the same transaction. This gives
      // the DELETE case something to refuse, and the checks below show that run 1 survives with
      // its 2 hosts and 9 lines.
      EXPECT_THROW(publish::Publish(db_, root_, Options("Офис", 1)), db::Error);
      EXPECT_FALSE(db_.inTransaction);
      EXPECT_EQ(Select("SELECT run_id FROM tallix_run"), (Table{{"1"}}));
      EXPECT_EQ(Count("tallix_host"), 2);
      EXPECT_EQ(Count("tallix_value"), 9);
    }
  }
  // The last lambda refers to variables of the loop that are gone by now, so it must be removed
  // before the next publish calls it.
  db_.refuse = nullptr;
  // Run number 2 follows directly on 1: the four rolled back attempts used up no number.
  EXPECT_EQ(publish::Publish(db_, root_, Options("Офис")).runId, 2);
}

TEST_P(PublisherTest, ARefusedFirstPublishLeavesNoTables) {
  db_.Exec("CREATE TABLE other (x INTEGER)");
  db_.Exec("CREATE TRIGGER stop BEFORE INSERT ON other BEGIN SELECT RAISE(ABORT, 'no'); END");
  // Refusing the first host row comes late enough for the tables to exist. SQLite undoes CREATE
  // TABLE with its transaction, so only the two objects made above may remain.
  db_.refuse = [](const std::string& sql) { return sql.rfind("INSERT INTO tallix_host", 0) == 0; };
  EXPECT_THROW(publish::Publish(db_, root_, Options("Офис")), db::Error);
  EXPECT_EQ(Select("SELECT name FROM sqlite_master ORDER BY name"), (Table{{"other"}, {"stop"}}));
}

// The last argument names the variants, so a failure is reported under ArrayBound or MultiRow
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Inserts, PublisherTest,
                         ::testing::Values(db::RowInserts::ArrayBound, db::RowInserts::MultiRow),
                         [](const auto& info) {
                           return info.param == db::RowInserts::ArrayBound ? "ArrayBound"
                                                                           : "MultiRow";
                         });

// Databases whose tables are not ours are refused before anything is written, with what
// differs, and left as they were.
TEST(PublisherSchema, OtherShapesAreRefusedAndLeftAlone) {
  struct Case {
    std::string setup;
    std::string expected;  // part of the message
  };
  // Each setup breaks one thing. In the first the version is right, so the check gets as far as
  // the columns of tallix_value; in the last a table with one of our names exists without the
  // table that carries the version.
  const Case cases[] = {
      {"CREATE TABLE tallix_schema (version INTEGER); INSERT INTO tallix_schema VALUES (1);"
       "CREATE TABLE tallix_value (run_id INTEGER, line TEXT)",
       "tallix_value: нет столбца host_no"},
      {"CREATE TABLE tallix_schema (version INTEGER); INSERT INTO tallix_schema VALUES (2)",
       "tallix_schema: версия 2 неизвестна"},
      {"CREATE TABLE tallix_schema (version INTEGER)", "tallix_schema: 0 строк вместо одной"},
      {"CREATE TABLE tallix_schema (version INTEGER, extra TEXT); INSERT INTO tallix_schema "
       "VALUES (1, 'x')",
       "tallix_schema: лишний столбец extra"},
      {"CREATE TABLE tallix_run (id INTEGER)", "нет таблицы tallix_schema"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    testing::ScratchDir dir;
    testing::SqliteDatabase db(dir.File("other.db"));
    db.Exec(c.setup);
    // The sql column holds each object's full definition, so the comparison at the end notices an
    // altered table as well as a new or dropped one.
    const Table before = db.Select("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    TTallix root;
    BuildTree(root);
    // Only SchemaMismatch is caught. Any other exception leaves the loop and fails the test, so a
    // plain database error cannot pass for a refusal.
    try {
      publish::Publish(db, root, Options("Офис"));
      ADD_FAILURE() << "published into a database of another shape";
    } catch (const publish::SchemaMismatch& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(db.Select("SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
  }
}

TEST(PublisherSchema, TablesOfOursWithoutTheirViewGetIt) {
  testing::ScratchDir dir;
  testing::SqliteDatabase db(dir.File("inventory.db"));
  TTallix root;
  BuildTree(root);
  publish::Publish(db, root, Options("Офис"));
  // Only the view goes; the tables and the first run stay. The second publish must accept them and
  // create the view again, which then shows 9 lines and not 18, as it lists the newest run alone.
  db.Exec("DROP VIEW tallix_latest_value");
  publish::Publish(db, root, Options("Офис"));
  EXPECT_EQ(db.Select("SELECT COUNT(*) FROM tallix_latest_value"), (Table{{"9"}}));
}

}  // namespace
}  // namespace tallix
