// Scheme files in the encodings the profile reader knows, under the Russian ANSI code page
// (this executable runs with LC_ALL=ru_RU.UTF-8, which gives code page 1251 under Wine).
#include <windows.h>
#include <gtest/gtest.h>

#include "files/files.h"
#include "ini/private_profile.h"
#include "ini/scheme_import.h"
#include "scratch_dir.h"

namespace tallix {
namespace {

TEST(SchemeCodePage, BomAndAnsiFilesGiveTheSameHosts) {
  ASSERT_EQ(GetACP(), 1251u);
  const testing::ScratchDir scratch;
  const std::string folder = scratch.Folder();
  const std::string catalogue = folder + "/WMI.lst";
  WriteWholeFile(catalogue, "[Win32_BIOS]\r\nVersion=\r\n");

  const std::string utf8 =
      "[main]\r\ncount=1\r\n[TAdminUnit0]\r\nHost=Бух\r\nCaption=Бухгалтерия\r\nUnitType="
      "tClient\r\n";
  std::string utf16;  // UTF-16LE with its BOM
  utf16 += "\xFF\xFE";
  const std::u16string wide =
      u"[main]\r\ncount=1\r\n[TAdminUnit0]\r\nHost=Бух\r\n"
      u"Caption=Бухгалтерия\r\nUnitType=tClient\r\n";
  for (char16_t c : wide) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const std::pair<const char*, std::string> files[] = {
      {"code page 1251",
       "[main]\r\ncount=1\r\n[TAdminUnit0]\r\nHost=\xC1\xF3\xF5\r\n"
       "Caption=\xC1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0\xE8\xFF\r\nUnitType=tClient\r\n"},
      {"UTF-8 with a BOM", "\xEF\xBB\xBF" + utf8},
      // Notepad's default: recognised because it is valid UTF-8.
      {"UTF-8 without a BOM", utf8},
      {"UTF-16LE with a BOM", utf16},
  };
  PrivateProfile profile;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string file = folder + "/scheme.ini";
    WriteWholeFile(file, bytes);
    TTallix root;
    ImportScheme(root, profile, file, catalogue);
    ASSERT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(root.Child(0)->Name, "Бух");
    EXPECT_EQ(root.Child(0)->Caption, "Бухгалтерия");
  }
}

}  // namespace
}  // namespace tallix
