// The CSV export: Excel's quoting rules, cells a spreadsheet would run, and every line back.
#include "report/csv_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_reader.h"
#include "golden.h"
#include "model/hash.h"
#include "report/html_report.h"
#include "report_trees.h"

namespace tallix {
namespace {

using testing::ReadCsv;
using testing::Record;

// The value a field stands for: the export's leading apostrophe dropped.
std::string Unprotect(std::string field) {
  if (!field.empty() && field[0] == '\'') field.erase(0, 1);
  return field;
}

TEST(CsvReport, FieldsFollowExcelsRules) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"Сервер", "Сервер"},
      {"a;b", "\"a;b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\nonly", "\"lf\nonly\""},
      {"cr\ronly", "\"cr\ronly\""},
      {" padded ", " padded "},
      {"a,b", "a,b"},
      // What a spreadsheet would run as a formula keeps its text behind an apostrophe.
      {"=1+2", "'=1+2"},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+7 495 000", "'+7 495 000"},
      {"-cmd", "'-cmd"},
      {"-", "'-"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tlead", "'\tlead"},
      {"\rlead", "\"'\rlead\""},
      {"=a;b", "\"'=a;b\""},
      // Plain numbers are no formulas and stay as they are.
      {"-1", "-1"},
      {"+5", "+5"},
      {"-1,5", "-1,5"},
      {"-0.25", "-0.25"},
      {"-1,", "'-1,"},
      {"-1.2.3", "'-1.2.3"},
      {"-1e5", "'-1e5"},
      // An apostrophe of the value itself gets one more, so that dropping one is always right.
      {"'quoted", "''quoted"},
      {"a=b", "a=b"},
  };
  for (const auto& c : cases) {
    const std::string field = CsvField(c.text);
    EXPECT_EQ(field, c.field) << c.text;
    const std::vector<Record> back = ReadCsv(field + "\r\n");
    ASSERT_EQ(back.size(), 1u) << c.text;
    ASSERT_EQ(back[0].size(), 1u) << c.text;
    EXPECT_EQ(Unprotect(back[0][0]), c.text);
  }
}

TEST(CsvReport, SmallTreeMatchesItsGoldenFile) {
  testing::ExpectGolden("small.csv", CsvReport(*testing::SmallTree()));
}

TEST(CsvReport, EveryValueLineComesBackInTreeOrder) {
  const auto root = testing::SmallTree();
  const std::string csv = CsvReport(*root);
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  const std::vector<Record> records = ReadCsv(std::string_view(csv).substr(3));
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], (Record{"Сетевое имя", "Компьютер", "Класс", "Свойство", "Значение",
                                "Состояние", "Экземпляр"}));

  auto state = [](const TContainer& value, int line) -> std::string {
    switch (LineMark(line, static_cast<const TValue&>(value))) {
      case kAdded:
        return "добавлено";
      case kChanged:
        return "изменено";
      default:
        return "без изменений";
    }
  };
  std::vector<Record> expected;
  for (const TContainer* host : root->Children())
    for (const TContainer* item : host->Children())
      for (const TContainer* value : item->Children())
        for (int i = 0; i < value->Values.Count(); ++i)
          expected.push_back({host->Name, host->Caption, item->Name, value->Name,
                              std::string(value->Values[i]), state(*value, i),
                              std::to_string(i + 1)});
  std::vector<Record> actual(records.begin() + 1, records.end());
  for (Record& r : actual)
    for (std::string& f : r) f = Unprotect(f);
  EXPECT_EQ(actual, expected);
}

TEST(Reports, ContainersOfAnyKindAreReportedUnmarked) {
  // A file may nest containers of other kinds where hosts, classes and properties belong; the
  // tree view shows them as such, and so do the reports, without marks.
  TTallix root;
  auto* odd = root.Add<TContainer>();
  odd->Name = "odd";
  auto* item = odd->Add<TContainer>();
  item->Name = "C";
  auto* value = item->Add<TContainer>();
  value->Name = "P";
  value->Values.Add("v", 1);
  const std::string csv = CsvReport(root);
  EXPECT_EQ(csv.substr(csv.find("\r\n") + 2), "odd;;C;P;v;без изменений;1\r\n");
  const std::string html = HtmlReport(root, "d");
  EXPECT_NE(html.find("<tr><td>odd</td><td></td><td>v</td></tr>"), std::string::npos) << html;
}

}  // namespace
}  // namespace tallix
