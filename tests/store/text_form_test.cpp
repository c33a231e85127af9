#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>

#include "base/byte_sink.h"
#include "files/file_errors.h"
#include "files/file_reader.h"
#include "files/files.h"
#include "helpers.h"
#include "model/hash.h"
#include "model/tallix.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix {
namespace {

using testing::Bytes;
using testing::Describe;
using testing::Hex;

std::string Fixture(const std::string& name) {
  std::string data;
  EXPECT_TRUE(
      ReadWholeFile(std::string(TALLIX_SOURCE_DIR) + "/tests/store/fixtures/" + name, data));
  return data;
}

std::string TextOf(const TContainer& c) { return StreamToText(WriteComponentStream(c)); }

// The text of a lone host whose Caption is `caption`: the lines between the object line
// and the end line.
std::string CaptionText(const std::string& caption) {
  THost host;
  host.Caption = caption;
  std::string t = TextOf(host);
  const std::string head = "object THost\r\n";
  EXPECT_EQ(t.substr(0, head.size()), head);
  return t.substr(head.size(), t.size() - head.size() - 5);
}

TEST(TextForm, ExampleExportsAndImportsUnchanged) {
  testing::ScratchDir dir;
  TTallix root;
  testing::BuildExample(root);
  const std::string file = dir.File("example.txt");
  ExportToFile(root, file, false);
  std::string written;
  ASSERT_TRUE(ReadWholeFile(file, written));
  EXPECT_EQ(written, Fixture("example.txt"));

  TTallix back;
  ImportFromFile(back, std::string(TALLIX_SOURCE_DIR) + "/tests/store/fixtures/example.txt", false);
  EXPECT_EQ(TextOf(back), written);
  RecomputeHashes(As<TValue>(root.Child(0)->Child(0)->Child(0))->Values);
  EXPECT_EQ(Describe(back), Describe(root));
}

TEST(TextForm, Strings) {
  const std::string a64(64, 'a');
  const struct {
    const char* what;
    std::string caption;
    std::string text;
  } cases[] = {
      {"quote", "It's", "  Caption = 'It'#39's'\r\n"},
      {"tab", "a\tb", "  Caption = 'a'#9'b'\r\n"},
      {"control only", "\r\n", "  Caption = #13#10\r\n"},
      {"Cyrillic and ASCII", "Сервер 1", "  Caption = #1057#1077#1088#1074#1077#1088' 1'\r\n"},
      {"outside the code page", "😀", "  Caption = #55357#56832\r\n"},
      {"64 characters stay on the line", a64, "  Caption = '" + a64 + "'\r\n"},
      {"65 characters", a64 + "b", "  Caption = \r\n    '" + a64 + "' +\r\n    'b'\r\n"},
      {"codes count as characters", std::string(63, 'a') + "\tbc",
       "  Caption = \r\n    '" + std::string(63, 'a') + "'#9 +\r\n    'bc'\r\n"},
      {"129 characters", a64 + a64 + "c",
       "  Caption = \r\n    '" + a64 + "' +\r\n    '" + a64 + "' +\r\n    'c'\r\n"},
      {"128 characters: no empty piece", a64 + a64,
       "  Caption = \r\n    '" + a64 + "' +\r\n    '" + a64 + "'\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CaptionText(c.caption), c.text) << c.what;
    THost back;
    ReadComponentStream(back, TextToStream("object THost\r\n" + c.text + "end\r\n"));
    EXPECT_EQ(back.Caption, c.caption) << c.what;
  }
}

TEST(TextForm, ListsAndNumbers) {
  TValue value;
  value.Values.Add("");
  value.Values.Add("Сервер");
  value.Values.Add(std::string(65, 'x'));
  value.Tag = -5;
  value.LastUpdate = 45000.123456789;
  EXPECT_EQ(TextOf(value),
            "object TValue\r\n"
            "  Tag = -5\r\n"
            "  LastUpdate = 45000.123456789000000000\r\n"
            "  Values.Strings = (\r\n"
            "    ''\r\n"
            "    #1057#1077#1088#1074#1077#1088\r\n"
            "    \r\n"
            "      '" +
                std::string(64, 'x') +
                "' +\r\n"
                "      'x')\r\n"
                "end\r\n");
  TValue back;
  ReadComponentStream(back, TextToStream(TextOf(value)));
  ASSERT_EQ(back.Values.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.Values[i], value.Values[i]);
  EXPECT_EQ(back.Tag, -5);
  EXPECT_EQ(back.LastUpdate, 45000.123456789);
}

TEST(TextForm, LastUpdateHasEighteenDecimalsAndSixteenDigits) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {2.25, "2.250000000000000000"},
      {-2.5, "-2.500000000000000000"},
      {0.1, "0.100000000000000000"},
      {1.0 / 3, "0.333333333333333300"},
      {45292.999988425923, "45292.999988425920000000"},
      {1234567890123456.7, "1234567890123457.000000000000000000"},
      {0.00123456789, "0.001234567890000000"},
      {1e-5, "0.000010000000000000"},
      {1e20, "1.000000000000000e+20"},
  };
  for (const auto& c : cases) {
    TValue value;
    value.LastUpdate = c.v;
    const std::string t = TextOf(value);
    const std::string line = std::string("  LastUpdate = ") + c.text + "\r\n";
    EXPECT_NE(t.find(line), std::string::npos) << t;
  }
}

