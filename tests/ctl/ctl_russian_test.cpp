// tallixctl's messages under a Russian system: its own text and the system's reason, in one
// line, both Russian.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/catalogue.h"
#include "model/tallix.h"
#include "platform/system_message.h"
#include "run_ctl.h"
#include "scratch_dir.h"
#include "store/codec.h"
#include "store/store.h"
#include "tree_builder.h"

namespace tallix {
namespace {

using testing::Utf8;

// The text with the given names taken out (a path, a host, a code) holds no Latin letter.
bool RussianOnly(std::string text, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    for (size_t at; !name.empty() && (at = text.find(name)) != std::string::npos;)
      text.erase(at, name.size());
  for (char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return false;
  return true;
}

bool HasCyrillic(const std::string& text) {
  // UTF-8 lead bytes of U+0400 to U+04FF.
  for (char c : text)
    if (static_cast<unsigned char>(c) == 0xD0 || static_cast<unsigned char>(c) == 0xD1) return true;
  return false;
}

TEST(RussianSystem, SystemReasonsComeInRussian) {
  for (const uint32_t code : {uint32_t{ERROR_FILE_NOT_FOUND}, uint32_t{ERROR_ACCESS_DENIED}}) {
    const std::string text = platform::SystemMessage(code);
    EXPECT_TRUE(HasCyrillic(text) && RussianOnly(text, {})) << code << ": " << text;
  }
  // An HRESULT that wraps a Win32 code: the same text, with the code for scripts.
  const std::string denied = platform::HResultMessage(0x80070005u);
  EXPECT_TRUE(HasCyrillic(denied)) << denied;
  EXPECT_EQ(
      denied,
      platform::SystemMessage(ERROR_ACCESS_DENIED)
              .substr(0, platform::SystemMessage(ERROR_ACCESS_DENIED).find_last_not_of('.') + 1) +
          " (0x80070005)");
  // A WMI code: WMI's text where its table is there, else the bare code, never English of ours.
  const std::string wmi = platform::HResultMessage(0x80041010u);
  EXPECT_NE(wmi.find("0x80041010"), std::string::npos) << wmi;
  EXPECT_TRUE(RussianOnly(wmi, {"0x80041010", "WMI"})) << wmi;
}

class RussianCtl : public ::testing::Test {
 protected:
  testing::ScratchDir scratch_;
  std::string Path(const char* name) const { return Utf8(scratch_.Path() / name); }
};

TEST_F(RussianCtl, AFileThatCannotBeOpenedIsOneRussianLine) {
  const std::string missing = Path("нет такой базы.dat");
  const CtlResult r = RunCtl(Path(""), {"export", missing, Path("out.txt")});
  EXPECT_EQ(r.status, 1);
  const std::string prefix = "tallixctl: Не удается открыть файл \"" + missing + "\". ";
  ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
  const std::string reason = r.err.substr(prefix.size());
  EXPECT_TRUE(HasCyrillic(reason)) << r.err;  // the system's reason, in the system's language
  EXPECT_TRUE(RussianOnly(r.err, {"tallixctl", missing})) << r.err;
}

TEST_F(RussianCtl, AHostGivenUpIsNamedWithTheSystemsReasonInRussian) {
  const std::string store = Path("db.dat");
  {
    TTallix root;
    UseStoreCodec(root);
    THost* h = testing::AddHost(
        root, {.name = "tallix-no-such-host", .caption = "Нет такого", .enabled = true});
    LoadPropertyList(*h, "WMI.lst");
    for (TContainer* c : h->Children()) c->Enabled = c->Name == "Win32_BIOS";
    SaveToFile(root, store, true);
  }
  const CtlResult r = RunCtl(Path(""), {"survey", store});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string givenUp = "Не удалось опросить ";
  std::string line;
  for (size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    if (r.out.compare(start, givenUp.size(), givenUp) == 0) line = r.out.substr(start, end - start);
  ASSERT_EQ(line.rfind("Не удалось опросить Нет такого (tallix-no-such-host): ", 0), 0u) << r.out;
  EXPECT_NE(line.find("0x800706BA"), std::string::npos) << line;
  EXPECT_TRUE(RussianOnly(line, {"tallix-no-such-host", "0x800706BA", "RPC"})) << line;
}

}  // namespace
}  // namespace tallix
