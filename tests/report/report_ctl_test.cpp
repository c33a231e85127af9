// tallixctl report end to end: the real program on a store file made from the small tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../ctl/run_ctl.h"
#include "files/files.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "report_trees.h"
#include "scratch_dir.h"
#include "store/codec.h"
#include "store/store.h"
#include "text/datetime.h"

#ifdef _WIN32
#include "backends/locale_win.h"
#endif

namespace tallix {
namespace {

namespace fs = std::filesystem;
using testing::AddItem;
using testing::AddValue;
using testing::Read;
using testing::SetLines;
using testing::Utf8;

// The date as the program writes it: the user's short date on Windows, ISO elsewhere.
std::string DateOf(double when) {
#ifdef _WIN32
  return FormatPattern(DecodeDateTime(when), platform::ReadUserLocale().shortDate);
#else
  return FormatPattern(DecodeDateTime(when), "yyyy-MM-dd");
#endif
}

// Google Test builds a new fixture object for each test, so a test starts from an s.dat saved anew
// and may overwrite or leave files behind.
class ReportCtl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The report does not make missing folders, as the no/such/dir case below shows, so the
    // Cyrillic output folder has to exist first.
    fs::create_directories(dir_ / fs::path(u8"отчеты"));
    const std::unique_ptr<TTallix> tree = testing::SmallTree();
    // The codec is set before the tree is written; a tree that loads the file gets the same call
    // before LoadFromFile.
    UseStoreCodec(*tree);
    SaveToFile(*tree, Path("s.dat"), true);
  }
  std::string Path(const std::string& name) const { return Utf8(dir_) + "/" + name; }
  CtlResult Run(const std::vector<std::string>& args) const { return RunCtl(Utf8(dir_), args); }