TEST(TextForm, PasswordIsNotExported) {
  TTallix root;
  root.User = "admin";
  root.Password = "secret";
  EXPECT_EQ(TextOf(root), "object TTallix\r\n  User = 'admin'\r\n  Limit = -1\r\nend\r\n");
  // A password line in a text is accepted.
  ReadComponentStream(root, TextToStream("object TTallix Password = 'p2' end"));
  EXPECT_EQ(root.Password, "p2");
}

TEST(TextForm, ExportWritesOnlyAsciiWithCrLf) {
  testing::ScratchDir dir;
  TTallix root;
  root.User = "Администратор";
  testing::BuildExample(root);
  auto* v = As<TValue>(root.Child(0)->Child(0)->Child(0));
  v->Values.Add("€\t中😀 \x7f'");
  std::string longCyrillic;
  for (int i = 0; i < 70; ++i) longCyrillic += "ж";
  v->Values.Add(longCyrillic);
  const std::string file = dir.File("tree.txt");
  ExportToFile(root, file, false);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(file, text));
  for (size_t i = 0; i < text.size(); ++i) {
    ASSERT_LT(static_cast<unsigned char>(text[i]), 128) << i;
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;
    }
    if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << i;
    }
  }
  TTallix back;
  ImportFromFile(back, file, false);
  RecomputeHashes(v->Values);
  EXPECT_EQ(Describe(back), Describe(root));
  EXPECT_EQ(back.User, root.User);
}

