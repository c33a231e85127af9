#include "model/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/files.h"

namespace tallix {
namespace {

std::string TempFile(const std::string& name, const std::string& content) {
  const auto path = std::filesystem::temp_directory_path() / ("tallix_cat_" + name);
  WriteWholeFile(path.string(), content);
  return path.string();
}

// Each class as "Name|Caption" followed by its properties as "Name|Caption".
std::vector<std::vector<std::string>> Shape(const TContainer& c) {
  std::vector<std::vector<std::string>> out;
  for (const TContainer* item : c.Children()) {
    std::vector<std::string> row{item->Name + "|" + item->Caption};
    for (const TContainer* v : item->Children()) row.push_back(v->Name + "|" + v->Caption);
    out.push_back(row);
  }
  return out;
}

TEST(Catalogue, Grammar) {
  using S = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    std::string text;
    S shape;
  } cases[] = {
      {"empty", "", {}},
      {"comments", "; one\r\n\r\n;two\n", {}},
      {"basic", "[N]\r\nN=C\r\nP=\r\n", {{"N|C", "P|P"}}},
      {"empty caption", "[N]\nN=\n", {{"N|"}}},
      {"last caption wins", "[N]\nN=a\nP=x\nN=b\n", {{"N|b", "P|x"}}},
      {"equals in value", "[N]\nP=a=b", {{"N|N", "P|a=b"}}},
      {"no equals", "[N]\rSize\rS\r", {{"N|N", "|ize", "|"}}},
      {"bracket anywhere", "X=Y[0]\n", {{"=Y[0|=Y[0"}}},
      {"comment with bracket", ";[x]\n", {{"[x|[x"}}},
      {"case matters", "[N]\nn=c\n", {{"N|N", "n|c"}}},
      {"blanks count", "[N]\nP = V\n", {{"N|N", "P | V"}}},
      {"before first section", "N=C\nP=Q\n[N]\n", {{"N|N"}}},
      {"duplicates kept", "[A]\nP=1\nP=2\n[A]\n", {{"A|A", "P|1", "P|2"}, {"A|A"}}},
      {"cp1251 caption", "[Win32_BIOS]\nWin32_BIOS=\xC1\xC8\xCE\xD1\n", {{"Win32_BIOS|БИОС"}}},
      {"one char header", "[\n", {{"|"}}},
  };
  for (const auto& c : cases) {
    TContainer host;
    LoadPropertyList(host, TempFile("grammar", c.text));
    EXPECT_EQ(Shape(host), c.shape) << c.name;
    for (const TContainer* item : host.Children()) EXPECT_FALSE(item->Enabled);
  }
}

TEST(Catalogue, AppendsToWhatIsThere) {
  TContainer host;
  const std::string file = TempFile("append", "[A]\nP=1\n");
  LoadPropertyList(host, file);
  LoadPropertyList(host, file);
  EXPECT_EQ(host.ChildCount(), 2);
}

TEST(Catalogue, MissingFileRaisesHostError) {
  TContainer host;
  const std::string name = "no such dir/WMI.lst";
  try {
    LoadPropertyList(host, name);
    FAIL() << "no error";
  } catch (const EHostError& e) {
    EXPECT_EQ(std::string(e.what()), "Не удается загрузить файл WMI свойств:\n\r" + name);
    EXPECT_EQ(e.ClassName(), "EHostError");
  }
  EXPECT_EQ(host.ChildCount(), 0);
}

}  // namespace
}  // namespace tallix
