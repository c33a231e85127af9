// The frame of the main window: tabs, menus, hints, size, the start-up question, the store
// file at start and close.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/long_work.h"
#include "app/ui/layout.h"
#include "app/ui/menu.h"
#include "base/error.h"
#include "files/files.h"
#include "gui_harness.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix::test {
namespace {

using namespace tallix::app;

constexpr char kQuestion[] =
    "Не найден файл базы Tallix: db.dat\n\rПросканировать сетевое окружение?";

std::vector<std::string> Captions(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) out.push_back(ui::ItemCaption(menu, i));
  return out;
}

// A store file holding one host, written as the program writes it.
void WriteStoreWithHost(const std::string& path, const std::string& hostName) {
  TTallix root;
  UseStoreCodec(root);
  auto* host = root.Add<THost>();
  host->Name = hostName;
  host->Caption = hostName;
  SaveToFile(root, path, true);
}

TEST(Frame, TabsMenusAndHintsAsDesigned) {
  AppUnderTest app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; });
  MainWindow& w = app.Window();

  wchar_t className[64];
  GetClassNameW(w.Handle(), className, 64);
  EXPECT_STREQ(className, L"TfrmTallix");

  ui::TabControl& tabs = w.PageControl();
  ASSERT_EQ(tabs.Count(), 4);
  EXPECT_EQ(tabs.Caption(0), " Оборудование ");
  EXPECT_EQ(tabs.Caption(1), "Сетевое окружение");
  EXPECT_EQ(tabs.Caption(2), " Отчет ");
  EXPECT_EQ(tabs.Caption(3), "Опции");
  EXPECT_EQ(tabs.Selected(), 0);
  EXPECT_TRUE(GetWindowLongW(tabs.Handle(), GWL_STYLE) & TCS_BUTTONS);
  EXPECT_TRUE(IsWindowVisible(app.Control(kSheetTree)));
  EXPECT_FALSE(IsWindowVisible(app.Control(kSheetOptions)));

  HMENU menu = w.MainMenu();
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"Файл", "О программе"}));
  EXPECT_EQ(Captions(GetSubMenu(menu, 0)),
            (std::vector<std::string>{"Сохранить дерево", "-", "Импорт из открытого формата",
                                      "Экспорт в открытый формат", "-", "Импорт схемы из Hopvane",
                                      "-", "Выход"}));
  EXPECT_EQ(Captions(w.TreeMenu()),
            (std::vector<std::string>{"Добавить", "Изменить", "Переименовать", "-", "Удалить", "-",
                                      "Отметить все", "Снять отметки со всех"}));
  // One handler tells add, edit and delete apart by these tags.
  EXPECT_EQ(ui::ItemData(w.TreeMenu(), kTreeAdd), 1u);
  EXPECT_EQ(ui::ItemData(w.TreeMenu(), kTreeEdit), 2u);
  EXPECT_EQ(ui::ItemData(w.TreeMenu(), kTreeDelete), 3u);

  EXPECT_EQ(WindowText(app.Control(kProgressLabel)), "-");
  EXPECT_EQ(WindowText(app.Control(kEnumButton)), "Обновить");
  EXPECT_EQ(w.Hints().HintOf(app.Control(kProgressLabel)),
            "Нажмите чтобы прервать поиск информации о текущем хосте");
  EXPECT_EQ(w.Hints().HintOf(app.Control(kLimitCaption)),
            "Например: количество записей в системном логе удаленного хоста");
  EXPECT_EQ(w.Hints().HintOf(app.Control(kLimit)), "0 - без ограничения");

  // Outer size 327 x 349 at 96 DPI, centred in the work area.
  const UINT dpi = GetDpiForWindow(w.Handle());
  RECT rc{};
  GetWindowRect(w.Handle(), &rc);
  EXPECT_EQ(rc.right - rc.left, ui::Scale(327, dpi));
  EXPECT_EQ(rc.bottom - rc.top, ui::Scale(349, dpi));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR((rc.left + rc.right) / 2, (work.left + work.right) / 2, 2);
  EXPECT_NEAR((rc.top + rc.bottom) / 2, (work.top + work.bottom) / 2, 2);
}

// Made smaller than its design size, the tabs would wrap and the progress label be cut: the
// window keeps that size as its least.
TEST(Frame, TheWindowKeepsItsDesignSizeAsItsLeast) {
  AppUnderTest app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; });
  MainWindow& w = app.Window();
  const UINT dpi = GetDpiForWindow(w.Handle());
  SetWindowPos(w.Handle(), nullptr, 0, 0, 250, 250, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  RECT rc{};
  GetWindowRect(w.Handle(), &rc);
  EXPECT_EQ(rc.right - rc.left, ui::Scale(327, dpi));
  EXPECT_EQ(rc.bottom - rc.top, ui::Scale(349, dpi));
  EXPECT_EQ(SendMessageW(app.Control(kPageControl), TCM_GETROWCOUNT, 0, 0), 1);
  // Larger stays possible.
  SetWindowPos(w.Handle(), nullptr, 0, 0, 500, 450, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(w.Handle(), &rc);
  EXPECT_EQ(rc.right - rc.left, 500);
}

// Long file work runs beside the window: input that comes meanwhile is dropped (no other
// command starts on a tree that is being replaced), other messages wait, and the work's
// failure comes back to the caller.
TEST(Frame, LongWorkDropsInputKeepsOtherMessagesAndPassesItsFailureOn) {
  AppUnderTest app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; });
  HWND tree = app.Control(kTreeView);
  HWND window = app.Window().Handle();
  Pump();
  RunKeepingPaint([&] {
    PostMessageW(tree, WM_KEYDOWN, VK_DELETE, 1);
    PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(window, WM_APP + 7, 0, 0);
    Sleep(300);
    EXPECT_TRUE(KeepingPaint());
  });
  EXPECT_FALSE(KeepingPaint());
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, tree, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  EXPECT_FALSE(PeekMessageW(&msg, tree, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessageW(&msg, window, WM_APP + 7, WM_APP + 7, PM_REMOVE));
  EXPECT_THROW(RunKeepingPaint([] { throw Exception("Файл занят"); }), Exception);
}