TEST(TextForm, TextToStreamValues) {
  const auto Value = [](const std::string& text) {
    const std::string s = TextToStream("object T P = " + text + " end");
    const std::string head = Bytes("54 50 46 30 01 54 00 01 50");
    EXPECT_EQ(s.substr(0, head.size()), head);
    return Hex(s.substr(head.size(), s.size() - head.size() - 2));
  };
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"0", "02 00"},
      {"-129", "03 7F FF"},
      {"40000", "04 40 9C 00 00"},
      {"5000000000", "13 00 F2 05 2A 01 00 00 00"},
      {"2.25", "05 00 00 00 00 00 00 00 90 00 40"},
      {"225E-2", "05 00 00 00 00 00 00 00 90 00 40"},
      {"1.5s", "0F 00 00 C0 3F"},
      {"1.5c", "10 98 3A 00 00 00 00 00 00"},
      {"2d", "11 00 00 00 00 00 00 00 40"},
      {"true", "09"},
      {"FALSE", "08"},
      {"clRed", "07 05 63 6C 52 65 64"},
      {"'It''s'", "06 04 49 74 27 73"},
      {"'a' +\r\n 'b'#33", "06 03 61 62 21"},
      {"#1057#1077", "12 02 00 00 00 21 04 35 04"},
      {"#1057'1'", "14 03 00 00 00 D0 A1 31"},
      {"''", "12 00 00 00 00"},
      {"('x' 1 ())", "01 06 01 78 02 01 01 00 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Value(c.text), c.bytes) << c.text;
  // Quoted bytes are code page 1251, unless the text carries the UTF-8 mark.
  EXPECT_NE(TextToStream("object T P = '\xD1' end").find(Bytes("12 01 00 00 00 21 04")),
            std::string::npos);
  EXPECT_NE(
      TextToStream("\xEF\xBB\xBFobject T P = '\xD0\xA1' end").find(Bytes("12 01 00 00 00 21 04")),
      std::string::npos);
}

TEST(TextForm, ParserErrorsNameTheLine) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "'object' expected on line 1"},
      {"objekt TTallix\r\nend", "'object' expected on line 1"},
      {"object\r\n  = 1", "Identifier expected on line 2"},
      {"object TTallix\r\n  Limit 1\r\nend", "'=' expected on line 2"},
      {"object TTallix\r\n  Limit = \r\n\r\n", "Invalid property value on line 4"},
      {"object TTallix\r\n  User = 'abc\r\nend", "Invalid string constant on line 2"},
      {"object TTallix\r\n  User = #\r\nend", "Invalid string constant on line 2"},
      {"object TTallix\r\n  User = #65536\r\nend", "Invalid string constant on line 2"},
      {"object TTallix\r\n  User = 'a' +\r\n  1\r\nend", "String expected on line 3"},
      {"object TTallix\r\n  V = ('a'\r\n", "')' expected on line 3"},
      {"object TTallix\nobject THost\nend\nLimit = 1\nend", "'end' expected on line 4"},
      {"object TTallix\r\n  Limit = 99999999999999999999\r\nend", "Invalid integer on line 2"},
      {"object TTallix\r\n  Limit = [a]\r\nend", "Invalid property value on line 2"},
      // A single beyond its range has no text form to go back to.
      {"object T\r\n  V = -4.5e44s\r\nend", "Invalid floating point value on line 2"},
      {"object TTallix\r  Limit = 1\r  Tag = {}\rend", "Invalid property value on line 3"},
      // The line of the name, not of the token after it.
      {"object TTallix\r\n  A" + std::string(255, 'b') + "\r\n  = 1\r\nend",
       "Identifier too long on line 2"},
      {"object TTallix\r\n  A.B" + std::string(254, 'b') + "\r\n  = 1\r\nend",
       "Identifier too long on line 2"},
      {"object\r\n  T" + std::string(255, 'x') + "\r\nend", "Identifier too long on line 2"},
      {"object TTallix\r\n  V = c" + std::string(255, 'x') + "\r\nend",
       "Identifier too long on line 2"},
      {"object TTallix\r\n  V = -\r\nINFINITY\r\nend", "Invalid property value on line 3"},
      // After the root's end only blanks may follow.
      {"object TTallix\r\nend\r\n\r\nobject TTallix\r\nend\r\n",
       "Лишний текст после последнего end в строке 4"},
      {"object T end garbage", "Лишний текст после последнего end в строке 1"},
      {"object T\nend\n\t \r\n\f;", "Лишний текст после последнего end в строке 4"},
  };
  for (const auto& c : cases) {
    try {
      TextToStream(c.text);
      ADD_FAILURE() << c.text << ": accepted";
    } catch (const EParserError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "object TContainer\n";
  EXPECT_THROW(TextToStream(deep), EParserError);
  EXPECT_THROW(TextToStream("object T V = " + std::string(5000, '(')), EParserError);
}

TEST(TextForm, ClassNamesOfAnyLengthReadBack) {
  // From 240 bytes on, the length byte of a class name looks like a flags byte: such names
  // are written after an empty flags byte, and both readers skip it.
  for (size_t length : {239u, 240u, 247u, 255u}) {
    const std::string name = "T" + std::string(length - 1, 'x');
    const std::string text = "object TTallix\r\n  object " + name + "\r\n  end\r\nend\r\n";
    const std::string stream = TextToStream(text);
    EXPECT_EQ(StreamToText(stream), text) << length;
    TTallix root;
    try {
      ReadComponentStream(root, stream);
      ADD_FAILURE() << length << ": read";
    } catch (const EClassNotFound& e) {
      EXPECT_EQ(std::string(e.what()), "Class " + name + " not found");
    }
    // The root's class name is not looked at.
    EXPECT_NO_THROW(ReadComponentStream(root, TextToStream("object " + name + "\r\nend")));
  }
}

TEST(TextForm, DatesThatAreNoNumberReadBack) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
    TValue value;
    value.LastUpdate = v;
    const std::string text = TextOf(value);
    TValue back;
    ReadComponentStream(back, TextToStream(text));
    if (std::isnan(v)) {
      EXPECT_TRUE(std::isnan(back.LastUpdate)) << text;
    } else {
      EXPECT_EQ(back.LastUpdate, v) << text;
    }
    EXPECT_EQ(TextOf(back), text);
  }
}

