// Surveys from the survey tab against the local machine's WMI: progress texts, node marks,
// the end handling with the store file, stop, skip, and what is refused meanwhile.
#include <gtest/gtest.h>
#include <objbase.h>

#include <optional>

#include "app/command_ids.h"
#include "app/ui/win_text.h"
#include "backends/wmi_com.h"
#include "files/files.h"
#include "gui_harness.h"
#include "platform/com_apartment.h"
#include "screen_capture.h"
#include "store/codec.h"
#include "store/store.h"
#include "survey_win/survey_engine_win.h"
#include "tree_builder.h"

namespace tallix::test {
namespace {

using namespace tallix::app;

// Every text the progress label is given, in order; `onText` runs inside each change.
class LabelRecorder {
 public:
  explicit LabelRecorder(HWND label) : label_(label) {
    SetWindowSubclass(label_, Proc, 7, reinterpret_cast<DWORD_PTR>(this));
  }
  ~LabelRecorder() { RemoveWindowSubclass(label_, Proc, 7); }
  std::vector<std::string> texts;
  std::function<void(const std::string&)> onText;
  bool Has(const std::string& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                               DWORD_PTR data) {
    if (msg == WM_SETTEXT) {
      auto* self = reinterpret_cast<LabelRecorder*>(data);
      self->texts.push_back(platform::Narrow(reinterpret_cast<const wchar_t*>(lp)));
      if (self->onText) self->onText(self->texts.back());
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
  }
  HWND label_;
};

void AddLocalHost(TTallix& root, const std::string& caption) {
  THost* host = testing::AddHost(root, {.name = ".", .caption = caption, .enabled = true});
  TItem* bios =
      testing::AddClass(*host, {.name = "Win32_BIOS", .caption = "BIOS", .enabled = true});
  testing::AddValue(*bios, {.name = "Manufacturer", .caption = "Изготовитель"});
}

class SurveyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com.emplace();
    platform::InitComSecurity();
  }
  void TearDown() override {
    app.reset();
    com.reset();
  }
  std::optional<platform::ComApartment> com;
  // A window over a store holding `captions.size()` enabled local hosts.
  void Start(const std::vector<std::string>& captions) {
    app = std::make_unique<AppUnderTest>(
        [&](TempFolder& f, ScriptedDialogs&) {
          TTallix root;
          UseStoreCodec(root);
          for (const std::string& c : captions) AddLocalHost(root, c);
          root.Limit = 3;
          SaveToFile(root, f.File("db.dat"), true);
        },
        MakeSurveyEngine());
    recorder = std::make_unique<LabelRecorder>(app->Control(kProgressLabel));
  }
  MainWindow& W() { return app->Window(); }
  HWND Button() { return app->Control(kEnumButton); }
  bool Idle() { return !W().Root().Active(); }
  std::string Label() { return WindowText(app->Control(kProgressLabel)); }
  void RunSurvey() {
    Click(Button());
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 30000));
  }

  std::unique_ptr<AppUnderTest> app;
  std::unique_ptr<LabelRecorder> recorder;
};

TEST_F(SurveyTest, LocalSurveyFromTheButtonToTheStoreAndTheMarksOfASecondOne) {
  Start({"Этот компьютер"});
  const std::string store = app->Folder().File("db.dat");
  DeleteFileW(platform::Wide(store).c_str());
  bool markedWhileConnecting = false;
  recorder->onText = [&](const std::string& text) {
    if (text.rfind("Соединение к ", 0) == 0)
      markedWhileConnecting = W().TreeView().StateIndex(W().TreeView().FirstChild(nullptr)) == 9;
  };
  Click(Button());
  EXPECT_EQ(WindowText(Button()), "Прервать");
  EXPECT_TRUE(IsWindowEnabled(Button()));
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 30000));

  EXPECT_TRUE(recorder->Has("Подготовка к поиску..."));
  EXPECT_TRUE(recorder->Has("Соединение к Этот компьютер"));
  EXPECT_TRUE(recorder->Has("1 из 1: Этот компьютер -> BIOS -> Изготовитель"));
  EXPECT_TRUE(recorder->Has("Отключение от Этот компьютер"));
  EXPECT_TRUE(markedWhileConnecting);
  EXPECT_EQ(Label(), "Поиск завершен");
  EXPECT_EQ(WindowText(Button()), "Обновить");
  EXPECT_EQ(W().Root().Limit, -1);  // every instance, whatever the options tab said

  // Written at the end, with the value read.
  TTallix stored;
  UseStoreCodec(stored);
  ASSERT_TRUE(LoadFromFile(stored, store, true));
  TContainer* value = stored.Child(0)->Child(0)->Child(0);
  ASSERT_EQ(value->Values.Count(), 1);
  EXPECT_FALSE(value->Values[0].empty());

  // The view: host, class, the new line marked as added; no survey mark left.
  TTreeCheckListView& tree = W().TreeView();
  tree.Expand(tree.FirstChild(nullptr), true);
  std::vector<HTREEITEM> nodes = tree.Nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(tree.StateIndex(nodes[0]), 2);
  EXPECT_EQ(tree.Text(nodes[2]), "Изготовитель: " + std::string(value->Values[0]));
  EXPECT_EQ(tree.StateIndex(nodes[2]), 6);
  tree.Select(nodes[2]);

  // The same values again: nothing is marked; the rebuilt view is still expanded with the
  // same line selected.
  RunSurvey();
  nodes = tree.Nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(tree.StateIndex(nodes[2]), 0);
  EXPECT_EQ(tree.Selected(), nodes[2]);
  EXPECT_TRUE(app->Dialogs().shown.empty());
}

