// Both formats of a 1,000-host tree (400,000 value lines): every line is there, marked as the
// tree marks it, and the time and size of each are printed (the figures of the README).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "csv_reader.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "report_trees.h"

namespace tallix {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

template <class F>
std::string Timed(const char* what, F make) {
  const auto start = std::chrono::steady_clock::now();
  std::string out = make();
  const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
  std::printf("%s of 1,000 hosts (400,000 lines): %.0f ms, %.1f MB\n", what, ms.count(),
              static_cast<double>(out.size()) / 1e6);
  return out;
}

// On every seventh host one line of each property is new, on every other tenth one changed.
constexpr size_t kAdded = 143 * 100;
constexpr size_t kChanged = 85 * 100;

class BigTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tree_ = testing::GeneratedTree(1000).release(); }
  static void TearDownTestSuite() { delete tree_; }
  static TTallix* tree_;
};
TTallix* BigTree::tree_ = nullptr;

TEST_F(BigTree, HtmlReport) {
  const std::string html = Timed("HTML report", [] { return HtmlReport(*tree_, "22.12.2026"); });
  EXPECT_EQ(Count(html, "<table "), 10u);
  EXPECT_EQ(Count(html, "<tr><td>host"), 10u * 1000);
  EXPECT_EQ(Count(html, "<td>value 0 of property"), 10u * 1000 * 10);
  EXPECT_EQ(Count(html, "<br>"), 10u * 1000 * 10 * 3);
  EXPECT_EQ(Count(html, "<span class=\"added\">"), kAdded + 1);  // and the legend's
  EXPECT_EQ(Count(html, "<span class=\"changed\">"), kChanged + 1);
}

TEST_F(BigTree, CsvReport) {
  const std::string csv = Timed("CSV export", [] { return CsvReport(*tree_); });
  const std::vector<testing::Record> records = testing::ReadCsv(std::string_view(csv).substr(3));
  ASSERT_EQ(records.size(), 400'000u + 1);
  size_t added = 0, changed = 0;
  for (const testing::Record& r : records) {
    ASSERT_EQ(r.size(), 7u);
    added += r[5] == "добавлено";
    changed += r[5] == "изменено";
  }
  EXPECT_EQ(added, kAdded);
  EXPECT_EQ(changed, kChanged);
  EXPECT_EQ(records[400'000],
            (testing::Record{"host999", "Сервер 999", "Win32_Class9", "Property9",
                             "value 3 of property 9 в кириллице", "без изменений", "4"}));
}

}  // namespace
}  // namespace tallix