TEST(TextForm, ImportReplacesHostsAndKeepsAbsentProperties) {
  testing::ScratchDir dir;
  const std::string file = dir.File("in.txt");
  WriteWholeFile(
      file,
      "OBJECT TContainer\r\n  limit = 3\r\n  object THost\r\n    Name = 'new'\r\n  END\r\n"
      "  object THost\r\n    Name = 'next'\r\n    object TItem\r\n    end\r\n  end\r\n"
      "  object THost\r\n    Name = 'last'\r\n  end\r\nEND\r\n"
      "\r\n  \t\r\n");  // blanks after the end are no text
  TTallix root;
  root.User = "admin";
  root.Caption = "kept";
  root.Add<THost>();
  root.Add<THost>();
  ImportFromFile(root, file, false);
  EXPECT_EQ(root.User, "admin");
  EXPECT_EQ(root.Caption, "kept");
  EXPECT_EQ(root.Limit, 3);
  ASSERT_EQ(root.ChildCount(), 3);
  EXPECT_EQ(root.Child(0)->Name, "new");
  EXPECT_EQ(root.Child(1)->Name, "next");
  EXPECT_EQ(root.Child(2)->Name, "last");
  EXPECT_EQ(root.Child(1)->ChildCount(), 1);
  for (const TContainer* host : root.Children()) EXPECT_EQ(host->Owner(), &root);

  // A missing file changes nothing.
  ImportFromFile(root, dir.File("missing.txt"), false);
  EXPECT_EQ(root.ChildCount(), 3);
}