// The values are being written while a survey runs: a class first opened meanwhile shows a
// note instead of reading them, and its lines once the survey has ended.
TEST_F(SurveyTest, AClassFirstOpenedDuringASurveyShowsItsLinesAfterIt) {
  Start({"Этот компьютер"});
  TTreeCheckListView& tree = W().TreeView();
  std::string during;
  recorder->onText = [&](const std::string& text) {
    if (text.rfind("Соединение к ", 0) != 0 || !during.empty()) return;
    HTREEITEM host = tree.FirstChild(nullptr);
    tree.Expand(host);
    HTREEITEM item = tree.FirstChild(host);
    tree.Expand(item);
    during = tree.Text(tree.FirstChild(item));
  };
  RunSurvey();
  EXPECT_EQ(during, "Значения будут показаны после окончания опроса");
  HTREEITEM item = tree.FirstChild(tree.FirstChild(nullptr));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(tree.Expanded(item));
  ASSERT_NE(tree.FirstChild(item), nullptr);
  EXPECT_EQ(tree.Text(tree.FirstChild(item)).rfind("Изготовитель: ", 0), 0u)
      << tree.Text(tree.FirstChild(item));
  EXPECT_TRUE(app->Dialogs().shown.empty());
}

TEST_F(SurveyTest, StopEndsTheSurveyWritesTheStoreAndSaysInterrupted) {
  Start(std::vector<std::string>(20, "host"));
  DeleteFileW(platform::Wide(app->Folder().File("db.dat")).c_str());
  bool clicked = false;
  recorder->onText = [&](const std::string& text) {
    // Posted, so the click comes before any further update of the survey.
    if (text == "Соединение к host" && !clicked) {
      PostMessageW(Button(), BM_CLICK, 0, 0);
      clicked = true;
    }
  };
  Click(Button());
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 30000));
  Pump(100);
  EXPECT_EQ(Label(), "Поиск прерван");
  EXPECT_EQ(WindowText(Button()), "Обновить");
  EXPECT_FALSE(recorder->Has("Отключение от host"));
  EXPECT_TRUE(FileExists(app->Folder().File("db.dat")));
  EXPECT_EQ(W().Root().NextHost, 0);
}

TEST_F(SurveyTest, SkipGoesOnWithTheNextHostAndSkippingTheLastOneFinishes) {
  Start({"first", "second"});
  recorder->onText = [&](const std::string& text) {
    if (text.rfind("Соединение к ", 0) == 0)
      PostMessageW(app->Control(kProgressLabel), WM_RBUTTONUP, 0, 0);  // any mouse button skips
  };
  RunSurvey();
  EXPECT_TRUE(recorder->Has("Соединение к first"));
  EXPECT_TRUE(recorder->Has("Соединение к second"));
  EXPECT_FALSE(recorder->Has("Отключение от first"));
  EXPECT_FALSE(recorder->Has("Отключение от second"));
  EXPECT_EQ(Label(), "Поиск завершен");
  // A click on the label with no survey running does nothing.
  SendMessageW(app->Control(kProgressLabel), WM_LBUTTONUP, 0, 0);
  Pump(50);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(Label(), "Поиск завершен");
}

// Under Wine a query of CIM_DataFile walks the whole Linux tree: a class stuck for minutes.
void AddStuckHost(TTallix& root, const std::string& name, const std::string& caption) {
  THost* host = testing::AddHost(root, {.name = name, .caption = caption, .enabled = true});
  TItem* files =
      testing::AddClass(*host, {.name = "CIM_DataFile", .caption = "Файлы", .enabled = true});
  testing::AddValue(*files, {.name = "Name", .caption = "Имя", .values = {"old"}});
}