  // Must stay declared above dir_: members are initialised in declaration order, and dir_ binds to
  // what scratch_.Path() returns.
  testing::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(ReportCtl, WritesBothFormatsOfTheStore) {
  const std::string html = Path("отчеты/отчет.htm");
  const std::string csv = Path("отчеты/отчет.csv");
  // Old content in the target shows that the CSV is replaced, not appended to: the exact
  // comparison below would fail if any of it stayed.
  WriteWholeFile(csv, "an older export");
  // Two clock readings enclose the run, so a test that passes midnight accepts either day.
  const double before = NowDateTime();
  const CtlResult r = Run({"report", Path("s.dat"), "--html", html, "--csv", csv});
  const double after = NowDateTime();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  // The store's tree, as the program read it: loading leaves no line marked.
  TTallix root;
  UseStoreCodec(root);
  ASSERT_TRUE(LoadFromFile(root, Path("s.dat"), true));
  const std::string page = Read(html);
  // 13 is the length in bytes of the searched text: 3 for the tag, 8 for four Cyrillic letters in
  // UTF-8, 2 for the colon and the space.
  const std::string date = page.substr(page.find("<p>Дата: ") + 13, DateOf(before).size());
  EXPECT_TRUE(date == DateOf(before) || date == DateOf(after)) << date;
  // The date just checked is fed back in, so the whole page can be compared byte for byte without
  // depending on the clock.
  EXPECT_EQ(page, HtmlReport(root, date));
  EXPECT_EQ(page.find("<span class=\"added\"><b>+</b> A02"), std::string::npos);
  EXPECT_EQ(Read(csv), CsvReport(root));
  EXPECT_NE(Read(csv).find("srv-01;Сервер бухгалтерии;Win32_BIOS;Version;A02;без изменений;1\r\n"),
            std::string::npos);
}

// A store and an older one of the same network, saved as the survey saves them. Against the
// older store the report marks what a survey finding the store's values would have marked.
TEST_F(ReportCtl, AgainstAnOlderStoreMarksWhatChangedSince) {
  const auto save = [&](TTallix& root, const std::string& name) {
    UseStoreCodec(root);
    SaveToFile(root, Path(name), true);
  };
  {
    TTallix old;
    THost* srv = testing::AddHost(old, "srv-01", "Сервер");
    // Both trees pass an empty list for the survey before, so the marks expected in the report
    // have to come from --against.
    AddValue(*AddItem(*srv, "Win32_BIOS", "BIOS"), "Version", "Версия", {}, {"A01"});
    TItem* disks = AddItem(*srv, "Win32_LogicalDisk", "Диски");
    AddValue(*disks, "DeviceID", "Диск", {}, {"C:"});
    AddValue(*disks, "Size", "Размер", {}, {"100"});
    AddValue(*AddItem(*testing::AddHost(old, "ws-02", "ws"), "Win32_BIOS", "BIOS"), "Version",
             "Версия", {}, {"B1"});
    save(old, "old.dat");
  }
  // Today: the hosts in another order, a second disk, a new BIOS version, a new host.
  TTallix now;
  // Pairing by position would set ws-02 against srv-01 and mark B1 as changed. The expected rows
  // have it unchanged, so hosts must be paired by name.
  THost* ws = testing::AddHost(now, "ws-02", "ws");
  AddValue(*AddItem(*ws, "Win32_BIOS", "BIOS"), "Version", "Версия", {}, {"B1"});
  THost* srv = testing::AddHost(now, "srv-01", "Сервер");
  AddValue(*AddItem(*srv, "Win32_BIOS", "BIOS"), "Version", "Версия", {}, {"A02"});
  TItem* disks = AddItem(*srv, "Win32_LogicalDisk", "Диски");
  // C: has an equal old line and D: has none, so D: counts as added, while the single BIOS line
  // that went from A01 to A02 counts as changed.
  AddValue(*disks, "DeviceID", "Диск", {}, {"C:", "D:"});
  AddValue(*disks, "Size", "Размер", {}, {"100", "200"});
  THost* pc = testing::AddHost(now, "pc-new", "pc-new");
  AddValue(*AddItem(*pc, "Win32_BIOS", "BIOS"), "Version", "Версия", {}, {"X"});
  save(now, "now.dat");

  const std::string csv = Path("r.csv"), html = Path("r.htm");
  const CtlResult r =
      Run({"report", Path("now.dat"), "--csv", csv, "--against", Path("old.dat"), "--html", html});
  ASSERT_EQ(r.status, 0) << r.err;
  // The text starts with the UTF-8 byte order mark. Rows follow the order of the newer store, and
  // the last column numbers the lines inside a property: C: is 1, D: is 2.
  EXPECT_EQ(Read(csv),
            "\xEF\xBB\xBFСетевое имя;Компьютер;Класс;Свойство;Значение;Состояние;Экземпляр\r\n"
            "ws-02;ws;Win32_BIOS;Version;B1;без изменений;1\r\n"
            "srv-01;Сервер;Win32_BIOS;Version;A02;изменено;1\r\n"
            "srv-01;Сервер;Win32_LogicalDisk;DeviceID;C:;без изменений;1\r\n"
            "srv-01;Сервер;Win32_LogicalDisk;DeviceID;D:;добавлено;2\r\n"
            "srv-01;Сервер;Win32_LogicalDisk;Size;100;без изменений;1\r\n"
            "srv-01;Сервер;Win32_LogicalDisk;Size;200;добавлено;2\r\n"
            "pc-new;pc-new;Win32_BIOS;Version;X;добавлено;1\r\n");

  // The window's marks after such a survey: the old lines as LastValues of the tree surveyed.
  SetLines(now.Child(0)->Child(0)->Child(0)->LastValues, {"B1"});
  // The indexes are host, class, property in the order of now, so Child(1) is srv-01. pc-new at
  // index 2 keeps empty LastValues, which makes its line an added one.
  SetLines(now.Child(1)->Child(0)->Child(0)->LastValues, {"A01"});
  SetLines(now.Child(1)->Child(1)->Child(0)->LastValues, {"C:"});
  SetLines(now.Child(1)->Child(1)->Child(1)->LastValues, {"100"});
  EXPECT_EQ(Read(csv), CsvReport(now));
  const std::string page = Read(html);
  const size_t date = page.find("<p>Дата: ") + 13;
  EXPECT_EQ(page, HtmlReport(now, page.substr(date, page.find("</p>", date) - date)));
  EXPECT_NE(page.find("<span class=\"changed\"><b>↻</b> A02</span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"added\"><b>+</b> D:</span>"), std::string::npos);

  // An older store that cannot be read: 1, and nothing written.
  const CtlResult missing =
      Run({"report", Path("now.dat"), "--csv", Path("x.csv"), "--against", Path("none.dat")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(Path("none.dat")), std::string::npos) << missing.err;
  EXPECT_FALSE(FileExists(Path("x.csv")));
}

TEST_F(ReportCtl, WrongUsageGivesTwoAndWritesNothing) {
  const std::string s = Path("s.dat");
  const std::string out = Path("out.htm");
  const std::vector<std::vector<std::string>> cases = {
      {"report"},
      {"report", s},
      {"report", s, "--html"},
      {"report", "--html", out},
      {"report", s, s, "--html", out},
      {"report", s, "--pdf", out},
      {"report", s, "--html", out, "--html", Path("b.htm")},
      {"report", s, "--html", ""},
      {"report", s, "--html", out, "--against"},
      // The Word report shows no marks.
      {"report", s, "--word", Path("t.doc"), Path("r"), "--against", s},
  };
  for (const auto& args : cases) {
    const CtlResult r = Run(args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_NE(r.err.find("(справка: tallixctl report --help)\n"), std::string::npos) << r.err;
  }
  // Checked after all rows: even where the first --html was valid by itself, a later wrong
  // argument must keep the file from being made.
  EXPECT_FALSE(FileExists(out));
  EXPECT_NE(
      Run({"report", "--help"}).out.find("tallixctl report STORE --html OUT.htm | --csv OUT.csv"),
      std::string::npos);
}

TEST_F(ReportCtl, FailuresGiveOneAndKeepTheOldFile) {
  const std::string out = Path("out.csv");
  // The missing store has to be noticed before the output is opened for writing, or this text
  // would be lost.
  WriteWholeFile(out, "old");
  const CtlResult missing = Run({"report", Path("missing.dat"), "--csv", out});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Не удается открыть файл \"" + Path("missing.dat") + "\""),
            std::string::npos)
      << missing.err;
  EXPECT_EQ(Read(out), "old");

  // Here the store is good, so status 1 comes from the output path.
  const CtlResult folder = Run({"report", Path("s.dat"), "--html", Path("no/such/dir/r.htm")});
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("Cannot create file"), std::string::npos) << folder.err;
}

}  // namespace
}  // namespace tallix