TEST(TextForm, FailedImportLeavesTheTreeAsItWas) {
  testing::ScratchDir dir;
  TTallix store;
  testing::BuildExample(store);
  const std::string binary = dir.File("db.dat");
  SaveToFile(store, binary, true);
  struct Case {
    const char* name;
    std::string text;  // empty: the binary store itself is picked
  } cases[] = {
      {"syntax error", "object TTallix\r\n  Limit = 9\r\n  object THost\r\n  Name = 'x\r\n"},
      {"binary store picked by mistake", ""},
      {"unknown property after good hosts",
       "object TTallix\r\n  Limit = 9\r\n  object THost\r\n    Name = 'a'\r\n  end\r\n"
       "  object THost\r\n    Colour = 'red'\r\n  end\r\nend\r\n"},
      {"unknown class", "object TTallix\r\n  object TPrinter\r\n  end\r\nend\r\n"},
      {"value of the wrong kind", "object TTallix\r\n  Limit = 'many'\r\nend\r\n"},
      {"a second tree after the end",
       "object TTallix\r\n  Limit = 9\r\nend\r\nobject TTallix\r\n  object THost\r\n"
       "    Name = 'second'\r\n  end\r\nend\r\n"},
      {"garbage after the end", "object TTallix\r\n  Limit = 9\r\nend\r\n\x01\x02zz"},
  };
  // Keeping the store: the tree is written to its store before its hosts go, and a stream
  // that fails to read brings it back from there; a store that cannot be written leaves both
  // trees held.
  const std::string storeFile = dir.File("window.dat");
  const std::string noStore = dir.File("missing folder/window.dat");
  int broughtBack = 0;
  for (const Case& c : cases) {
    const std::string* const ways[] = {nullptr, &storeFile, &noStore};
    for (const std::string* keeping : ways) {
      const std::string how = std::string(c.name) + (keeping ? " keeping " + *keeping : "");
      TTallix root;
      testing::BuildExample(root);
      root.Limit = 3;
      const std::string before = TextOf(root);
      const TContainer* firstHost = root.Child(0);
      const std::string file = c.text.empty() ? binary : dir.File("in.txt");
      if (!c.text.empty()) WriteWholeFile(file, c.text);
      bool replaced = false;
      if (keeping) {
        EXPECT_THROW(ImportFromFileKeepingStore(root, file, false, *keeping, replaced), Exception)
            << how;
      } else {
        EXPECT_THROW(ImportFromFile(root, file, false), Exception) << how;
      }
      EXPECT_EQ(TextOf(root), before) << how;
      // Hosts brought back from the store are others; those never let go are the same.
      if (!replaced) {
        EXPECT_EQ(root.Child(0), firstHost) << how;
      }
      if (keeping == &noStore) {
        EXPECT_FALSE(replaced) << how;
      }
      if (replaced) {
        ++broughtBack;
        TTallix stored;
        ASSERT_TRUE(LoadFromFile(stored, storeFile, true)) << how;
        EXPECT_EQ(TextOf(stored), before) << how;
      }
      std::remove(storeFile.c_str());
    }
  }
  EXPECT_GT(broughtBack, 0);  // some texts convert and fail only as their stream is read
}

TEST(TextForm, ImportKeepingTheStoreStoresTheOldTreeAndTakesTheNew) {
  testing::ScratchDir dir;
  const std::string file = dir.File("in.txt");
  WriteWholeFile(file,
                 "object TTallix\r\n  Limit = 7\r\n  object THost\r\n    Name = 'new'\r\n  end\r\n"
                 "end\r\n");
  for (const std::string& store : {dir.File("db.dat"), dir.File("no folder/db.dat")}) {
    TTallix root;
    testing::BuildExample(root);
    root.Caption = "kept";
    const std::string before = TextOf(root);
    bool replaced = false;
    ImportFromFileKeepingStore(root, file, false, store, replaced);
    EXPECT_TRUE(replaced) << store;
    EXPECT_EQ(root.Caption, "kept") << store;
    EXPECT_EQ(root.Limit, 7) << store;
    ASSERT_EQ(root.ChildCount(), 1) << store;
    EXPECT_EQ(root.Child(0)->Name, "new") << store;
    EXPECT_EQ(root.Child(0)->Owner(), &root) << store;
    TTallix stored;
    EXPECT_EQ(LoadFromFile(stored, store, true), store == dir.File("db.dat")) << store;
    if (store == dir.File("db.dat")) {
      EXPECT_EQ(TextOf(stored), before);
    }
  }
  // A missing text changes nothing and stores nothing.
  TTallix root;
  testing::BuildExample(root);
  bool replaced = false;
  ImportFromFileKeepingStore(root, dir.File("missing.txt"), false, dir.File("other.dat"), replaced);
  EXPECT_FALSE(replaced);
  EXPECT_FALSE(FileExists(dir.File("other.dat")));
}

