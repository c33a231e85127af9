// Regrouping the tree by WMI class: nothing of the tree is dropped or misplaced.
#include "report/class_tables.h"

#include <gtest/gtest.h>

#include "report_trees.h"

namespace tallix {
namespace {

using testing::AddHost;
using testing::AddItem;
using testing::AddValue;

// Builds three hosts whose classes overlap in part, then compares pointers, so equal text from the
// wrong host would not pass.
TEST(ClassTables, UniteTheHostsByClassName) {
  TTallix root;
  THost* a = AddHost(root, "a", "A");
  TItem* aBios = AddItem(*a, "Win32_BIOS", "BIOS");
  TValue* aVersion = AddValue(*aBios, "Version", "Версия", {}, {"1"});
  TValue* aSerial = AddValue(*aBios, "SerialNumber", "Номер", {}, {"2"});
  // b lacks the serial number, has a property a lacks, and holds a second Version.
  THost* b = AddHost(root, "b", "B");
  TItem* bDisk = AddItem(*b, "Win32_LogicalDisk", "Диски");
  TItem* bBios = AddItem(*b, "Win32_BIOS", "другая подпись");
  TValue* bMaker = AddValue(*bBios, "Manufacturer", "Изготовитель", {}, {"3"});
  TValue* bVersion = AddValue(*bBios, "Version", "", {}, {"4"});
  TValue* bVersion2 = AddValue(*bBios, "Version", "", {}, {"5"});
  // c holds the class twice: two rows.
  THost* c = AddHost(root, "c", "C");
  TItem* cBios1 = AddItem(*c, "Win32_BIOS", "BIOS");
  TItem* cBios2 = AddItem(*c, "Win32_BIOS", "BIOS");
  // The first Win32_BIOS of c stays without values, so its row must come out as four null cells
  // instead of being left out.
  TValue* cSerial = AddValue(*cBios2, "SerialNumber", "", {}, {"6"});

  const std::vector<ClassTable> tables = ClassTables(root);
  // Tables follow the first meeting in tree order: a brings Win32_BIOS, so it stays ahead of the
  // disks, although b lists its disk first.
  ASSERT_EQ(tables.size(), 2u);

  const ClassTable& bios = tables[0];
  EXPECT_EQ(bios.item, aBios);
  // Columns grow as values are met: a gives Version and SerialNumber, b adds Manufacturer as the
  // third. The first Version of b falls into column 0, its second finds that cell taken and opens
  // column 3. Rows built earlier are filled up with nulls to the same four cells.
  EXPECT_EQ(bios.columns, (std::vector<const TContainer*>{aVersion, aSerial, bMaker, bVersion2}));
  ASSERT_EQ(bios.rows.size(), 4u);
  const struct {
    const THost* host;
    const TItem* item;
    std::vector<const TContainer*> cells;
  } expected[] = {
      {a, aBios, {aVersion, aSerial, nullptr, nullptr}},
      {b, bBios, {bVersion, nullptr, bMaker, bVersion2}},
      {c, cBios1, {nullptr, nullptr, nullptr, nullptr}},
      {c, cBios2, {nullptr, cSerial, nullptr, nullptr}},
  };
  for (size_t r = 0; r < bios.rows.size(); ++r) {
    EXPECT_EQ(bios.rows[r].host, expected[r].host) << r;
    EXPECT_EQ(bios.rows[r].item, expected[r].item) << r;
    EXPECT_EQ(bios.rows[r].cells, expected[r].cells) << r;
  }

  const ClassTable& disks = tables[1];
  EXPECT_EQ(disks.item, bDisk);
  // No value means no column, yet the host keeps its row.
  EXPECT_TRUE(disks.columns.empty());
  ASSERT_EQ(disks.rows.size(), 1u);
  EXPECT_EQ(disks.rows[0].host, b);
}

}  // namespace
}  // namespace tallix
