// The About box reads the version strings of its own executable under the key of the running
// system's language and code page. Run twice: under a Russian locale (values shown) and under
// another one (every value empty); the build says which (TALLIX_EXPECT_LOCALE).
#include "app/about.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/command_ids.h"
#include "gui_harness.h"
#include "tallix_version.h"

#ifndef TALLIX_EXPECT_LOCALE
#define TALLIX_EXPECT_LOCALE ""  // the build names the locale of a run that has one
#endif

namespace tallix::test {
namespace {

bool RussianRun() {
  const char* expect = TALLIX_EXPECT_LOCALE;
  return expect && std::string(expect) == "ru";
}

TEST(About, TranslationKeyOfTheRunningSystem) {
  if (RussianRun()) {
    EXPECT_EQ(app::GetTranslation(), "041904E3");
  } else {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(app::GetTranslation(), "040904E4");
  }
}

TEST(About, BoxShowsTheVersionFieldsSeparatedByCarriageReturns) {
  AppUnderTest app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; });
  app.Dialogs().shown.clear();
  Command(app.Window().Handle(), app::kAbout);
  ASSERT_EQ(app.Dialogs().shown.size(), 1u);
  const ShownMessage& box = app.Dialogs().shown[0];
  EXPECT_EQ(box.caption, "О программе");
  EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK));  // no icon
  if (RussianRun()) {
    EXPECT_EQ(box.text, std::string("Tallix v") + TALLIX_VERSION_TEXT +
                            "\rИнвентаризация компьютеров локальной сети"
                            "\rОпрос оборудования по WMI"
                            "\rhttps://tallix.example/"
                            "\r© 2026 Tallix team");
  } else {
    EXPECT_EQ(box.text, " v\r\r\r\r");
  }
}

TEST(About, MissingKeyGivesAnEmptyValue) { EXPECT_EQ(app::GetVersionValue("NoSuchKey"), ""); }

}  // namespace
}  // namespace tallix::test