// A text of several megabytes, its stream read back from a scratch file in pieces: the tree it
// gives, and an error in its last host, after many pieces have been read.
TEST(TextForm, ImportKeepingTheStoreOfALargeText) {
  testing::ScratchDir dir;
  TTallix big;
  for (int h = 0; h < 6000; ++h) {
    auto* host = big.Add<THost>();
    host->Name = "pc-" + std::to_string(h);
    host->Caption = "Компьютер " + std::to_string(h) + std::string(400, 'x');
    host->Add<TItem>()->Name = "Win32_Class";
  }
  const std::string file = dir.File("big.txt");
  ExportToFile(big, file, false);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(file, text));
  ASSERT_GT(text.size(), size_t{3} << 20);
  const std::string store = dir.File("db.dat");

  TTallix root;
  testing::BuildExample(root);
  const std::string before = TextOf(root);
  bool replaced = false;
  ImportFromFileKeepingStore(root, file, false, store, replaced);
  EXPECT_EQ(TextOf(root), TextOf(big));

  const size_t last = text.rfind("    Name = 'pc-5999'");
  ASSERT_NE(last, std::string::npos);
  WriteWholeFile(file, text.substr(0, last) + "    Colour = 1\r\n" + text.substr(last));
  TTallix other;
  testing::BuildExample(other);
  replaced = false;
  EXPECT_THROW(ImportFromFileKeepingStore(other, file, false, store, replaced), Exception);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(TextOf(other), before);
  // The stream's scratch file went with each import.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(testing::Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"big.txt", "db.dat"}));
}

// The stream's scratch file is made before the store is written and read after it. Seen from
// that write: on POSIX systems it has no name from the moment it is made; on Windows it shows
// until its handles close (it is deleted on close). After the import, whether its stream reads
// or not, nothing of it is left beside the store.
TEST(TextForm, ImportKeepingTheStoreLeavesNoScratchFile) {
  testing::ScratchDir dir;
  const std::string store = dir.File("db.dat");
  const auto scratchNames = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      const std::string name = testing::Utf8(entry.path().filename());
      if (name != "db.dat" && name != "in.txt") names.push_back(name);
    }
    return names;
  };
  // A text whose stream reads, and one whose stream fails as it is read.
  for (const bool reads : {true, false}) {
    const std::string text = std::string("object TTallix\r\n  object THost\r\n    ") +
                             (reads ? "Name = 'new'" : "Colour = 'red'") + "\r\n  end\r\nend\r\n";
    WriteWholeFile(dir.File("in.txt"), text);
    TTallix root;
    testing::BuildExample(root);
    std::vector<std::string> whileStored{"store not written"};
    root.SetOnCode([&](const std::string& from, std::string& to, uint8_t mode) {
      if (mode == 0) whileStored = scratchNames();
      to = from;
    });
    bool replaced = false;
    if (reads) {
      ImportFromFileKeepingStore(root, dir.File("in.txt"), false, store, replaced);
    } else {
      EXPECT_THROW(ImportFromFileKeepingStore(root, dir.File("in.txt"), false, store, replaced),
                   Exception);
    }
    EXPECT_TRUE(replaced) << text;
    ASSERT_EQ(root.ChildCount(), 1) << text;
    EXPECT_EQ(root.Child(0)->Name, reads ? "new" : "pc1") << text;  // or back from the store
#ifdef _WIN32
    ASSERT_EQ(whileStored.size(), 1u) << text;
    EXPECT_EQ(whileStored[0].rfind("db.dat.", 0), 0u) << whileStored[0];
#else
    EXPECT_EQ(whileStored, std::vector<std::string>{}) << text;
#endif
    EXPECT_EQ(scratchNames(), std::vector<std::string>{}) << text;
  }
}

