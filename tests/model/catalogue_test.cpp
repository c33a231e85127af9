/*
 * Checks how catalogue text becomes classes and properties under a host, and how hosts are added
 * to a root with those classes. Texts go through temporary files into the loading code, and Shape
 * flattens the resulting tree so that whole trees compare as nested vectors. The later tests
 * contrast two ways to add a host: from a file, where a read error comes back in an exception_ptr
 * and the host stays, and from text that ReadCatalogue has already returned, where an error is
 * thrown before a host is made.
 */
#include "model/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/files.h"

namespace tallix {
namespace {

std::string TempFile(const std::string& name, const std::string& content) {
  // The same name gives the same path, so a later call overwrites the earlier content; a caller
  // must finish with one file before asking for the next under that name.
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

// A line with '[' anywhere opens a class named by the line without its first and last characters:
// "X=Y[0]" gives "=Y[0". Other lines split at the first '=', so "P=a=b" gives P and "a=b". Without
// '=' the name is empty and the caption loses its first character: "Size" gives "ize". An empty
// property caption falls back to the name, but a line named like its class sets the class caption,
// even to nothing.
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
    // Loading appends, so each case needs a fresh host.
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
  // Equal class names are not merged: the second load adds another A.
  EXPECT_EQ(host.ChildCount(), 2);
}

TEST(Catalogue, MissingFileRaisesHostError) {
  TContainer host;
  const std::string name = "no such dir/WMI.lst";
  try {
    LoadPropertyList(host, name);
    // FAIL returns from the test instead of throwing, so the catch below cannot mistake it for the
    // expected error.
    FAIL() << "no error";
  } catch (const EHostError& e) {
    EXPECT_EQ(std::string(e.what()), "Не удается загрузить файл WMI свойств:\n\r" + name);
    EXPECT_EQ(e.ClassName(), "EHostError");
  }
  EXPECT_EQ(host.ChildCount(), 0);
}

TEST(Catalogue, NewHostsWithTheClasses) {
  const std::string file = TempFile("hosts", "[A]\nA=Class A\nP=\n[B]\nQ=q\n");
  TTallix root;
  AddCatalogueHost(root, {"old", "Old", "", false}, "");
  // Starts out set, so the check after the call proves that success clears it.
  std::exception_ptr failure = std::make_exception_ptr(1);
  THost& window =
      AddCatalogueHostFromFile(root, {"pc1", "Pc 1", "a comment", false}, file, failure);
  EXPECT_FALSE(failure);
  THost& command = AddCatalogueHost(root, {"pc2", "pc2", "", true}, ReadCatalogue(file, true));
  ASSERT_EQ(root.ChildCount(), 3);
  EXPECT_EQ(root.Children().back(), &command);  // appended at the end
  EXPECT_EQ(window.Name, "pc1");
  EXPECT_EQ(window.Caption, "Pc 1");
  EXPECT_EQ(window.Description(), "a comment");
  const std::vector<std::vector<std::string>> shape{{"A|Class A", "P|P"}, {"B|B", "Q|q"}};
  EXPECT_EQ(Shape(window), shape);
  EXPECT_EQ(Shape(command), shape);
  // Unchecked from the window, everything enabled from a command line.
  EXPECT_FALSE(window.Enabled);
  for (const TContainer* item : window.Children()) EXPECT_FALSE(item->Enabled);
  EXPECT_TRUE(command.Enabled);
  for (const TContainer* item : command.Children()) {
    EXPECT_TRUE(item->Enabled);
    // The command line flag enables the host and its classes but stops short of the properties.
    for (const TContainer* value : item->Children()) EXPECT_FALSE(value->Enabled);
  }
}

TEST(Catalogue, AFileThatCannotBeReadOrIsNoCatalogue) {
  TTallix root;
  const std::string missing = "no such dir/WMI.lst";
  // The window keeps the host it made, without classes.
  std::exception_ptr failure;
  AddCatalogueHostFromFile(root, {"pc", "pc", "", false}, missing, failure);
  // Must stop the test when null, because rethrowing a null exception_ptr is undefined.
  ASSERT_TRUE(failure);
  EXPECT_THROW(std::rethrow_exception(failure), EHostError);
  ASSERT_EQ(root.ChildCount(), 1);
  EXPECT_EQ(root.Children()[0]->ChildCount(), 0);

  const struct {
    const char* name;
    // A std::string, because one case holds a NUL: its explicit length 6 keeps the two bytes after
    // the four of "[A]\n".
    std::string text;
    const char* message;  // empty: read
  } cases[] = {
      {"sections", "[A]\n", ""},
      {"no section", "A=B\n", "нет ни одного раздела"},
      {"empty", "", "нет ни одного раздела"},
      {"nul bytes", std::string("[A]\n\0\1", 6), "нулевые байты"},
  };
  for (const auto& c : cases) {
    const std::string file = TempFile("check", c.text);
    EXPECT_EQ(ReadCatalogue(file), c.text) << c.name;  // unchecked, anything reads
    if (*c.message == 0) {
      EXPECT_EQ(ReadCatalogue(file, true), c.text) << c.name;
      continue;
    }
    try {
      ReadCatalogue(file, true);
      // Unlike FAIL, this records the failure and lets the remaining cases run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EHostError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(file), std::string::npos) << c.name << ": " << what;
    }
  }
  EXPECT_THROW(ReadCatalogue(missing), EHostError);
}

}  // namespace
}  // namespace tallix
