// The walk over every value line: its order, its positions where names repeat, its marks.
#include "model/value_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tallix.h"
#include "tree_builder.h"

namespace tallix {
namespace {

using testing::AddClass;
using testing::AddHost;
using testing::AddValue;

// host#, class#, property#, line#, text, mark of one visit.
std::string Visit(const ValueLine& v) {
  return v.host->Name + "#" + std::to_string(v.hostIndex) + " " + v.item->Name + "#" +
         std::to_string(v.itemIndex) + " " + v.property->Name + "#" +
         std::to_string(v.propertyIndex) + " " + std::to_string(v.line) + " " +
         std::string(v.text) + " " + std::to_string(v.mark);
}

TEST(ValueLines, TreeOrderThenLineOrderWithPositionsAndMarks) {
  TTallix root;
  // Two hosts of one name, a class twice in a host, a property without lines.
  THost* a = AddHost(root, {.name = "pc"});
  TItem* disk = AddClass(*a, {.name = "Disk"});
  AddValue(*disk, {.name = "Name", .values = {"C:", "D:", "E:"}, .lastValues = {"C:", "X:"}});
  AddValue(*disk, {.name = "Empty"});
  AddValue(*disk, {.name = "Size", .values = {"1", "2"}, .lastValues = {"1", "2"}});
  TItem* again = AddClass(*a, {.name = "Disk"});
  AddValue(*again, {.name = "Name", .values = {"F:"}});
  THost* b = AddHost(root, {.name = "pc"});
  TItem* bios = AddClass(*b, {.name = "BIOS"});
  AddValue(*bios, {.name = "Version", .values = {"A01"}, .lastValues = {"A01"}});
  // A container of another kind where a property belongs: its lines unmarked.
  auto* odd = bios->Add<TContainer>();
  odd->Name = "Odd";
  odd->Values.Add("o");

  std::vector<std::string> seen;
  ForEachValueLine(root, [&](const ValueLine& v) { seen.push_back(Visit(v)); });
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "pc#0 Disk#0 Name#0 0 C: 0",
                      "pc#0 Disk#0 Name#0 1 D: 3",
                      "pc#0 Disk#0 Name#0 2 E: 1",
                      "pc#0 Disk#0 Size#2 0 1 0",
                      "pc#0 Disk#0 Size#2 1 2 0",
                      "pc#0 Disk#1 Name#0 0 F: 1",
                      "pc#1 BIOS#0 Version#0 0 A01 0",
                      "pc#1 BIOS#0 Odd#1 0 o 0",
                  }));
}

}  // namespace
}  // namespace tallix