TEST(TextForm, ThroughTheCodec) {
  testing::ScratchDir dir;
  TTallix root;
  UseStoreCodec(root, [] { return 11; });
  testing::BuildExample(root);
  const std::string file = dir.File("coded.txt");
  ExportToFile(root, file, true);
  std::string data;
  ASSERT_TRUE(ReadWholeFile(file, data));
  EXPECT_EQ(data.substr(0, 4), std::string("TLX\0", 4));
  EXPECT_EQ((data.size() - 40) % 11, 0u);
  TTallix back;
  UseStoreCodec(back);
  ImportFromFile(back, file, true);  // the fill bytes after the last "end" are ignored
  EXPECT_EQ(TextOf(back), Fixture("example.txt"));
}

// What the file gives when read in pieces, against the whole text's conversion: the stream, or
// the error.
// `leastDrains`: how many times a sink of 4 KB must have been emptied before the end, for a
// text of many objects.
std::pair<std::string, std::string> InPiecesAndWhole(const std::string& file,
                                                     const std::string& text, int leastDrains = 0) {
  auto outcome = [](const std::function<std::string()>& convert) {
    try {
      return Hex(convert());
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  };
  WriteWholeFile(file, text);
  FileReader reader;
  EXPECT_TRUE(reader.Open(file));
  const std::string inPieces = outcome([&] { return TextFileToStream(reader, file); });
  // Written to a sink object by object: the same bytes, or the same error.
  class Pieces final : public ByteSink {
   public:
    Pieces() : ByteSink(4096) {}
    std::string all;
    int drains = 0;

   private:
    void Drain() override {
      all += buffer_;
      buffer_.clear();
      ++drains;
    }
  } sink;
  FileReader again;
  EXPECT_TRUE(again.Open(file));
  const std::string toSink = outcome([&] {
    TextFileToStream(again, file, sink);
    return sink.all;
  });
  EXPECT_TRUE(toSink == inPieces) << toSink.substr(0, 200);
  EXPECT_GE(sink.drains, leastDrains);
  return {inPieces, outcome([&] { return TextToStream(text); })};
}

TEST(TextForm, ReadingInPiecesGivesWhatTheWholeTextGives) {
  testing::ScratchDir dir;
  const std::string file = dir.File("text.txt");
  // Longer than a piece, with every kind of token: as the blanks in front move, the pieces'
  // edges fall inside names, numbers, quoted runs, #codes and line ends.
  std::string body;
  for (int i = 0; body.size() < (size_t{3} << 20); ++i)
    body += "  object THost\r\n    Name = 'pc" + std::to_string(i) +
            "'#1090#1077#1082#1089#1090' and '' more'\r\n    Tag = -" + std::to_string(i) +
            "\r\n    Description = 'line one' + 'line two'\r\n  end\r\n";
  const std::string head = "object TTallix\r\n  Limit = 5\r\n";
  for (const size_t blanks : {size_t{0}, size_t{1}, size_t{7}, size_t{100}}) {
    const std::string text = std::string(blanks, ' ') + head + body + "end\r\n";
    const auto ascii = InPiecesAndWhole(file, text, 100);
    EXPECT_EQ(ascii.first.substr(0, 200), ascii.second.substr(0, 200)) << blanks;
    EXPECT_TRUE(ascii.first == ascii.second) << blanks;
    EXPECT_EQ(ascii.first.rfind("error", 0), std::string::npos) << ascii.first.substr(0, 200);
    // Code page 1251 letters, and UTF-8 after its mark with two- and three-byte characters.
    const std::string cyrillic = std::string(blanks, ' ') + head + "  object THost\r\n" +
                                 "    Caption = '" + std::string(3 << 20, '\xC0') + "'\r\n  end\r\nend";
    const auto cp1251 = InPiecesAndWhole(file, cyrillic);
    EXPECT_TRUE(cp1251.first == cp1251.second) << blanks;
    std::string utf8 = "\xEF\xBB\xBF" + std::string(blanks, ' ') + head + "  object THost\r\n" +
                       "    Caption = '";
    while (utf8.size() < (size_t{3} << 20)) utf8 += "\xD0\x96\xE2\x82\xAC";
    const auto wide = InPiecesAndWhole(file, utf8 + "'\r\n  end\r\nend");
    EXPECT_TRUE(wide.first == wide.second) << blanks;
    // Errors far into the text name the same line, and so does text after the last end.
    const auto broken = InPiecesAndWhole(file, std::string(blanks, ' ') + head + body + "  x = \r\nend");
    EXPECT_EQ(broken.first, broken.second);
    EXPECT_EQ(broken.first.rfind("error", 0), 0u);
    const auto after = InPiecesAndWhole(file, text + "object");
    EXPECT_EQ(after.first, after.second);
    EXPECT_EQ(after.first.rfind("error", 0), 0u);
  }
  EXPECT_EQ(InPiecesAndWhole(file, "").first, InPiecesAndWhole(file, "").second);
}

TEST(TextForm, TreeWrittenChildByChildIsTheStreamsText) {
  TTallix empty;
  TTallix example;
  testing::BuildExample(example);
  example.User = "admin";
  auto* host = example.Add<THost>();
  host->Caption = std::string(200, 'x') + "кириллица";
  host->Add<TContainer>()->Add<TContainer>()->Name = "nested";
  for (const TTallix* root : {&empty, &example}) {
    const std::string written = WrittenToString([&](ByteSink& sink) { WriteTreeAsText(*root, sink); });
    EXPECT_EQ(written, StreamToText(WriteComponentStream(*root)));
  }
}

TEST(TextForm, ImportWrittenHostByHostIsWhatTheTreeWrites) {
  // Texts whose streams the writer would not write as they stand: properties out of order and
  // repeated, defaults and a password spelled out, lines before, an integer date, a line the
  // parser writes as UTF-16, objects the parent rule leaves at the root, a component name.
  const char* texts[] = {
      "object TTallix\r\nend\r\n",
      "object Root: TTallix\r\n  Password = 'secret'\r\n  Limit = 0\r\n  User = ''\r\n"
      "  object THost\r\n    Enabled = False\r\n    Caption = 'b'\r\n    Name = 'a'\r\n"
      "    Name = 'pc1'\r\n    Tag = 0\r\n    object TItem\r\n      object TValue\r\n"
      "        Values.Strings = (\r\n          'x'\r\n          #8364#1090)\r\n"
      "        LastValues.Strings = (\r\n          'old')\r\n        LastUpdate = 3\r\n"
      "      end\r\n    end\r\n    object TValue\r\n      Name = 'stray'\r\n    end\r\n"
      "    object THost\r\n      Name = 'inner'\r\n    end\r\n  end\r\n"
      "  object TItem\r\n    Name = 'lone'\r\n  end\r\nend\r\n",
  };
  for (const char* text : texts) {
    const std::string stream = TextToStream(text);
    TTallix tree;
    tree.User = "kept";
    ReadComponentStream(tree, stream);
    TTallix streamed;
    streamed.User = "kept";
    const std::string written =
        WrittenToString([&](ByteSink& sink) { WriteImportedStream(streamed, stream, sink); });
    EXPECT_EQ(Hex(written), Hex(WriteComponentStream(tree))) << text;
    EXPECT_EQ(streamed.ChildCount(), 0);
    EXPECT_EQ(streamed.User, tree.User);
    EXPECT_EQ(streamed.Password, tree.Password);
  }
  // A stream that fails part of the way raises what reading it raises.
  const std::string bad =
      TextToStream("object TTallix\r\n  object THost\r\n    Colour = 1\r\n  end\r\nend\r\n");
  TTallix root;
  StringSink sink;
  EXPECT_THROW(WriteImportedStream(root, bad, sink), EReadError);
}

}  // namespace
}  // namespace tallix
