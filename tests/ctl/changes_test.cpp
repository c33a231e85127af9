// tallixctl changes: golden output of the real program for two small stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../report/csv_reader.h"
#include "model/tallix.h"
#include "run_ctl.h"
#include "scratch_dir.h"
#include "store/codec.h"
#include "store/store.h"
#include "tree_builder.h"

namespace tallix {
namespace {

namespace fs = std::filesystem;
using testing::AddClass;
using testing::AddHost;
using testing::AddValue;
using testing::Utf8;

class Changes : public ::testing::Test {
 protected:
  void SetUp() override {
    before = Utf8(folder / "db-20261201-030000.dat");
    after = Utf8(folder / "db.dat");
  }

  static void Save(TTallix& root, const std::string& path) {
    UseStoreCodec(root);
    SaveToFile(root, path, true);
  }

  testing::ScratchDir scratch_;
  const fs::path& folder = scratch_.Path();
  std::string before, after;
};

TEST_F(Changes, ListsHostsAddedAndRemovedAndEveryLineThatDiffers) {
  {
    TTallix root;
    THost* pc = AddHost(root, {.name = "pc1", .caption = "Сервер", .enabled = true});
    TItem* bios = AddClass(*pc, {.name = "Win32_BIOS"});
    AddValue(*bios, {.name = "Version", .values = {"A01"}});
    AddValue(*bios, {.name = "Gone", .values = {"x"}});
    TItem* disk = AddClass(*pc, {.name = "Win32_LogicalDisk"});
    AddValue(*disk, {.name = "Name", .values = {"C:", "D:", "D:"}});
    AddValue(*disk, {.name = "Size", .values = {"100", "200"}});
    AddHost(root, {.name = "pc-old"});
    AddHost(root, {.name = "twin"});
    Save(root, before);
  }
  {
    TTallix root;
    AddHost(root, {.name = "twin"});
    THost* pc = AddHost(root, {.name = "pc1", .caption = "Сервер", .enabled = true});
    TItem* bios = AddClass(*pc, {.name = "Win32_BIOS"});
    AddValue(*bios, {.name = "Version", .values = {"A02 \"beta\", рус"}});
    AddValue(*bios, {.name = "Gone"});
    TItem* disk = AddClass(*pc, {.name = "Win32_LogicalDisk"});
    AddValue(*disk, {.name = "Name", .values = {"C:", "E:", "F:", "\tG:"}});
    AddValue(*disk, {.name = "Size", .values = {"200", "100"}});  // the same lines, reordered
    TItem* cpu = AddClass(*pc, {.name = "Win32_Processor"});
    AddValue(*cpu, {.name = "Name", .values = {"CPU"}});
    AddHost(root, {.name = "pc-new"});
    AddHost(root, {.name = "twin"});
    Save(root, after);
  }

  const CtlResult text = RunCtl(Utf8(folder), {"changes", before, after});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "добавлен компьютер: pc-new\n"
            "добавлен компьютер: twin\n"
            "удален компьютер: pc-old\n"
            "pc1 -> Win32_BIOS -> Version\n"
            "  изменена: \"A01\" -> \"A02 \\\"beta\\\", рус\"\n"
            "pc1 -> Win32_BIOS -> Gone\n"
            "  удалена: \"x\"\n"
            "pc1 -> Win32_LogicalDisk -> Name\n"
            "  изменена: \"D:\" -> \"E:\"\n"
            "  изменена: \"D:\" -> \"F:\"\n"
            "  добавлена: \"\\tG:\"\n"
            "pc1 -> Win32_Processor -> Name\n"
            "  добавлена: \"CPU\"\n"
            "компьютеров добавлено: 2, удалено: 1; строк добавлено: 2, удалено: 1, изменено: 3\n");

  // The report's CSV dialect: a BOM, ";" between fields, CR LF, quotes doubled, and a
  // formula's text behind an apostrophe; the instance says which disk a line is.
  const CtlResult csv = RunCtl(Utf8(folder), {"changes", "--csv", before, after});
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::string expected =
      "\xEF\xBB\xBF"
      "Изменение;Сетевое имя;Класс;Свойство;Было;Стало;Экземпляр\r\n"
      "компьютер добавлен;pc-new;;;;;\r\n"
      "компьютер добавлен;twin;;;;;\r\n"
      "компьютер удален;pc-old;;;;;\r\n"
      "изменено;pc1;Win32_BIOS;Version;A01;\"A02 \"\"beta\"\", рус\";1\r\n"
      "удалено;pc1;Win32_BIOS;Gone;x;;1\r\n"
      "изменено;pc1;Win32_LogicalDisk;Name;D:;E:;2\r\n"
      "изменено;pc1;Win32_LogicalDisk;Name;D:;F:;3\r\n"
      "добавлено;pc1;Win32_LogicalDisk;Name;;'\tG:;4\r\n"
      "добавлено;pc1;Win32_Processor;Name;;CPU;1\r\n";
#ifdef _WIN32
  // The harness reads console text with CR LF made LF; a CR LF written in text mode would
  // have come out as CR CR LF and shown here as CR LF.
  for (size_t i = expected.find("\r\n"); i != std::string::npos; i = expected.find("\r\n", i))
    expected.erase(i, 1);
#endif
  EXPECT_EQ(csv.out, expected);
#ifndef _WIN32
  const std::vector<testing::Record> rows = testing::ReadCsv(csv.out.substr(3));
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[4], (testing::Record{"изменено", "pc1", "Win32_BIOS", "Version", "A01",
                                      "A02 \"beta\", рус", "1"}));
  EXPECT_EQ(rows[8][5], "'\tG:");
#endif

  // A store against itself: nothing differs.
  const CtlResult same = RunCtl(Utf8(folder), {"changes", after, after});
  EXPECT_EQ(same.out,
            "компьютеров добавлено: 0, удалено: 0; строк добавлено: 0, удалено: 0, изменено: 0\n");
}

TEST_F(Changes, BadArgumentsAndUnreadableStoresAreRefused) {
  {
    TTallix root;
    Save(root, after);
  }
  for (const auto& args : std::vector<std::vector<std::string>>{{"changes"},
                                                                {"changes", after},
                                                                {"changes", after, after, after},
                                                                {"changes", "--tsv", after, after}})
    EXPECT_EQ(RunCtl(Utf8(folder), args).status, 2);
  std::FILE* f = std::fopen(before.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("damaged", f);
  std::fclose(f);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"changes", before, after}, {"changes", after, Utf8(folder / "missing.dat")}}) {
    const CtlResult r = RunCtl(Utf8(folder), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace tallix