TEST(Frame, TabClickShowsItsSheet) {
  AppUnderTest app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; });
  HWND tabs = app.Control(kPageControl);
  RECT tab{};
  SendMessageW(tabs, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&tab));
  const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(tabs, WM_LBUTTONUP, 0, at);
  Pump();
  EXPECT_EQ(app.Window().PageControl().Selected(), 3);
  EXPECT_TRUE(IsWindowVisible(app.Control(kSheetOptions)));
  EXPECT_FALSE(IsWindowVisible(app.Control(kSheetTree)));
}

TEST(Frame, MissingStoreQuestionComesBeforeTheWindow) {
  struct Case {
    int answer;
    int tab;
  };
  for (const Case& c : {Case{IDCANCEL, tsTree}, Case{IDOK, tsNet}}) {
    SCOPED_TRACE(c.answer);
    bool windowVisible = true;
    AppUnderTest app([&](TempFolder&, ScriptedDialogs& d) {
      d.answers = {c.answer};
      d.whileShown = [&](const ShownMessage&) {
        windowVisible = IsWindowVisible(FindWindowW(kWindowClass, nullptr)) != FALSE;
      };
    });
    ASSERT_EQ(app.Dialogs().shown.size(), 1u);
    const ShownMessage& m = app.Dialogs().shown[0];
    EXPECT_EQ(m.text, kQuestion);
    EXPECT_EQ(m.caption, "Внимание!");
    EXPECT_EQ(m.flags & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_FALSE(windowVisible);
    EXPECT_EQ(app.Window().PageControl().Selected(), c.tab);
    EXPECT_EQ(app.Window().TreeView().Count(), 0u);
  }
}

TEST(Frame, ExitCloseButtonAndSessionEndWriteTheStoreWhichTheNextStartReads) {
  // The end of the Windows session sends no close: the process ends after WM_ENDSESSION.
  const struct {
    const char* what;
    void (*close)(HWND);
  } kWays[] = {
      {"menu", [](HWND w) { Command(w, kExit); }},
      {"close button", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"session end", [](HWND w) { SendMessageW(w, WM_ENDSESSION, TRUE, 0); }},
  };
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.what);
    TempFolder folder;
    {
      AppUnderTest app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; }, {},
                       &folder);
      auto* host = app.Window().Root().Add<THost>();
      host->Name = host->Caption = "pc1";
      way.close(app.Window().Handle());
      Pump();
      EXPECT_TRUE(app.Window().Closed());
    }
    ASSERT_TRUE(FileExists(folder.File("db.dat")));
    AppUnderTest again({}, {}, &folder);
    EXPECT_TRUE(again.Dialogs().shown.empty());  // no question: the file is there
    ASSERT_EQ(again.Window().Root().ChildCount(), 1);
    EXPECT_EQ(again.Window().Root().Child(0)->Name, "pc1");
    EXPECT_EQ(again.Window().TreeView().Count(), 1u);
  }
}

TEST(Frame, UnreadableStoreIsCopiedAsideBeforeTheCloseOverwritesIt) {
  TempFolder folder;
  const std::string garbage = "this is no store file at all, just forty bytes or more of text";
  WriteWholeFile(folder.File("db.dat"), garbage);
  WriteWholeFile(folder.File("db.dat.bad"), "an older copy");
  {
    AppUnderTest app({}, {}, &folder);
    const auto errors = app.Dialogs().Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(folder.File("db.dat.bad2")), std::string::npos) << errors[0];
    EXPECT_EQ(app.Dialogs().shown[0].caption, "Tallix");
    EXPECT_EQ(app.Dialogs().shown.size(), 1u);  // no missing-file question
    std::string copy;
    ASSERT_TRUE(ReadWholeFile(folder.File("db.dat.bad2"), copy));
    EXPECT_EQ(copy, garbage);
  }
  std::string older;
  ASSERT_TRUE(ReadWholeFile(folder.File("db.dat.bad"), older));
  EXPECT_EQ(older, "an older copy");
  // The close wrote a readable store in its place.
  TTallix root;
  UseStoreCodec(root);
  EXPECT_TRUE(LoadFromFile(root, folder.File("db.dat"), true));
}

TEST(Frame, StoredTreeIsShownAtStart) {
  AppUnderTest app(
      [](TempFolder& f, ScriptedDialogs&) { WriteStoreWithHost(f.File("db.dat"), "srv"); });
  EXPECT_TRUE(app.Dialogs().shown.empty());
  TTreeCheckListView& tree = app.Window().TreeView();
  ASSERT_EQ(tree.Count(), 1u);
  EXPECT_EQ(tree.Text(tree.FirstChild(nullptr)), "srv");
}

}  // namespace
}  // namespace tallix::test