TEST_F(SurveyTest, AHostStuckInAClassIsSkippedByAClickOnTheLabel) {
  app = std::make_unique<AppUnderTest>(
      [&](TempFolder& f, ScriptedDialogs&) {
        TTallix root;
        UseStoreCodec(root);
        AddStuckHost(root, ".", "застрял");
        AddLocalHost(root, "второй");
        SaveToFile(root, f.File("db.dat"), true);
      },
      MakeSurveyEngine());
  recorder = std::make_unique<LabelRecorder>(app->Control(kProgressLabel));
  Click(Button());
  ASSERT_TRUE(PumpUntil([&] { return recorder->Has("Соединение к застрял"); }, 10000));
  Pump(500);  // inside the class's query now
  const DWORD start = GetTickCount();
  SendMessageW(app->Control(kProgressLabel), WM_LBUTTONUP, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 15000));
  // Far within the class's deadline of a minute: the stuck query is left behind.
  EXPECT_LT(GetTickCount() - start, 10000u);
  EXPECT_TRUE(recorder->Has("1 из 1: второй -> BIOS -> Изготовитель"));
  EXPECT_EQ(Label(), "Поиск завершен");
}

TEST_F(SurveyTest, SeveralHostsAtOnceShowALineEachAndAClickOnOneSkipsIt) {
  app = std::make_unique<AppUnderTest>(
      [&](TempFolder& f, ScriptedDialogs&) {
        TTallix root;
        UseStoreCodec(root);
        AddStuckHost(root, ".", "застрял");
        AddLocalHost(root, "второй");
        AddLocalHost(root, "третий");
        root.Child(1)->Name = "localhost";
        root.Child(2)->Name = "127.0.0.1";
        SaveToFile(root, f.File("db.dat"), true);
        WriteWholeFile(f.File("Tallix.ini"), "[Survey]\r\nParallel=3\r\n");
      },
      MakeSurveyEngine());
  recorder = std::make_unique<LabelRecorder>(app->Control(kProgressLabel));
  HWND lines = app->Control(kHostLines);
  EXPECT_FALSE(IsWindowVisible(lines));
  Click(Button());
  EXPECT_TRUE(IsWindowVisible(lines));
  auto lineOf = [&](const std::string& prefix) -> int {
    const int count = static_cast<int>(SendMessageW(lines, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[256] = {};
      SendMessageW(lines, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      if (platform::Narrow(text).rfind(prefix, 0) == 0) return i;
    }
    return -1;
  };
  // The three hosts are in flight at once; this machine answers one of them at a time, and
  // the stuck one holds that turn until it is given up.
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(lines, LB_GETCOUNT, 0, 0) == 3; }, 10000));
  Pump(500);
  const int stuck = lineOf("Соединение к застрял");
  ASSERT_GE(stuck, 0);
  const DWORD start = GetTickCount();
  SendMessageW(lines, LB_SETCURSEL, stuck, 0);
  SendMessageW(GetParent(lines), WM_COMMAND, MAKEWPARAM(kHostLines, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(lines));
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 15000));
  EXPECT_LT(GetTickCount() - start, 10000u);
  EXPECT_TRUE(recorder->Has("1 из 1: второй -> BIOS -> Изготовитель"));
  EXPECT_TRUE(recorder->Has("1 из 1: третий -> BIOS -> Изготовитель"));
  EXPECT_TRUE(recorder->Has("Отключение от застрял"));
  EXPECT_EQ(Label(), "Поиск завершен");
  EXPECT_FALSE(IsWindowVisible(lines));
}

TEST_F(SurveyTest, SurveyWithoutEnabledHostsFinishesAndWritesTheStore) {
  Start({});
  DeleteFileW(platform::Wide(app->Folder().File("db.dat")).c_str());
  RunSurvey();
  EXPECT_EQ(Label(), "Поиск завершен");
  EXPECT_EQ(WindowText(Button()), "Обновить");
  for (const std::string& text : recorder->texts) EXPECT_NE(text.rfind("Соединение", 0), 0u);
  EXPECT_TRUE(FileExists(app->Folder().File("db.dat")));
}

