// The scheme import against real profile files, read by the platform's own reader.
#include "ini/scheme_import.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/files.h"
#include "ini/ini_api.h"
#include "ini/private_profile.h"
#include "ini/str_to_int.h"
#include "model/catalogue.h"
#include "scratch_dir.h"

namespace tallix {
namespace {

namespace fs = std::filesystem;
using testing::Utf8;

// Lines joined with CR LF.
std::string Crlf(std::initializer_list<const char*> lines) {
  // The last line gets its CR LF too, so another block can be appended directly, as the bad
  // schemes do with their unit.
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Two classes, the second with a code page 1251 caption ("Диски").
const char kCatalogue[] =
    "[Win32_BIOS]\r\nWin32_BIOS=BIOS\r\nVersion=\r\n"
    "[Win32_LogicalDisk]\r\nWin32_LogicalDisk=\xC4\xE8\xF1\xEA\xE8\r\nSize=\r\nFreeSpace=\r\n";

// Gives each test a scratch folder with a valid catalogue and one profile reader. Tests write a
// scheme, import it into a tree that often holds an old host already, and compare the tree through
// Hosts().
class SchemeImport : public ::testing::Test {
 protected:
  void SetUp() override { catalogue_ = Write("WMI.lst", kCatalogue); }

  // The name is taken as UTF-8 whatever the system's narrow code page, which the Cyrillic file
  // names below depend on.
  std::string Path(const std::string& name) const { return Utf8(dir_ / fs::u8path(name)); }
  // Returns the full path, ready to hand to the importer. Writing the same name again replaces the
  // contents.
  std::string Write(const std::string& name, const std::string& bytes) const {
    WriteWholeFile(Path(name), bytes);
    return Path(name);
  }

  // The tree as "name|caption" lines, one per host.
  static std::vector<std::string> Hosts(const TTallix& root) {
    std::vector<std::string> out;
    for (TContainer* h : root.Children()) out.push_back(h->Name + "|" + h->Caption);
    return out;
  }

  // A root that already holds one surveyed host, to see whether a failed import kept it.
  static void AddOldHost(TTallix& root) {
    // Enabled and with the catalogue's two classes, so a test can tell this host from an imported
    // one and notice if its children were lost.
    auto* old = root.Add<THost>();
    old->Name = "old-pc";
    old->Caption = "old-pc";
    old->Enabled = true;
    LoadPropertyListFromText(*old, kCatalogue);
  }

  PrivateProfile profile_;
  testing::ScratchDir scratch_;
  // Refers into scratch_, which must stay declared above it.
  const fs::path& dir_ = scratch_.Path();
  std::string catalogue_;
};

struct Case {
  const char* name;
  std::string scheme;
  std::vector<std::string> hosts;  // "name|caption"
};

TEST_F(SchemeImport, SchemesAsTheProfileReaderReadsThem) {
  // `count` limits the unit numbers to 0 up to count - 1; it does not say how many units exist.
  // With count 3 and units 0 and 2 present, two hosts come out. Hosts follow the unit numbers, not
  // the order in the file: sections 1, 0, 2 give pc1, srv, 10.0.0.5. A value that is missing or
  // empty reads as "0". The case with the largest count rules out trying number after number,
  // which would take about two billion lookups; the sections present have to lead.
  const Case cases[] = {
      {"three units of the accepted types, in number order",
       Crlf({"[TAdminUnit1]", "Host=srv", "Caption=Server", "UnitType=tServer", "[main]", "count=3",
             "[TAdminUnit0]", "Host=pc1", "Caption=Desk", "UnitType=tClient", "[TAdminUnit2]",
             "Host=10.0.0.5", "Caption=Box", "UnitType=tCustom"}),
       {"pc1|Desk", "srv|Server", "10.0.0.5|Box"}},
      {"count 3 with units 0 and 2 only",
       Crlf({"[main]", "count=3", "[TAdminUnit0]", "Host=a", "Caption=A", "UnitType=tClient",
             "[TAdminUnit2]", "Host=c", "Caption=C", "UnitType=tClient"}),
       {"a|A", "c|C"}},
      {"units at or above count are ignored",
       Crlf({"[main]", "count=1", "[TAdminUnit0]", "Host=a", "UnitType=tClient", "Caption=A",
             "[TAdminUnit1]", "Host=b", "Caption=B", "UnitType=tClient"}),
       {"a|A"}},
      {"types compared exactly; other kinds and a missing type are skipped",
       Crlf({"[main]", "count=5", "[TAdminUnit0]", "Host=a", "UnitType=tclient", "[TAdminUnit1]",
             "Host=b", "UnitType=TServer", "[TAdminUnit2]", "Host=c", "UnitType=tHub",
             "[TAdminUnit3]", "Host=d", "[TAdminUnit4]", "Host=e", "UnitType=tCustom"}),
       {"e|0"}},
      {"a missing Host or Caption reads as 0",
       Crlf({"[main]", "count=2", "[TAdminUnit0]", "Caption=No name", "UnitType=tClient",
             "[TAdminUnit1]", "Host=", "UnitType=tServer"}),
       {"0|No name", "0|0"}},
      {"duplicate sections: the first wins, also for a key only in the second",
       Crlf({"[main]", "count=1", "[TAdminUnit0]", "Host=first", "UnitType=tClient",
             "[TAdminUnit0]", "Host=second", "Caption=Second", "UnitType=tServer"}),
       {"first|0"}},
      {"blanks around names and values, quotes around values",
       Crlf({"[main]", "  count  =  2  ", "[TAdminUnit0]", "  Host =  \"pc 1\"  ",
             "Caption = ' spaced '", "UnitType= tClient ", "[TAdminUnit1]", "Host=\"half",
             "Caption=x\"y\"", "UnitType=tClient"}),
       {"pc 1| spaced ", "\"half|x\"y\""}},
      {"Latin section and key names in any case",
       Crlf({"[MAIN]", "COUNT=1", "[tadminunit0]", "HOST=pc", "caption=Pc", "unittype=tClient"}),
       {"pc|Pc"}},
      {"comment lines are skipped",
       Crlf({"[main]", "count=1", "[TAdminUnit0]", ";Host=commented", "Host=real",
             "UnitType=tClient"}),
       {"real|0"}},
      {"lines ending in a lone LF",
       "[main]\ncount=2\n[TAdminUnit0]\nHost=a\nUnitType=tClient\n[TAdminUnit1]\nHost=b\n"
       "UnitType=tServer\n",
       {"a|0", "b|0"}},
      {"lines ending in a lone CR",
       "[main]\rcount=1\r[TAdminUnit0]\rHost=a\rCaption=A\rUnitType=tClient",
       {"a|A"}},
      {"count in hex, as the platform's conversion takes it",
       Crlf({"[main]", "count=$2", "[TAdminUnit1]", "Host=b", "UnitType=tClient"}),
       {"b|0"}},
      {"a negative count has no units",
       Crlf({"[main]", "count=-4", "[TAdminUnit0]", "Host=a", "UnitType=tClient"}),
       {}},
      {"a count far above the sections present",
       Crlf({"[main]", "count=2147483647", "[TAdminUnit7]", "Host=seven", "UnitType=tClient",
             "[TAdminUnit2000000000]", "Host=far", "UnitType=tClient"}),
       {"seven|0", "far|0"}},
      {"a leading zero makes no unit number",
       Crlf({"[main]", "count=2", "[TAdminUnit01]", "Host=a", "UnitType=tClient"}),
       {}},
      {"code page 1251 text",
       Crlf({"[main]", "count=1", "[TAdminUnit0]", "Host=\xC1\xF3\xF5",
             "Caption=\xC1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0\xE8\xFF", "UnitType=tClient"}),
       {"Бух|Бухгалтерия"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file name is rewritten for each case while profile_ lives on, so contents
    // remembered from the case before would show up as wrong hosts.
    const std::string file = Write("scheme.ini", c.scheme);
    TTallix root;
    // The old host must be gone afterwards even when the scheme yields none: an import replaces
    // the tree's hosts and does not add to them.
    AddOldHost(root);
    // Allowed to empty the tree: the cases are about what is read.
    EXPECT_EQ(ImportScheme(root, profile_, file, catalogue_, EmptyScheme::Allow), c.hosts.size());
    EXPECT_EQ(Hosts(root), c.hosts);
  }
}

TEST_F(SchemeImport, NewHostsComeUncheckedWithTheCatalogueClasses) {
  const std::string file = Write("s.ini", Crlf({"[main]", "count=1", "[TAdminUnit0]", "Host=pc",
                                                "Caption=Pc", "UnitType=tServer"}));
  TTallix root;
  ImportScheme(root, profile_, file, catalogue_);
  ASSERT_EQ(root.ChildCount(), 1);
  const TContainer* host = root.Child(0);
  // New hosts start disabled, as do their classes, so an import by itself selects nothing.
  EXPECT_FALSE(host->Enabled);
  EXPECT_EQ(host->Description(), "");
  ASSERT_EQ(host->ChildCount(), 2);
  EXPECT_EQ(host->Child(1)->Name, "Win32_LogicalDisk");
  // The catalogue holds this caption as code page 1251 bytes; in the tree it is UTF-8.
  EXPECT_EQ(host->Child(1)->Caption, "Диски");
  // Size and FreeSpace. The key that repeats the class name supplies the caption and is not
  // counted as a property.
  EXPECT_EQ(host->Child(1)->ChildCount(), 2);
  for (const TContainer* item : host->Children()) EXPECT_FALSE(item->Enabled);
}

TEST_F(SchemeImport, BadSchemesLeaveTheTreeAsItWas) {
  // A valid unit of an accepted type, appended to most cases so that the import fails for the
  // reason named and not for want of units.
  const std::string unit = Crlf({"[TAdminUnit0]", "Host=new", "UnitType=tClient"});
  struct Bad {
    const char* name;
    std::string file;
    // Searched for within the exception's text, so a case may give only the part that matters.
    std::string message;
  } cases[] = {
      {"a missing file", Path("none.ini"), "Файл схемы не найден:\n\r" + Path("none.ini")},
      {"a folder", Utf8(dir_), "Файл схемы не найден"},
      {"a count that is no number", Write("a.ini", Crlf({"[main]", "count=abc"}) + unit),
       "'abc' is not a valid integer value"},
      {"a count with trailing text", Write("b.ini", Crlf({"[main]", "count=2 units"}) + unit),
       "'2 units' is not a valid integer value"},
      {"a count beyond 32 bits", Write("c.ini", Crlf({"[main]", "count=4294967296"}) + unit),
       "'4294967296' is not a valid integer value"},
      {"no count", Write("d.ini", Crlf({"[main]", "units=1"}) + unit), "нет числа узлов"},
      {"an empty count", Write("e.ini", Crlf({"[main]", "count="}) + unit), "нет числа узлов"},
      {"no profile file at all", Write("f.ini", std::string("\x89PNG\r\n\x1a\n\0\0", 10)),
       "нет числа узлов"},
      {"a missing catalogue", Write("g.ini", Crlf({"[main]", "count=1"}) + unit),
       "Не удается загрузить файл WMI свойств:\n\r" + Path("no.lst")},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    TTallix root;
    AddOldHost(root);
    // Picked by the case's name: if that name is changed in the table alone, the real catalogue is
    // used and the import succeeds where it should fail.
    const std::string catalogue =
        std::string(c.name) == "a missing catalogue" ? Path("no.lst") : catalogue_;
    try {
      ImportScheme(root, profile_, c.file, catalogue);
      // Unlike FAIL, this does not leave the test, so the tree is still checked and the remaining
      // cases run.
      ADD_FAILURE() << "imported";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Holds for the missing catalogue as well, so the catalogue has to be loaded before the old
    // hosts are dropped.
    EXPECT_EQ(Hosts(root), (std::vector<std::string>{"old-pc|old-pc"}));
    EXPECT_EQ(root.Child(0)->ChildCount(), 2);
  }
}

TEST_F(SchemeImport, WithoutAcceptedUnitsTheCatalogueIsNotNeeded) {
  const std::string file = Write("s.ini", Crlf({"[main]", "count=0"}));
  TTallix root;
  AddOldHost(root);
  // The catalogue named here does not exist. With a count of 0 there is no host to give classes
  // to, so the import must succeed without opening it.
  ImportScheme(root, profile_, file, Path("no.lst"), EmptyScheme::Allow);
  EXPECT_EQ(root.ChildCount(), 0);
}

// An import that would replace every host by none is refused unless asked for.
TEST_F(SchemeImport, SchemeThatWouldEmptyTheTreeIsRefused) {
  const struct {
    const char* name;
    std::string scheme;
    // The reason as it stands inside the message, between the fixed opening and the colon.
    std::string why;
  } cases[] = {
      {"a count of 0", Crlf({"[main]", "count=0", "[TAdminUnit0]", "Host=a", "UnitType=tClient"}),
       "число узлов (count) равно 0"},
      {"a negative count",
       Crlf({"[main]", "count=-5", "[TAdminUnit0]", "Host=a", "UnitType=tClient"}),
       "число узлов (count) равно -5"},
      {"no unit of an accepted type",
       Crlf({"[main]", "count=2", "[TAdminUnit0]", "Host=a", "UnitType=tHub", "[TAdminUnit1]",
             "Host=b"}),
       "нет ни одного узла типа tClient, tServer или tCustom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Write("empty.ini", c.scheme);
    TTallix root;
    AddOldHost(root);
    try {
      // Without the last argument the import refuses to empty a tree that has hosts.
      ImportScheme(root, profile_, file, catalogue_);
      ADD_FAILURE() << "emptied the tree";
    } catch (const EEmptySchemeError& e) {
      // Compared whole, unlike the messages of the bad schemes. The 1 in brackets is the number of
      // hosts that would be lost, here the one from AddOldHost.
      EXPECT_EQ(std::string(e.what()),
                "В файле схемы " + c.why +
                    ": импорт удалил бы все компьютеры дерева (1) и не добавил бы ни "
                    "одного:\n\r" +
                    file);
    }
    EXPECT_EQ(Hosts(root), (std::vector<std::string>{"old-pc|old-pc"}));
    // Asked for, it empties; a tree without hosts loses nothing and is not refused.
    EXPECT_EQ(ImportScheme(root, profile_, file, catalogue_, EmptyScheme::Allow), 0u);
    EXPECT_EQ(root.ChildCount(), 0);
    // The call refused above now passes with the same file, because the line before has left the
    // tree without hosts.
    EXPECT_NO_THROW(ImportScheme(root, profile_, file, catalogue_));
  }
}

TEST_F(SchemeImport, RelativeAndCyrillicFileNames) {
  const std::string scheme =
      Crlf({"[main]", "count=1", "[TAdminUnit0]", "Host=pc", "UnitType=tClient"});
  // A relative name is the working folder's file, not one in the Windows folder.
  Write("rel.ini", scheme);
  // The working folder belongs to the whole process. It is put back before the result is checked,
  // and EXPECT_NO_THROW makes sure that a failing import still gets that far; otherwise later
  // tests would run inside a scratch folder.
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  TTallix root;
  EXPECT_NO_THROW(ImportScheme(root, profile_, "rel.ini", catalogue_));
  fs::current_path(previous);
  // The scheme gives no Caption, hence the 0.
  EXPECT_EQ(Hosts(root), (std::vector<std::string>{"pc|0"}));

  const std::string cyrillic = Write("Схема сети.ini", scheme);
  TTallix other;
  ImportScheme(other, profile_, cyrillic, catalogue_);
  EXPECT_EQ(Hosts(other), (std::vector<std::string>{"pc|0"}));
}

TEST_F(SchemeImport, IniApiReadsAsTheImporterAsks) {
  // Longer than the reader's buffer, to show that a long value is cut and not refused.
  std::string longValue(3000, 'x');
  const std::string file =
      Write("v.ini", Crlf({"[s]", ("Long=" + longValue).c_str(), "Next=ok", "Empty="}));
  IniAPI ini(profile_);
  ini.IniFileName = file;
  ini.IniSection = "s";
  // One place of the buffer goes to the terminating zero, so kProfileBuffer - 1 characters come
  // back.
  EXPECT_EQ(ini.ReadIniString("Long"), std::string(kProfileBuffer - 1, 'x'));
  // The key after the cut value must still be found, so the rest of the long line may not be taken
  // for a line of its own.
  EXPECT_EQ(ini.ReadIniString("Next"), "ok");
  // An empty value and a missing key look the same to the caller, as does a missing section below.
  // This is where the "0" hosts and captions in the import cases come from.
  EXPECT_EQ(ini.ReadIniString("Empty"), "0");
  EXPECT_EQ(ini.ReadIniString("Missing"), "0");
  ini.IniSection = "nosuch";
  EXPECT_EQ(ini.ReadIniString("Next"), "0");
}

TEST(StrToInt, ThePlatformsConversion) {
  // Hex is marked by $, 0x or x and may fill 32 bits, so $FFFFFFFF wraps to -1. Decimal numbers
  // must fit the signed range: 2147483647 is accepted, 2147483648 is not. Leading blanks, a sign
  // and leading zeros are allowed.
  const std::pair<const char*, int32_t> good[] = {
      {"0", 0},
      {"42", 42},
      {"  7", 7},
      {"+5", 5},
      {"-12", -12},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$1F", 31},
      {"0x10", 16},
      {"x10", 16},
      {"$FFFFFFFF", -1},
      {"007", 7},
  };
  for (const auto& [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
  // A blank is accepted before the number but not after it, and a tab does not count as one. A
  // sign or prefix without digits is refused, and so is hex of more than 32 bits.
  for (const char* text : {"", " ", "-", "$", "0x", "1 ", "1.0", "2147483648", "-2147483649",
                           "$100000000", "12a", "\t3", "1e3"}) {
    try {
      // The result is dropped on purpose; what counts is that the call throws.
      StrToInt(text);
      ADD_FAILURE() << '"' << text << "\" accepted";
    } catch (const EConvertError& e) {
      // The text is quoted exactly as given, blanks and tab included, which is what the import's
      // message for a bad count passes on.
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace tallix
