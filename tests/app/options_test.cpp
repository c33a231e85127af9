// The options tab: account fields, the limit field with its key filter and up-down.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/ui/win_text.h"
#include "files/files.h"
#include "gui_harness.h"
#include "platform/wide.h"

namespace tallix::test {
namespace {

using namespace tallix::app;

class OptionsTest : public ::testing::Test {
 protected:
  OptionsTest() : app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; }) {
    app.Window().PageControl().Select(tsOptions);
  }
  HWND Limit() { return app.Control(kLimit); }
  void CaretToEnd(HWND edit) {
    const int n = GetWindowTextLengthW(edit);
    SendMessageW(edit, EM_SETSEL, n, n);
  }
  AppUnderTest app;
};

TEST_F(OptionsTest, FixedTextsOfTheTab) {
  const std::vector<std::string> expected = {
      "Данные настройки ",     "необходимы для опроса сети ", "в целях получения WMI ",
      "информации. ",          "Предпочтительно указать ",    "пароль и \"логин\" ",
      "администратора домена."};
  std::vector<std::string> lines;
  HWND info = app.Control(kInfo);
  for (int i = 0; i < SendMessageW(info, EM_GETLINECOUNT, 0, 0); ++i) {
    wchar_t buffer[128];
    buffer[0] = 127;
    const LRESULT n = SendMessageW(info, EM_GETLINE, i, reinterpret_cast<LPARAM>(buffer));
    lines.push_back(platform::Narrow(std::wstring_view(buffer, static_cast<size_t>(n))));
  }
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(GetWindowLongW(info, GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(WindowText(app.Control(kLimitCaption)),
            "Ограничение на количество полученных свойств:");
  HWND options = app.Control(kSheetOptions);
  EXPECT_EQ(WindowText(GetDlgItem(options, kUser + ui::LabeledEdit::kLabelIdOffset)),
            "Пользователь (логин)");
  EXPECT_EQ(WindowText(GetDlgItem(options, kPassword + ui::LabeledEdit::kLabelIdOffset)), "Пароль");
  EXPECT_EQ(WindowText(Limit()), "0");
  int low = -1, high = -1;
  SendMessageW(app.Control(kLimitUpDown), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
               reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 10000);
}

TEST_F(OptionsTest, AccountIsCopiedOnKeyReleaseAndThePasswordShowsStars) {
  HWND user = app.Control(kUser);
  HWND password = app.Control(kPassword);
  EXPECT_TRUE(GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), L'*');
  TypeChars(user, L"admin");
  TypeChars(password, L"Секрет1");
  EXPECT_EQ(app.Window().Root().User, "admin");
  EXPECT_EQ(app.Window().Root().Password, "Секрет1");
  // Text that arrives without a key release is copied at the next release in either field.
  SetWindowTextW(user, L"other");
  EXPECT_EQ(app.Window().Root().User, "admin");
  PressKey(password, VK_SHIFT);
  EXPECT_EQ(app.Window().Root().User, "other");
}

TEST_F(OptionsTest, LimitFieldTakesDigitsOnlyAndBackspaceNeverEmptiesIt) {
  CaretToEnd(Limit());
  TypeChars(Limit(), L"x-");
  EXPECT_EQ(WindowText(Limit()), "0");
  TypeChars(Limit(), L"5");
  EXPECT_EQ(WindowText(Limit()), "05");
  EXPECT_EQ(app.Window().Root().Limit, 5);
  PressKey(Limit(), VK_BACK, 8);
  EXPECT_EQ(WindowText(Limit()), "0");
  EXPECT_EQ(app.Window().Root().Limit, 0);
  PressKey(Limit(), VK_BACK, 8);
  EXPECT_EQ(WindowText(Limit()), "0");
}

TEST_F(OptionsTest, NumbersAboveTheRangeAndAnEmptyFieldMapToTheRange) {
  CaretToEnd(Limit());
  TypeChars(Limit(), L"20000");  // 020000
  EXPECT_EQ(WindowText(Limit()), "10000");
  EXPECT_EQ(app.Window().Root().Limit, 10000);
  SetWindowTextW(Limit(), L"");
  EXPECT_EQ(app.Window().Root().Limit, 0);
  // The arrows step from the number in the field.
  SetWindowTextW(Limit(), L"7");
  SendMessageW(app.Control(kLimitUpDown), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(app.Control(kLimitUpDown), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(WindowText(Limit()), "8");
  EXPECT_EQ(app.Window().Root().Limit, 8);
}

TEST_F(OptionsTest, RefillShowsTheSettingsWithoutChangingThem) {
  struct Case {
    int32_t limit;
    const char* shown;
  };
  for (const Case& c : {Case{-1, "0"}, Case{250, "250"}, Case{20000, "10000"}}) {
    TTallix& root = app.Window().Root();
    root.User = "u";
    root.Password = "p";
    root.Limit = c.limit;
    app.Window().ShowTree(root);
    EXPECT_EQ(WindowText(Limit()), c.shown);
    EXPECT_EQ(root.Limit, c.limit);
    EXPECT_EQ(WindowText(app.Control(kUser)), "u");
  }
}

// The survey's settings of Tallix.ini beside db.dat: read at start, written as they change.
TEST(OptionsSettings, AreReadFromTallixIniAndWrittenBackAsTheyChange) {
  AppUnderTest app([](TempFolder& f, ScriptedDialogs& d) {
    d.answers = {IDCANCEL};
    // A value out of range or no number reads as the default.
    WriteWholeFile(f.File("Tallix.ini"),
                   "[Survey]\r\nClassTimeout=5\r\nHostTimeout=99999\r\nParallel=x\r\n");
  });
  app.Window().PageControl().Select(tsOptions);
  EXPECT_EQ(WindowText(app.Control(kClassTimeout)), "5");
  EXPECT_EQ(WindowText(app.Control(kHostTimeout)), "300");
  EXPECT_EQ(WindowText(app.Control(kParallel)), "1");
  EXPECT_EQ(WindowText(app.Control(kParallelCaption)), "Одновременно опрашивать:");

  HWND parallel = app.Control(kParallel);
  const int n = GetWindowTextLengthW(parallel);
  SendMessageW(parallel, EM_SETSEL, n, n);
  TypeChars(parallel, L"x6");  // only digits pass: "16"
  EXPECT_EQ(WindowText(parallel), "16");
  SetWindowTextW(app.Control(kHostTimeout), L"0");  // out of range: kept as it was

  const std::wstring ini = platform::Wide(app.Folder().File("Tallix.ini"));
  EXPECT_EQ(GetPrivateProfileIntW(L"Survey", L"Parallel", 0, ini.c_str()), 16u);
  EXPECT_EQ(GetPrivateProfileIntW(L"Survey", L"ClassTimeout", 0, ini.c_str()), 5u);
  EXPECT_EQ(GetPrivateProfileIntW(L"Survey", L"HostTimeout", 0, ini.c_str()), 300u);
}

}  // namespace
}  // namespace tallix::test
