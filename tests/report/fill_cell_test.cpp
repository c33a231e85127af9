// FillCell against a cell that records what is assigned to its range.
#include <gtest/gtest.h>

#include "report/word_report.h"
#include "report_fixture.h"

namespace tallix::report {
namespace {

using automation::CallKind;
using automation::Value;

class RecordingCell : public automation::Object {
 public:
  Value Invoke(std::string_view member, CallKind kind, std::vector<Value> args) override {
    EXPECT_EQ(member, "Range");
    EXPECT_EQ(kind, CallKind::Put);
    puts.push_back(std::get<std::string>(args.at(0).data));
    return {};
  }
  std::string DefaultText() override { return puts.empty() ? "" : puts.back(); }
  std::vector<std::string> puts;
};

class NoLauncher : public automation::Launcher {
 public:
  automation::ObjectPtr Create(const std::string&) override { return nullptr; }
  bool IsRegistered(const std::string&) override { return false; }
};

class FillCellTest : public ::testing::Test {
 protected:
  FillCellTest() : report_(ReportServices{&launcher_, nullptr, nullptr}) {
    auto& host = testing::AddHost(root_, "ws01", "Office",
                                  {{"Win32_BIOS", "Version", {"a", "b", "c"}},
                                   {"Win32_BIOS", "Empty", {}},
                                   {"Класс", "Свойство", {"кириллица"}},
                                   {"Dup", "V", {"first"}},
                                   {"Dup", "V", {"second"}}});
    host.SetDescription("Second floor");
    testing::AddHost(root_, "ws02", "[Caption]!");
    report_.Tree = &root_;
  }
  // The cell's final text after FillCell for host 0.
  std::string Fill(const std::string& text, int host = 0) {
    RecordingCell cell;
    report_.FillCell(cell, text, host);
    puts_ = cell.puts.size();
    return cell.puts.empty() ? "<unchanged>" : cell.puts.back();
  }

  NoLauncher launcher_;
  TTallix root_;
  TReport report_;
  size_t puts_ = 0;
};

TEST_F(FillCellTest, PlaceholderCases) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"PC: [Host] ([Caption])\r\a", "PC: ws01 (Office)"},
      {"[host]\r\a", "ws01"},
      {"[HOST] [Description]\r\a", "ws01 Second floor"},
      {"[Win32_BIOS.Version]\r\a", "a\r\nb\r\nc"},
      {"  [win32_bios.VERSION] \r\a", "a\r\nb\r\nc"},  // Latin letters in any case
      {"Version: [Win32_BIOS.Version]\r\a", "Version: [Win32_BIOS.Version]"},
      {"[Win32_BIOS.Empty]\r\a", ""},
      {"[Класс.Свойство]\r\a", "кириллица"},
      {"[класс.Свойство]\r\a", "[класс.Свойство]"},  // Cyrillic only in the same case
      {"[Win32_BIOS.Missing]\r\a", "[Win32_BIOS.Missing]"},
      {"  plain text \r\a", "plain text"},
      // The second value of the same name finds the placeholder already replaced.
      {"[Dup.V]\r\a", "first"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fill(c.text), c.expected) << c.text;
}

TEST_F(FillCellTest, EveryMatchAssignsTheCellAgain) {
  EXPECT_EQ(Fill("plain\r\a"), "plain");
  EXPECT_EQ(puts_, 1u);
  EXPECT_EQ(Fill("[Dup.V]\r\a"), "first");
  EXPECT_EQ(puts_, 3u);
}

TEST_F(FillCellTest, HostPlaceholdersAreReplacedInTurn) {
  // The caption step runs over the host step's result; inserted text is not searched by the
  // step that inserted it.
  EXPECT_EQ(Fill("[Host] [Caption]\r\a", 1), "ws02 [Caption]!");
}

TEST_F(FillCellTest, NoHostOrNoTreeLeavesTheCellAlone) {
  EXPECT_EQ(Fill("[Host]\r\a", 2), "<unchanged>");
  report_.Tree = nullptr;
  EXPECT_EQ(Fill("[Host]\r\a"), "<unchanged>");
  TTallix empty;
  report_.Tree = &empty;
  EXPECT_EQ(Fill("[Host]\r\a"), "<unchanged>");
}

}  // namespace
}  // namespace tallix::report