TEST_F(SurveyTest, CommandsThatTouchTheTreeAreRefusedWhileASurveyRuns) {
  Start({"a", "b"});
  TTreeCheckListView& tree = W().TreeView();
  HTREEITEM host = tree.FirstChild(nullptr);
  size_t refusals = 0;
  bool uiLocked = false;
  bool tried = false;
  recorder->onText = [&](const std::string& text) {
    if (text != "Соединение к a" || tried) return;
    tried = true;
    tree.Select(host);
    for (int id : {kTreeAdd, kTreeEdit, kTreeDelete, kTreeRename, kCheckAll, kUncheckAll,
                   kImportOpen, kExportOpen, kSaveTree, kImportFromHopvane})
      Command(W().Handle(), id);
    ClickStateIcon(tree, host);
    refusals = app->Dialogs().shown.size();
    uiLocked = (GetWindowLongW(app->Control(kUser), GWL_STYLE) & ES_READONLY) &&
               !IsWindowEnabled(app->Control(kLimitUpDown));
  };
  RunSurvey();
  EXPECT_EQ(refusals, 11u);  // ten commands and the click on the check box
  for (const ShownMessage& m : app->Dialogs().shown) EXPECT_EQ(m.caption, "Внимание!");
  EXPECT_TRUE(uiLocked);
  EXPECT_TRUE(app->Dialogs().fileDialogStarts.empty());
  EXPECT_EQ(W().Root().ChildCount(), 2);
  EXPECT_TRUE(W().Root().Child(0)->Enabled);
  EXPECT_FALSE(IsWindowVisible(app->Control(kAddEditPanel)));
  // Unlocked again at the end.
  EXPECT_FALSE(GetWindowLongW(app->Control(kUser), GWL_STYLE) & ES_READONLY);
}

TEST_F(SurveyTest, ClosingDuringASurveyStopsItBeforeTheStoreIsWritten) {
  Start(std::vector<std::string>(20, "host"));
  const std::string store = app->Folder().File("db.dat");
  DeleteFileW(platform::Wide(store).c_str());
  bool closing = false;
  recorder->onText = [&](const std::string& text) {
    if (text == "Соединение к host" && !closing) {
      PostMessageW(W().Handle(), WM_CLOSE, 0, 0);
      closing = true;
    }
  };
  Click(Button());
  ASSERT_TRUE(PumpUntil([&] { return W().Closed(); }, 30000));
  EXPECT_TRUE(Idle());
  // The stop's end handling is the close's own: the view is rebuilt and the store written once.
  EXPECT_EQ(std::count(recorder->texts.begin(), recorder->texts.end(), "Поиск завершен"), 1);
  TTallix stored;
  UseStoreCodec(stored);
  EXPECT_TRUE(LoadFromFile(stored, store, true));
  EXPECT_EQ(stored.ChildCount(), 20);
}

// The progress label during a survey with a text far wider than the window: one line, cut
// with an ellipsis, above the button. The picture is saved for a person to look at.
TEST_F(SurveyTest, LongProgressTextStaysOnOneLineAboveTheButton) {
  Start({"Компьютер главного бухгалтера на втором этаже у окна, инвентарный номер 000123"});
  HWND label = app->Control(kProgressLabel);
  bool captured = false;
  RECT labelRect{}, buttonRect{};
  int lineHeight = 0;
  SIZE extent{};
  bool saved = false;
  recorder->onText = [&](const std::string& text) {
    if (captured || text.rfind("1 из ", 0) != 0) return;
    captured = true;
    // Inside the survey's update, with its worker waiting: the text shown now, then looked at.
    SetWindowTextW(label, platform::Wide(text).c_str());
    RedrawWindow(W().Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    Pump(100);
    saved = SaveScreenshot(W().Handle(), "survey-progress");
    GetWindowRect(label, &labelRect);
    GetWindowRect(Button(), &buttonRect);
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const std::wstring shown = platform::Wide(WindowText(label));
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    lineHeight = metrics.tmHeight;
  };
  Click(Button());
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 30000));

  ASSERT_TRUE(captured);
  EXPECT_TRUE(saved);
  EXPECT_GT(extent.cx, labelRect.right - labelRect.left);  // too long for the label...
  const LONG style = GetWindowLongW(label, GWL_STYLE);
  EXPECT_TRUE(style & SS_ENDELLIPSIS);                         // ...so it ends with an ellipsis
  EXPECT_NE(style & SS_TYPEMASK, static_cast<LONG>(SS_LEFT));  // and does not wrap
  EXPECT_GE(labelRect.bottom - labelRect.top, lineHeight);
  EXPECT_LT(labelRect.bottom - labelRect.top, 2 * lineHeight);
  EXPECT_LE(labelRect.bottom, buttonRect.top);
}

}  // namespace
}  // namespace tallix::test
