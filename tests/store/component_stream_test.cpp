/*
 * Pins down the binary form of a component tree, as WriteComponentStream makes it and
 * ReadComponentStream takes it: "TPF0", then for a component its class name, component name,
 * properties, a zero byte, children and another zero byte. Tests build the expected stream by hand
 * from Short and Bytes, or write a tree, read it back and compare Describe of both. A completed
 * read also makes the hashes of the lines, so a tree built by hand needs AfterLoading or
 * RecomputeHashes before such a comparison. ReadInPieces sends a stream through a window, which
 * must give the same trees and errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "files/file_errors.h"
#include "helpers.h"
#include "model/hash.h"
#include "model/tallix.h"
#include "store/binary.h"
#include "store/store.h"
#include "text/utf.h"

namespace tallix {
namespace {

using testing::Bytes;
using testing::Describe;
using testing::Hex;

// Bytes of one short string.
std::string Short(std::string_view s) {
  // The length takes one byte, so the text may have at most 255 bytes; 256 would wrap to 0.
  return std::string(1, static_cast<char>(s.size())) + std::string(s);
}

// The bytes written for the first property of a lone THost with the given caption.
std::string CaptionValue(const std::string& caption) {
  THost host;
  host.Caption = caption;
  const std::string s = WriteComponentStream(host);
  const std::string head = "TPF0" + Short("THost") + Short("") + Short("Caption");
  EXPECT_EQ(s.substr(0, head.size()), head);
  // Behind the head stands the value alone, as the host's other properties hold their defaults and
  // are left out; the two bytes cut off end the properties and the children.
  return s.substr(head.size(), s.size() - head.size() - 2);
}

TEST(ComponentStream, EmptyRootIsTheTwentyThreeByteExample) {
  // Limit is written even though -1 is what a new root holds, and the integer cases below show
  // that 0 is written too. The 23 bytes are 4 of signature, 8 of class name, 1 for the empty
  // component name, 6 for the property's name, 2 for its value and 2 closing zeros.
  TTallix root;
  EXPECT_EQ(Hex(WriteComponentStream(root)),
            "54 50 46 30 07 54 54 61 6C 6C 69 78 00 05 4C 69 6D 69 74 02 FF 00 00");
}

TEST(ComponentStream, IntegerEncodings) {
  // The type byte tells the width: 02, 03 and 04 stand for one, two and four signed bytes, lowest
  // first, and the narrowest that fits is chosen. 127 still fits one byte; 128 would be 80 there
  // and read back as -128, so it takes 80 00. 1000 is 3E8 in hexadecimal, hence E8 03.
  const struct {
    int32_t limit;
    const char* bytes;
  } cases[] = {
      {0, "02 00"},
      {-1, "02 FF"},
      {127, "02 7F"},
      {-128, "02 80"},
      {128, "03 80 00"},
      {1000, "03 E8 03"},
      {-32768, "03 00 80"},
      {32768, "04 00 80 00 00"},
      {-2147483647 - 1, "04 00 00 00 80"},
  };
  for (const auto& c : cases) {
    TTallix root;
    root.Limit = c.limit;
    const std::string s = WriteComponentStream(root);
    const std::string head = "TPF0" + Short("TTallix") + Short("") + Short("Limit");
    EXPECT_EQ(Hex(s.substr(head.size(), s.size() - head.size() - 2)), c.bytes) << c.limit;
    TTallix back;
    ReadComponentStream(back, s);
    EXPECT_EQ(back.Limit, c.limit);
  }
}

TEST(ComponentStream, StringTypes) {
  const std::string ascii255(255, 'a'), ascii256(256, 'a');
  // Type 06 has a one-byte length, 0C a four-byte length, 14 a four-byte length in UTF-8 bytes and
  // 12 a four-byte count of UTF-16 units. For text beyond ASCII the two sizes are compared, and a
  // tie goes to UTF-16: "Сервер" takes 12 bytes either way and gets type 12, while one digit more
  // makes it 13 bytes against 14 and gives type 14.
  const struct {
    const char* what;
    std::string caption;
    std::string bytes;  // type byte and the start of the payload
  } cases[] = {
      {"ascii", "pc1", "06 03 70 63 31"},
      {"255 ascii", ascii255, "06 FF 61 61"},
      {"256 ascii", ascii256, "0C 00 01 00 00 61 61"},
      {"Cyrillic only: UTF-16", "Сервер", "12 06 00 00 00 21 04 35 04"},
      {"Cyrillic and a digit: UTF-8", "Сервер1", "14 0D 00 00 00 D0 A1"},
      {"mostly Latin: UTF-8", "BIOS ф", "14 07 00 00 00 42 49"},
      {"CJK: UTF-16", "中", "12 01 00 00 00 2D 4E"},
  };
  for (const auto& c : cases) {
    const std::string v = CaptionValue(c.caption);
    const std::string want = Bytes(c.bytes);
    EXPECT_EQ(Hex(v.substr(0, want.size())), Hex(want)) << c.what;
  }
}

TEST(ComponentStream, ValueLinesNeverUseUtf16) {
  TValue value;
  for (const char* line : {"Сервер", "", "A01", "€ Ω 中 😀"}) value.Values.Add(line);
  const std::string s = WriteComponentStream(value);
  // 01 opens the list, and each line is a value with its own type byte. "Сервер", which gets type
  // 12 as a caption, has type 14 and length 0C here. The empty line is 06 00, since a bare 00
  // would end the list.
  const std::string list = Short("Values.Strings") + "\x01" +
                           Bytes("14 0C 00 00 00 D0 A1 D0 B5 D1 80 D0 B2 D0 B5 D1 80") +
                           Bytes("06 00") + Bytes("06 03 41 30 31");
  EXPECT_NE(s.find(list), std::string::npos) << Hex(s);

  TValue back;
  ReadComponentStream(back, s);
  ASSERT_EQ(back.Values.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back.Values[i], value.Values[i]);
}

// Long lists get their room ahead of time while reading: of the root, of a host whose classes
// move under it, and of a value's lines in every string type.
TEST(ComponentStream, LongListsReadWhole) {
  TTallix root;
  for (int h = 0; h < 3000; ++h) root.Add<THost>()->Name = "h" + std::to_string(h);
  auto* host = static_cast<THost*>(root.Child(1500));
  for (int i = 0; i < 2000; ++i) host->Add<TItem>()->Caption = std::to_string(i);
  auto* value = host->Child(7)->Add<TValue>();
  for (int i = 0; i < 3000; ++i) value->Values.Add(i % 3 == 0 ? "" : i % 3 == 1 ? "ascii" : "ёж");
  // Reading ends with this step for the values it read, so the source tree takes it too, and both
  // hold the same hashes when they are compared.
  value->AfterLoading();
  const std::string stream = WriteComponentStream(root);

  TTallix back;
  ReadComponentStream(back, stream);
  EXPECT_EQ(Describe(back), Describe(root));
  // Over a truncated list the reader still fails as it did.
  EXPECT_THROW(ReadComponentStream(back, stream.substr(0, stream.size() / 2)), EReadError);
}

TEST(ComponentStream, ReadStringsBecomeWellFormedUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Type 06 is decoded from code page 1251. In type 14 one U+FFFD replaces one malformed byte, so
  // the cut F0 9F 98 gives three and the overlong C0 80 two; in type 12 an unpaired unit gives
  // one. 3D D8 00 DE are the units D83D DE00, which make 10000 + 3D * 400 + 200 = 1F600 in
  // hexadecimal.
  const struct {
    const char* what;
    std::string value;  // type byte and payload
    std::string text;
  } cases[] = {
      {"code page 1251 bytes", Bytes("06 02 D1 E5"), "Се"},
      {"UTF-8 kept", Bytes("14 02 00 00 00 D0 A1"), "С"},
      {"cut four-byte sequence", Bytes("14 05 00 00 00 D0 A1 F0 9F 98"), "С" + fffd + fffd + fffd},
      {"four-byte UTF-8", Bytes("14 04 00 00 00 F0 9F 98 80"), "😀"},
      {"overlong form", Bytes("14 02 00 00 00 C0 80"), fffd + fffd},
      {"encoded surrogate", Bytes("14 03 00 00 00 ED A0 80"), fffd + fffd + fffd},
      {"beyond U+10FFFF", Bytes("14 04 00 00 00 F4 90 80 80"), fffd + fffd + fffd + fffd},
      {"cut sequence", Bytes("14 03 00 00 00 41 E2 82"), "A" + fffd + fffd},
      {"UTF-16 pair", Bytes("12 02 00 00 00 3D D8 00 DE"), "😀"},
      {"lone surrogate", Bytes("12 01 00 00 00 3D D8"), fffd},
  };
  for (const auto& c : cases) {
    THost host;
    ReadComponentStream(
        host, "TPF0" + Short("THost") + Short("") + Short("Caption") + c.value + Bytes("00 00"));
    EXPECT_EQ(host.Caption, c.text) << c.what;
  }
}

TEST(ComponentStream, DefaultsAreAbsentAndPasswordIsNeverWritten) {
  TTallix root;
  root.Password = "secret";
  root.User = "admin";
  auto* host = root.Add<THost>();  // Enabled False, every string empty
  auto* item = host->Add<TItem>();
  item->Enabled = true;
  item->Add<TValue>();  // LastUpdate 0, no values
  const std::string s = WriteComponentStream(root);
  EXPECT_EQ(s.find("secret"), std::string::npos);
  EXPECT_EQ(s.find("Password"), std::string::npos);
  // The zero after Limit's 02 FF ends the root's properties, and its children begin. The last
  // three zeros end the child lists of the item, the host and the root, innermost first.
  EXPECT_EQ(Hex(s), Hex("TPF0" + Short("TTallix") + Short("") + Short("User") + Bytes("06 05") +
                        "admin" + Short("Limit") + Bytes("02 FF 00") + Short("THost") +
                        Bytes("00 00") +  // no properties
                        Short("TItem") + Bytes("00") + Short("Enabled") + Bytes("09 00") +
                        Short("TValue") + Bytes("00 00 00") +  // no name, properties, children
                        Bytes("00 00 00")));

  TTallix back;
  back.Password = "kept";
  ReadComponentStream(back, s);
  EXPECT_EQ(back.Password, "kept");
  EXPECT_EQ(Describe(back), Describe(root));
}

TEST(ComponentStream, RoundTripWithAfterLoading) {
  TTallix root;
  root.User = "Администратор";
  root.Limit = 1000;
  root.Caption = "root";
  testing::BuildExample(root);
  auto* value = As<TValue>(root.Child(0)->Child(0)->Child(0));
  value->Values.Add("");
  value->Values.Add("");
  value->Values.Add("x");
  value->Values.Add("x");
  value->Tag = -70000;
  value->SetDescription(std::string(300, 'd'));

  TTallix back;
  ReadComponentStream(back, WriteComponentStream(root));
  EXPECT_EQ(back.User, root.User);
  EXPECT_EQ(back.Limit, 1000);
  EXPECT_EQ(back.Caption, "root");
  ASSERT_EQ(back.ChildCount(), 1);
  auto* v = As<TValue>(back.Child(0)->Child(0)->Child(0));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->LastUpdate, 2.25);
  EXPECT_EQ(v->Tag, -70000);
  EXPECT_EQ(v->Description(), value->Description());
  // The empty text's hash 0 counts as taken while the hashes are made.
  const std::vector<uint32_t> hashes = {StrHash("A01"), StrHash("0"), StrHash("1"), StrHash("x"),
                                        StrHash("x0")};
  ASSERT_EQ(v->Values.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v->Values.Hash(i), hashes[i]) << i;
    EXPECT_EQ(v->LastValues.Hash(i), hashes[i]) << i;
    EXPECT_EQ(v->LastValues[i], v->Values[i]);
  }
  RecomputeHashes(value->Values);
  EXPECT_EQ(Describe(back), Describe(root));
}

TEST(ComponentStream, LastUpdateIsExtended) {
  TValue value;
  value.LastUpdate = 2.25;
  const std::string s = WriteComponentStream(value);
  // Type 05 is followed by ten bytes. 2.25 is 1.125 * 2^1, so the exponent is 16383 + 1, or 4000
  // in hexadecimal, and the significand is 1.125 * 2^63, with 90 as its top byte.
  EXPECT_NE(s.find(Short("LastUpdate") + Bytes("05 00 00 00 00 00 00 00 90 00 40")),
            std::string::npos);

  // An integer value is taken as the number.
  TValue back;
  ReadComponentStream(
      back, "TPF0" + Short("TValue") + Short("") + Short("LastUpdate") + Bytes("03 E8 03 00 00"));
  EXPECT_EQ(back.LastUpdate, 1000);
}

TEST(Extended, ConversionBothWays) {
  const double inf = std::numeric_limits<double>::infinity();
  // The ten bytes are a 64-bit significand whose leading 1 is stored, then a 15-bit exponent with
  // bias 16383 and the sign on top, lowest byte first. 45000.5 is AFC8.8 in hexadecimal, so the
  // significand starts with AF C8 80 and the exponent is 16383 + 15 = 400E. The smallest
  // subnormal, 2^-1074, is a normal number in this form, with exponent 15309 = 3BCD.
  const struct {
    double v;
    const char* bytes;
  } cases[] = {
      {0.0, "00 00 00 00 00 00 00 00 00 00"},
      {-0.0, "00 00 00 00 00 00 00 00 00 80"},
      {1.0, "00 00 00 00 00 00 00 80 FF 3F"},
      {2.25, "00 00 00 00 00 00 00 90 00 40"},
      {-3.5, "00 00 00 00 00 00 00 E0 00 C0"},
      {45000.5, "00 00 00 00 00 80 C8 AF 0E 40"},
      {inf, "00 00 00 00 00 00 00 80 FF 7F"},
      {-inf, "00 00 00 00 00 00 00 80 FF FF"},
      {DBL_MAX, "00 F8 FF FF FF FF FF FF FE 43"},
      {DBL_MIN, "00 00 00 00 00 00 00 80 01 3C"},
      {4.9406564584124654e-324, "00 00 00 00 00 00 00 80 CD 3B"},  // smallest subnormal
  };
  for (const auto& c : cases) {
    const auto x = store::DoubleToExtended(c.v);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(x.data()), 10)), c.bytes) << c.v;
    const double back = store::ExtendedToDouble(x.data());
    // The bytes are compared because -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(std::memcmp(&back, &c.v, 8), 0) << c.v;
  }
  const auto nan = store::DoubleToExtended(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(store::ExtendedToDouble(nan.data())));

  // Extended values beyond the double's precision and range.
  const struct {
    const char* bytes;
    double v;
  } narrowing[] = {
      {"01 00 00 00 00 00 00 80 FF 3F", 1.0},  // 1 + 2^-63 rounds to 1
      {"00 04 00 00 00 00 00 80 FF 3F", 1.0},  // exactly half way: to even
      {"00 0C 00 00 00 00 00 80 FF 3F", 1.0 + 2 * DBL_EPSILON},
      {"00 00 00 00 00 00 00 80 FF 7B", inf},  // 2^15360
      {"00 00 00 00 00 00 00 80 FF 03", 0.0},  // 2^-15360
      {"00 00 00 00 00 00 00 00 01 40", 0.0},  // unnormal zero significand
      {"FF FF FF FF FF FF FF 7F 00 00", 0.0},  // extended denormal
  };
  for (const auto& c : narrowing) {
    const std::string b = Bytes(c.bytes);
    EXPECT_EQ(store::ExtendedToDouble(reinterpret_cast<const uint8_t*>(b.data())), c.v) << c.bytes;
  }
}

TEST(ComponentStream, AbsentPropertiesKeepTheRootsValues) {
  TTallix root;
  root.User = "admin";
  root.Limit = 5;
  root.Caption = "c";
  root.SetDescription("d");
  root.Name = "n";
  // The zero right after the root's empty component name ends its properties, so the stream sets
  // none of them. What the root held before must stay, while the host becomes its child.
  ReadComponentStream(root, "TPF0" + Short("TTallix") + Short("") + Bytes("00") + Short("THost") +
                                Short("") + Short("Name") + Bytes("06 01") + "h" +
                                Bytes("00 00 00"));
  EXPECT_EQ(root.User, "admin");
  EXPECT_EQ(root.Limit, 5);
  EXPECT_EQ(root.Caption, "c");
  EXPECT_EQ(root.Description(), "d");
  EXPECT_EQ(root.Name, "n");
  ASSERT_EQ(root.ChildCount(), 1);
  EXPECT_EQ(root.Child(0)->Name, "h");
}

TEST(ComponentStream, ParentRuleOfTheReader) {
  // THost > TValue v1, THost > TItem > THost h2 > TItem i2 > TValue v2, TContainer > TValue v3
  const std::string text =
      "object TTallix\r\n"
      " object THost Name = 'h1'\r\n"
      "  object TValue Name = 'v1' end\r\n"
      "  object TItem Name = 'i1'\r\n"
      "   object THost Name = 'h2'\r\n"
      "    object TItem Name = 'i2' object TValue Name = 'v2' end end\r\n"
      "   end\r\n"
      "  end\r\n"
      " end\r\n"
      " object TContainer Name = 'c' object TValue Name = 'v3' end end\r\n"
      "end\r\n";
  TTallix root;
  ReadComponentStream(root, TextToStream(text));
  // A child of the root is described by class and name, then its children, with grandchildren
  // after a slash, as in "THost h2: i2/v2". Whatever the reader moved thus shows both its new
  // parent and its order.
  std::vector<std::string> shape;
  for (const TContainer* c : root.Children()) {
    std::string s = std::string(c->ClassName()) + " " + c->Name + ":";
    for (const TContainer* g : c->Children()) {
      s += " " + g->Name;
      for (const TContainer* gg : g->Children()) s += "/" + gg->Name;
    }
    shape.push_back(s);
  }
  // v1 (a value in a host), h2 (a host in a class) and v3 (a value in a plain container)
  // stay at the root, after what was read before them; i2 moves under h2, v2 under i2.
  EXPECT_EQ(shape, (std::vector<std::string>{"THost h1: i1", "TValue v1:", "THost h2: i2/v2",
                                             "TContainer c:", "TValue v3:"}));
}

TEST(ComponentStream, NamesAreMatchedWithoutRegardToCaseAndFlagsAreSkipped) {
  TTallix root;
  // F2 and F1 are flag bytes in front of a class name. F2 is followed by an integer, the position
  // 5, which does not change where H lands; F1 is followed by none. The spellings limit, thost and
  // ENABLED find Limit, THost and Enabled. Main and H are component names, which are separate from
  // the Name property.
  ReadComponentStream(root, "TPF0" + Short("TTallix") + Short("Main") + Short("limit") +
                                Bytes("02 07 00") + Bytes("F2 02 05") + Short("thost") +
                                Short("H") +  // child position 5
                                Short("ENABLED") + Bytes("09 00 00") + Bytes("F1") +
                                Short("THost") + Short("") + Bytes("00 00") + Bytes("00"));
  EXPECT_EQ(root.Limit, 7);
  EXPECT_EQ(root.ComponentName(), "Main");
  ASSERT_EQ(root.ChildCount(), 2);
  EXPECT_EQ(root.Child(0)->ClassName(), "THost");
  EXPECT_EQ(root.Child(0)->ComponentName(), "H");
  EXPECT_TRUE(root.Child(0)->Enabled);
  // The component name is written back.
  EXPECT_NE(WriteComponentStream(root).find(Short("TTallix") + Short("Main")), std::string::npos);
}

// The stream read through a window that holds little: pieces of `piece` bytes, and what the
// reader no longer needs dropped at each fill, so that a view kept past a read shows. The
// pieces' edges fall elsewhere for every length.
void ReadInPieces(TContainer& root, const std::string& stream, size_t piece = 1) {
  // The count of bytes handed over lives outside the callback, because the window calls it again
  // for each fill. It must outlive the window, which reaches it by reference.
  size_t given = 0;
  store::StreamWindow window(
      stream.size(),
      [&](char* dest, size_t room) {
        const size_t n = std::min(room, stream.size() - given);
        std::memcpy(dest, stream.data() + given, n);
        given += n;
        return n;
      },
      piece);
  ReadComponentStream(root, window);
}

TEST(ComponentStream, ReadingThroughAWindowGivesWhatReadingWholeGives) {
  TTallix root;
  root.User = "Администратор";
  testing::BuildExample(root);
  root.Child(0)->SetComponentName("pc");
  auto* v = As<TValue>(root.Child(0)->Child(0)->Child(0));
  // In UTF-8 this line has 300 + 18 bytes, more than the longest piece tried, so it has to be put
  // together from several fills.
  v->Values.Add(std::string(300, 'x') + "кириллица");
  v->Values.Add("");
  auto* other = root.Add<THost>();
  other->Name = "другой";
  other->Tag = 70000;
  other->SetDescription("описание");
  const std::string s = WriteComponentStream(root);
  TTallix whole;
  ReadComponentStream(whole, s);
  for (size_t piece = 1; piece <= 64; ++piece) {
    TTallix windowed;
    ReadInPieces(windowed, s, piece);
    EXPECT_EQ(Describe(windowed), Describe(whole)) << piece;
    EXPECT_EQ(windowed.User, whole.User);
  }
  // Cut anywhere, it fails alike, and keeps alike what it read.
  for (size_t n = 0; n < s.size(); n += 7) {
    TTallix a, b;
    EXPECT_THROW(ReadInPieces(a, s.substr(0, n)), EReadError) << n;
    EXPECT_THROW(ReadComponentStream(b, s.substr(0, n)), EReadError) << n;
    EXPECT_EQ(Describe(a), Describe(b)) << n;
  }
}

TEST(ComponentStream, ReaderErrors) {
  const std::string root = "TPF0" + Short("TTallix") + Short("");
  const std::string host = Short("THost") + Short("");
  // The messages tell a malformed stream from one that stops early: TPF1 is a wrong signature, TP
  // an incomplete one. The two oversized strings claim FFFFFFFF bytes and 80000000 units; the
  // latter doubled is 2^32, which in 32 bits would be 0 and seem to fit. The 64-bit integer is
  // refused for its type, although its value is just 1.
  const struct {
    const char* what;
    std::string stream;
    std::string message;
  } cases[] = {
      {"no signature", "TPF1" + root.substr(4) + Bytes("00 00"), "Invalid stream format"},
      {"too short for a signature", "TP", "Stream read error"},
      {"unknown class", root + Bytes("00") + Short("TFoo") + Short("") + Bytes("00 00 00"),
       "Class TFoo not found"},
      {"unknown property", root + Short("Colour") + Bytes("02 01 00 00"),
       "Property Colour does not exist"},
      {"property of another class", root + Bytes("00") + host + Short("Limit") + Bytes("02 01"),
       "Property Limit does not exist"},
      {"integer for a string", root + Short("User") + Bytes("02 01 00 00"),
       "Invalid property value"},
      {"string for an integer", root + Short("Limit") + Bytes("06 01 31 00 00"),
       "Invalid property value"},
      {"64-bit integer", root + Short("Limit") + Bytes("13 01 00 00 00 00 00 00 00 00 00"),
       "Invalid property value"},
      {"string for Enabled", root + Bytes("00") + host + Short("Enabled") + Bytes("06 00"),
       "Invalid property value"},
      {"read-only Active", root + Short("Active") + Bytes("09 00 00"), "Invalid property value"},
      {"list line of another type",
       root + Bytes("00") + Short("TValue") + Short("") + Short("Values.Strings") +
           Bytes("01 02 01 00"),
       "Invalid property value"},
      {"premature end", root + Short("Limit") + Bytes("03 01"), "Stream read error"},
      {"missing end of children", root + Bytes("00"), "Stream read error"},
      {"string longer than the rest", root + Short("User") + Bytes("0C FF FF FF FF 41"),
       "Stream read error"},
      {"UTF-16 longer than the rest", root + Short("User") + Bytes("12 00 00 00 80 41 00"),
       "Stream read error"},
      {"bad component name", "TPF0" + Short("TTallix") + Short("a b") + Bytes("00 00"),
       "'a b' is not a valid component name"},
  };
  for (const auto& c : cases) {
    TTallix t;
    try {
      ReadComponentStream(t, c.stream);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EStreamError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
    TTallix w;
    try {
      ReadInPieces(w, c.stream);
      ADD_FAILURE() << c.what << ": accepted through a window";
    } catch (const EStreamError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what << " (through a window)";
    }
  }
  // The loop above catches the common base EStreamError; an unknown class must also be
  // recognisable by its own exception type.
  TTallix t;
  EXPECT_THROW(
      ReadComponentStream(t, root + Bytes("00") + Short("TFoo") + Short("") + Bytes("00 00 00")),
      EClassNotFound);
}

TEST(ComponentStream, WhatWasReadBeforeAnErrorStaysWithoutAfterLoading) {
  TTallix root;
  root.User = "before";
  // The value gets two equal lines and then the name of an unknown property, so the read fails
  // while the value, the item, the host and the root are all still open.
  const std::string stream = "TPF0" + Short("TTallix") + Short("") + Short("User") +
                             Bytes("06 01") + "u" + Bytes("00") + Short("THost") + Short("") +
                             Bytes("00") + Short("TItem") + Short("") + Bytes("00") +
                             Short("TValue") + Short("") + Short("Values.Strings") +
                             Bytes("01 06 01 61 06 01 61 00") + Short("Colour");
  EXPECT_THROW(ReadComponentStream(root, stream), EReadError);
  EXPECT_EQ(root.User, "u");
  ASSERT_EQ(root.ChildCount(), 1);
  auto* v = As<TValue>(root.Child(0)->Child(0)->Child(0));
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Values.Count(), 2);
  EXPECT_EQ(v->Values.Hash(0), 0u);
  EXPECT_EQ(v->Values.Hash(1), 0u);
  EXPECT_TRUE(v->LastValues.Empty());
}

// The step is taken host by host while the stream is read; a read that fails later takes it
// back, whatever it had reached: every line keeps the hash 0 the reader gave it, and the lines
// before a survey are those the stream held (here the first value's, read in full or in part).
TEST(ComponentStream, AFailedReadTakesBackTheStepOfTheHostsItFinished) {
  const auto lines = [](std::initializer_list<std::string_view> texts) {
    std::string b = Bytes("01");
    for (std::string_view t : texts) b += Bytes("06") + Short(t);
    return b + Bytes("00");
  };
  // The four zeros end the value's properties, the value's children, the item's children and the
  // host's children. The text in `before` follows the lines, still among the value's properties.
  const auto host = [&](const std::string& values, const std::string& before) {
    return Short("THost") + Short("") + Bytes("00") + Short("TItem") + Short("") + Bytes("00") +
           Short("TValue") + Short("") + Short("Values.Strings") + values + before + Bytes("00 00 00 00");
  };
  const std::string stream =
      "TPF0" + Short("TTallix") + Short("") + Bytes("00") +
      host(lines({"a", "a"}), Short("LastValues.Strings") + lines({"old1", "old2"})) +
      host(lines({"b"}), "") + host(lines({"c", "d"}), "") + Bytes("00");
  const std::vector<std::string> firstBefore = {"old1", "old2"};
  // Cuts at every length make the read fail before, inside and after the hosts. The last byte ends
  // the root's children, so even the longest prefix is incomplete.
  for (size_t n = 0; n < stream.size(); ++n) {
    TTallix root;
    EXPECT_THROW(ReadComponentStream(root, stream.substr(0, n)), EReadError) << n;
    for (int h = 0; h < root.ChildCount(); ++h) {
      // The loop below follows first children down to the innermost component read. A cut may come
      // before the value; what is reached is then a host or an item, with no lines to check.
      const TContainer* c = root.Child(h);
      while (c->ChildCount() > 0) c = c->Child(0);
      if (c->Kind() != ContainerKind::Value) continue;
      for (int i = 0; i < c->Values.Count(); ++i) EXPECT_EQ(c->Values.Hash(i), 0u) << n;
      // The step leaves LastValues sharing its lines with Values, so sharing here would mean that
      // it was not taken back.
      EXPECT_FALSE(c->LastValues.SharesLinesWith(c->Values)) << n;
      // Complete once a second host began; before that, read as far as the stream went.
      if (h == 0 && root.ChildCount() > 1) {
        EXPECT_EQ(c->LastValues.Count(), 2) << n;
      }
      // An assertion that ends the test is needed, as the loop below would otherwise index past
      // firstBefore. The stream gives earlier lines to the first host's value only.
      ASSERT_LE(c->LastValues.Count(), h == 0 ? 2 : 0) << n;
      for (int i = 0; i < c->LastValues.Count(); ++i)
        EXPECT_EQ(c->LastValues[i], firstBefore[static_cast<size_t>(i)]) << n;
    }
  }
  // In full, every value has had the step.
  TTallix root;
  ReadComponentStream(root, stream);
  ASSERT_EQ(root.ChildCount(), 3);
  for (const TContainer* h : root.Children()) {
    const TContainer& v = *h->Child(0)->Child(0);
    EXPECT_TRUE(v.LastValues.SharesLinesWith(v.Values));
    EXPECT_NE(v.Values.Hash(0), 0u);
  }
}

TEST(ComponentStream, EveryTruncationIsAReadError) {
  TTallix root;
  root.User = "Администратор";
  testing::BuildExample(root);
  const std::string s = WriteComponentStream(root);
  for (size_t n = 0; n < s.size(); ++n) {
    TTallix t;
    EXPECT_THROW(ReadComponentStream(t, s.substr(0, n)), EReadError) << n;
  }
  // Bytes after the root's end are never looked at.
  TTallix t;
  ReadComponentStream(t, s + "\x05garbage");
  RecomputeHashes(root.Child(0)->Child(0)->Child(0)->Values);
  EXPECT_EQ(Describe(t), Describe(root));
}

TEST(ComponentStream, DeepNestingIsRefused) {
  std::string s = "TPF0" + Short("TTallix") + Short("") + Bytes("00");
  // None of these containers is closed, so running out of bytes would raise EReadError too; it is
  // the depth measured below that shows the limit at work.
  for (int i = 0; i < 10000; ++i) s += Short("TContainer") + Short("") + Bytes("00");
  TTallix root;
  EXPECT_THROW(ReadComponentStream(root, s), EReadError);
  int depth = 0;
  for (const TContainer* c = &root; c->ChildCount() > 0; c = c->Child(0)) ++depth;
  // The root counts as a level, which leaves kMaxNesting - 1 containers below it, and these stay
  // in the tree after the refusal.
  EXPECT_EQ(depth, store::kMaxNesting - 1);
}

// The text parser writes strings from their UTF-16 units; the bytes are those of the UTF-8
// form's writer: the same type chosen (short or long ANSI, UTF-8, UTF-16) and the same payload.
TEST(ComponentStream, StringsFromUnitsAreWrittenAsFromTheirUtf8) {
  // A lone surrogate has no UTF-8 form of its own, so the cases with D800, DC00 and D83D check
  // that both writers put the same thing in its place. The 300 letters exceed the 255 that a
  // one-byte length can tell.
  const std::u16string cases[] = {u"",
                                  u"plain",
                                  std::u16string(300, u'x'),
                                  u"Дисковый накопитель",
                                  u"mostly ascii, one я",
                                  u"emoji \U0001F600 pair",
                                  std::u16string(u"lone \xD800 high"),
                                  std::u16string(u"lone low \xDC00"),
                                  std::u16string(u"\xD83D"),
                                  u"tab\tand\x01control"};
  for (const std::u16string& units : cases) {
    std::string expected, actual;
    store::ByteWriter e(expected), a(actual);
    store::WritePropertyString(e, Utf16ToUtf8(units));
    store::WritePropertyUnits(a, units);
    EXPECT_EQ(Hex(actual), Hex(expected)) << Utf16ToUtf8(units);
  }
}

// The form of a string of the tree by its UTF-8: ANSI while plain, UTF-8 while shorter than
// UTF-16, else UTF-16; a malformed byte is U+FFFD first. Lines never take UTF-16.
TEST(ComponentStream, StringFormsFollowTheTextsLengths) {
  // The sizes are compared after malformed bytes are replaced: "ab" with a stray C3 grows from 3
  // to 5 bytes, against 6 in UTF-16, and stays UTF-8, whereas C3 alone becomes 3 bytes against 2
  // and is written as FD FF. A tie, as with "я" (2 and 2) or the emoji (4 and 4), gives a property
  // UTF-16, while a line keeps UTF-8.
  struct Case {
    std::string utf8;
    std::string property, line;  // the bytes in hex
  } cases[] = {
      {"ab", "06 02 61 62", "06 02 61 62"},
      {"a\xD1\x8F", "14 03 00 00 00 61 D1 8F", "14 03 00 00 00 61 D1 8F"},  // "aя"
      {"\xD1\x8F", "12 01 00 00 00 4F 04", "14 02 00 00 00 D1 8F"},         // "я"
      {"\xE4\xB8\xAD", "12 01 00 00 00 2D 4E", "14 03 00 00 00 E4 B8 AD"},  // three bytes
      {"ab\xC3", "14 05 00 00 00 61 62 EF BF BD", "14 05 00 00 00 61 62 EF BF BD"},
      {"\xC3", "12 01 00 00 00 FD FF", "14 03 00 00 00 EF BF BD"},
      {"\xF0\x9F\x98\x80", "12 02 00 00 00 3D D8 00 DE", "14 04 00 00 00 F0 9F 98 80"},
  };
  for (const Case& c : cases) {
    std::string property, line;
    store::ByteWriter p(property), l(line);
    store::WritePropertyString(p, c.utf8);
    store::WriteLineString(l, c.utf8);
    EXPECT_EQ(Hex(property), c.property) << Hex(c.utf8);
    EXPECT_EQ(Hex(line), c.line) << Hex(c.utf8);
  }
}

}  // namespace
}  // namespace tallix
