// The network tab end to end: the real mpr.dll and the test network provider behind TNet, the
// window driven through its controls' own messages.
#include "app/net_sheet.h"

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "../net/loopback.h"
#include "../net/test_network.h"
#include "app/command_ids.h"
#include "gui_harness.h"
#include "platform/wide.h"
#include "screen_capture.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix::test {
namespace {

using namespace tallix::app;

// Expected in the third column of each row that comes from the walk.
constexpr char kProvider[] = "Tallix Test Network";

// A survey that runs until it is stopped.
class HeldSurvey : public SurveyEngine {
 public:
  void StartSurvey(TTallix&) override { active_ = true; }
  void StopSurvey(TTallix& root) override {
    if (!active_) return;
    // Cleared before the callback, so a handler that asks Active() sees the survey ended and one
    // that stops it again returns at the test above.
    active_ = false;
    if (root.OnGetInfoTerminate) root.OnGetInfoTerminate();
  }
  void SkipHost(TTallix&) override {}
  bool Active() const override { return active_; }

 private:
  bool active_ = false;
};

// Direct children only, from top to bottom; a null parent gives the hosts at the top of the tree.
std::vector<HTREEITEM> Kids(const TTreeCheckListView& tree, HTREEITEM parent) {
  std::vector<HTREEITEM> kids;
  for (HTREEITEM n = tree.FirstChild(parent); n; n = tree.NextSibling(n)) kids.push_back(n);
  return kids;
}

void AddHost(TTallix& root, const std::string& name) {
  auto* host = root.Add<THost>();
  host->Name = host->Caption = name;
  // An enabled host reads as "on" in HostNames, which tells hosts already in the store from those
  // the Add button makes, which are "off".
  host->Enabled = true;
}

class NetTab : public ::testing::Test {
 protected:
  // A window over a store with `hosts` and the catalogue, the network tab shown.
  void Open(const std::vector<std::string>& hosts = {},
            std::unique_ptr<SurveyEngine> engine = nullptr, bool catalogue = true) {
    // The store is written while the window does not exist yet, as a missing db.dat would bring up
    // the start question and use up an answer. Without the catalogue the folder still has its
    // store.
    app = std::make_unique<AppUnderTest>(
        [&](TempFolder& f, ScriptedDialogs&) {
          if (catalogue) f.AddCatalogue();
          TTallix root;
          UseStoreCodec(root);
          for (const std::string& h : hosts) AddHost(root, h);
          SaveToFile(root, f.File("db.dat"), true);
        },
        std::move(engine));
    app->Window().Show(SW_SHOWNORMAL);
    app->Window().PageControl().Select(tsNet);
    // The sheet belongs to the window, so this pointer is good only as long as app holds it.
    sheet = static_cast<NetSheet*>(&app->Window().SheetAt(tsNet));
  }

  ui::ListView& List() { return sheet->Resources(); }
  std::string Caption(int id) { return WindowText(app->Control(id)); }

  // Chooses the source in its box as a user does: the entry, then the box's notice.
  void ChooseSource(HostSource source) {
    HWND box = app->Control(kNetSource);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(source), 0);
    SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(kNetSource, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
    ASSERT_EQ(sheet->Source(), source);
  }

  // Presses "Обновить" and waits for the walk's end.
  void Refresh() {
    Click(app->Control(kNetEnum));
    // A failed ASSERT leaves only this helper; the test goes on with its next line.
    ASSERT_TRUE(PumpUntil([&] { return !sheet->Net()->Running(); }, 20000));
  }

  // One string a row, its columns joined by bars. An empty comment leaves two spaces between them,
  // as in "BETA |  | Tallix Test Network".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 0; r < List().Count(); ++r)
      rows.push_back(List().Text(r, 0) + " | " + List().Text(r, 1) + " | " + List().Text(r, 2));
    return rows;
  }

  // Name, caption, description and check mark of each host in the root's order:
  // "ALPHA/ALPHA/Бухгалтерия/off". An empty description leaves two slashes together.
  std::vector<std::string> HostNames() {
    std::vector<std::string> names;
    for (TContainer* c : app->Window().Root().Children())
      names.push_back(c->Name + "/" + c->Caption + "/" + c->Description() + "/" +
                      (c->Enabled ? "on" : "off"));
    return names;
  }

  // Runs even when an ASSERT cut the test short. The locals of the test body, such as its
  // TestNetwork, are already destroyed at this point.
  void TearDown() override { app.reset(); }

  std::unique_ptr<AppUnderTest> app;
  NetSheet* sheet = nullptr;
};

TestNetwork& Office(TestNetwork& net) {
  // The first argument is the depth: ALPHA and BETA lie under WORKGROUP, GAMMA under OFFICE. A
  // walk gives five rows, since the share is not listed, and a domain comes after its servers:
  // ALPHA, BETA, WORKGROUP, GAMMA, OFFICE. The spaces around ALPHA's comment are there to show
  // where they are kept and where they are trimmed.
  net.Add(0, "domain", "WORKGROUP", "Рабочая группа")
      .Add(1, "server", "\\\\ALPHA", "  Бухгалтерия  ")
      .Add(2, "share", "\\\\ALPHA\\C$")
      .Add(1, "server", "\\\\BETA", "")
      .Add(0, "domain", "OFFICE")
      .Add(1, "server", "\\\\GAMMA", "Склад");
  net.Write();
  return net;
}

TEST_F(NetTab, RefreshListsTheWalkAllSelectedWithColumnsSizedToContent) {
  TestNetwork net("tab-rows");
  Office(net);
  Open();
  EXPECT_EQ(Caption(kNetEnum), "Обновить");
  EXPECT_EQ(app->Window().Hints().HintOf(app->Control(kNetNew)),
            "Очистить список оборудования и добавить новые");
  EXPECT_EQ(app->Window().Hints().HintOf(app->Control(kNetAdd)), "Добавить к оборудованию");
  Click(app->Control(kNetEnum));
  // Checked with no message pumped in between: the button has to change its caption within the
  // press, because from then on a press means stop.
  EXPECT_EQ(Caption(kNetEnum), "Прервать");
  ASSERT_TRUE(PumpUntil([&] { return !sheet->Net()->Running(); }, 20000));
  EXPECT_EQ(Caption(kNetEnum), "Обновить");
  const std::string p = kProvider;
  // The leading backslashes of the server names are gone, while the spaces around ALPHA's comment
  // are kept in the list.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"ALPHA |   Бухгалтерия   | " + p, "BETA |  | " + p,
                                              "WORKGROUP | Рабочая группа | " + p,
                                              "GAMMA | Склад | " + p, "OFFICE |  | " + p}));
  EXPECT_EQ(List().SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(GetFocus(), List().Handle());
  // Wide enough for every text and header with the control's padding on both sides, and
  // no wider than the widest of them needs.
  HWND lv = List().Handle();
  const char* headers[] = {"Наименование", "Комментарии", "Провайдер"};
  for (int c = 0; c < 3; ++c) {
    const int width = ListView_GetColumnWidth(lv, c);
    // Starting from the header's width makes the check hold for a column whose texts are all
    // shorter or empty.
    int widest = ListView_GetStringWidth(lv, platform::Wide(headers[c]).c_str());
    for (int r = 0; r < List().Count(); ++r)
      widest =
          std::max(widest, ListView_GetStringWidth(lv, platform::Wide(List().Text(r, c)).c_str()));
    // With a widest text of 100 pixels the column must be 112 to 124 pixels wide.
    EXPECT_GE(width, widest + 12) << "column " << c;
    EXPECT_LE(width, widest + 24) << "column " << c;
  }
  // A second walk empties the list first.
  Refresh();
  // Ten rows here would mean that the first walk's rows had stayed.
  EXPECT_EQ(List().Count(), 5);
}

TEST_F(NetTab, AnEditedCaptionIsTheNewHostsName) {
  TestNetwork net("tab-edit");
  Office(net);
  Open({"old-host"});
  Refresh();
  HWND edit = List().EditLabel(1);
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"beta.example.org");
  // Enter ends the edit and commits its text, where Esc further down drops it.
  PressKey(edit, VK_RETURN, L'\r');
  Pump(50);
  EXPECT_EQ(List().Text(1, 0), "beta.example.org");
  // F2 opens the same edit on the focused row; Esc leaves the caption as it was.
  ListView_SetItemState(List().Handle(), 0, LVIS_FOCUSED, LVIS_FOCUSED);
  PressKey(List().Handle(), VK_F2);
  HWND f2 = ListView_GetEditControl(List().Handle());
  ASSERT_NE(f2, nullptr);
  SetWindowTextW(f2, L"dropped");
  PressKey(f2, VK_ESCAPE, 27);
  Pump(50);
  EXPECT_EQ(List().Text(0, 0), "ALPHA");
  // Only rows 0 and 1: ALPHA and the renamed BETA.
  for (int r = 0; r < List().Count(); ++r) List().Select(r, r < 2);
  Click(app->Control(kNetAdd));
  EXPECT_EQ(app->Window().PageControl().Selected(), tsTree);
  // The edited caption becomes both name and caption of the new host, and ALPHA's comment has lost
  // its outer spaces on the way from the list. The old host stays first and keeps its check mark.
  EXPECT_EQ(HostNames(),
            (std::vector<std::string>{"old-host/old-host//on", "ALPHA/ALPHA/Бухгалтерия/off",
                                      "beta.example.org/beta.example.org//off"}));
  // Each new host has the catalogue's classes, all unchecked like the host itself.
  TTreeCheckListView& tree = app->Window().TreeView();
  const std::vector<HTREEITEM> tops = Kids(tree, nullptr);
  ASSERT_EQ(tops.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    // State 1 is an unchecked box and 2 a checked one. The loop starts at 1 because node 0 is
    // old-host.
    EXPECT_EQ(tree.StateIndex(tops[i]), 1);
    const std::vector<HTREEITEM> classes = Kids(tree, tops[i]);
    EXPECT_FALSE(classes.empty());
    // The nodes must match the root's own children in number, so the tree view and the data behind
    // it agree.
    EXPECT_EQ(classes.size(), app->Window().Root().Child(static_cast<int>(i))->Children().size());
    for (HTREEITEM c : classes) EXPECT_EQ(tree.StateIndex(c), 1);
  }
  // The host added last ends up selected.
  EXPECT_EQ(tree.Selected(), tops[2]);
  EXPECT_TRUE(app->Dialogs().shown.empty());
}

TEST_F(NetTab, WithoutTheCatalogueTheFirstHostIsShownAndTheRestAreNotAdded) {
  TestNetwork net("tab-nocat");
  Office(net);
  Open({"keep"}, nullptr, false);
  Refresh();
  Click(app->Control(kNetAdd));
  // All five rows were selected, yet there is one message and one new host: the missing catalogue
  // ends the adding at the first host and is not reported again for the other four.
  EXPECT_EQ(app->Dialogs().Errors().size(), 1u);
  EXPECT_EQ(HostNames(),
            (std::vector<std::string>{"keep/keep//on", "ALPHA/ALPHA/Бухгалтерия/off"}));
  TTreeCheckListView& tree = app->Window().TreeView();
  const std::vector<HTREEITEM> tops = Kids(tree, nullptr);
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_EQ(tree.Text(tops[1]), "ALPHA");
  EXPECT_EQ(tree.Selected(), tops[1]);
  EXPECT_EQ(app->Window().PageControl().Selected(), tsTree);
}

// No walk was made, so the list is empty. The press still changes to the equipment tab, without a
// message about it.
TEST_F(NetTab, AddWithNothingSelectedAddsNothingAndShowsTheEquipment) {
  Open({"keep"});
  Click(app->Control(kNetAdd));
  EXPECT_EQ(app->Window().PageControl().Selected(), tsTree);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"keep/keep//on"}));
}

TEST_F(NetTab, CreateAsksBeforeItEmptiesATreeWithHosts) {
  TestNetwork net("tab-new");
  Office(net);
  Open({"one", "two"});
  Refresh();
  // The cancel has to be queued, because a box with no scripted answer gets IDOK and the tree
  // would be emptied.
  app->Dialogs().answers = {IDCANCEL};
  Click(app->Control(kNetNew));
  ASSERT_EQ(app->Dialogs().shown.size(), 1u);
  EXPECT_EQ(app->Dialogs().shown[0].caption, "Внимание!");
  EXPECT_EQ(app->Dialogs().shown[0].text,
            "Очистить список оборудования (хостов: 2) и добавить выбранные?");
  // The mask leaves just the field that names the default button, which has to be the second.
  EXPECT_EQ(app->Dialogs().shown[0].flags & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"one/one//on", "two/two//on"}));
  // After a refusal the user stays on the network tab with the selection at hand.
  EXPECT_EQ(app->Window().PageControl().Selected(), tsNet);

  app->Dialogs().answers = {IDOK};
  Click(app->Control(kNetNew));
  EXPECT_EQ(app->Window().PageControl().Selected(), tsTree);
  const std::vector<std::string> hosts = HostNames();
  // The two old hosts are gone and the five rows have taken their place in the order of the list,
  // which puts WORKGROUP third.
  ASSERT_EQ(hosts.size(), 5u);
  EXPECT_EQ(hosts[0], "ALPHA/ALPHA/Бухгалтерия/on");
  EXPECT_EQ(hosts[2], "WORKGROUP/WORKGROUP/Рабочая группа/on");
  // Made checked, every class with it.
  TTreeCheckListView& tree = app->Window().TreeView();
  for (HTREEITEM top : Kids(tree, nullptr)) {
    // Here the new hosts are checked, unlike those the Add button makes.
    EXPECT_EQ(tree.StateIndex(top), 2);
    for (HTREEITEM c : Kids(tree, top)) EXPECT_EQ(tree.StateIndex(c), 2);
  }
  // The same is checked in the data, as the check marks of the tree alone would not show that the
  // classes are enabled.
  for (TContainer* h : app->Window().Root().Children())
    for (TContainer* c : h->Children()) EXPECT_TRUE(c->Enabled) << h->Name << " " << c->Name;

  // An empty tree is made without a question; no row selected leaves it empty.
  app->Dialogs().shown.clear();
  app->Window().Root().Clear();
  // Clear empties the data only through the root; ShowTree then brings the view in line with it.
  app->Window().ShowTree(app->Window().Root());
  for (int r = 0; r < List().Count(); ++r) List().Select(r, false);
  Click(app->Control(kNetNew));
  // An unwanted question would be answered with IDOK and leave the same empty tree, so only the
  // record of boxes can reveal it.
  EXPECT_TRUE(app->Dialogs().shown.empty());
  EXPECT_TRUE(HostNames().empty());
}

TEST_F(NetTab, EscapeDoesNotPressCreate) {
  TestNetwork net("tab-esc");
  Office(net);
  Open({"one"});
  Refresh();
  // Esc is tried on the list and on the window itself, since either could pass it on to a button.
  // Had it pressed Create, the question would be recorded and answered with IDOK, and "one" would
  // be gone; the two checks below look for both.
  PressKey(List().Handle(), VK_ESCAPE, 27);
  PressKey(app->Window().Handle(), VK_ESCAPE, 27);
  Pump(50);
  EXPECT_TRUE(app->Dialogs().shown.empty());
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"one/one//on"}));
}

TEST_F(NetTab, AddAndCreateAreRefusedWhileASurveyRuns) {
  TestNetwork net("tab-survey");
  Office(net);
  // The held survey does not end by itself, so it is sure to be still active when the two buttons
  // are pressed.
  Open({"surveyed"}, std::make_unique<HeldSurvey>());
  Refresh();
  app->Window().PageControl().Select(tsTree);
  Click(app->Control(kEnumButton));
  ASSERT_TRUE(app->Window().Root().Active());
  app->Window().PageControl().Select(tsNet);
  // The walk has left all rows selected, so an empty selection cannot be what keeps the hosts
  // unchanged.
  for (int id : {kNetAdd, kNetNew}) {
    app->Dialogs().shown.clear();
    Click(app->Control(id));
    ASSERT_EQ(app->Dialogs().shown.size(), 1u) << id;
    EXPECT_NE(app->Dialogs().shown[0].text.find("Идет опрос"), std::string::npos);
    EXPECT_EQ(HostNames(), (std::vector<std::string>{"surveyed/surveyed//on"}));
  }
  // Nothing else would end the held survey, so it is stopped before the window is closed in
  // TearDown.
  app->Window().Root().StopSurvey();
}

TEST_F(NetTab, PressingRefreshDuringASlowWalkStopsIt) {
  TestNetwork net("tab-stop");
  // The delay stretches the walk so that the second press comes while most of the 30 servers are
  // still to be listed.
  net.Add(0, "domain", "SLOW", "", "delay=150");
  for (int i = 0; i < 30; ++i) net.Add(1, "server", "\\\\S" + std::to_string(i));
  net.Write();
  Open();
  Click(app->Control(kNetEnum));
  ASSERT_TRUE(PumpUntil([&] { return List().Count() >= 2; }, 10000));
  Click(app->Control(kNetEnum));
  // No message is pumped between the press and this line: the stop has to take effect within the
  // press.
  EXPECT_FALSE(sheet->Net()->Running());
  EXPECT_EQ(Caption(kNetEnum), "Обновить");
  const int rows = List().Count();
  EXPECT_LT(rows, 30);
  // Rows found before the stop stay and are selected, as after a complete walk.
  EXPECT_EQ(static_cast<int>(List().SelectedRows().size()), rows);
  // Time for rows that were already on their way; none of them may be added after the stop.
  Pump(500);
  EXPECT_EQ(List().Count(), rows);
}

TEST_F(NetTab, ClosingDuringAWalkEndsItFirst) {
  TestNetwork net("tab-close");
  net.Add(0, "domain", "SLOW", "", "delay=150");
  for (int i = 0; i < 30; ++i) net.Add(1, "server", "\\\\S" + std::to_string(i));
  net.Write();
  Open({"kept"});
  Click(app->Control(kNetEnum));
  ASSERT_TRUE(PumpUntil([&] { return List().Count() >= 1; }, 10000));
  // The path is taken while the window is open; the file itself is read back only after the close.
  const std::string store = app->Folder().File("db.dat");
  app->Close();
  EXPECT_TRUE(app->Window().Closed());
  // The sheet can still be asked, because AppUnderTest keeps the window object after the window
  // has closed.
  EXPECT_EQ(sheet->Net(), nullptr);  // the close's first step
  // The abandoned worker leaves the provider and closes what it opened; nothing reaches the
  // window, which is gone.
  ASSERT_TRUE(PumpUntil([&] { return net.ClosedCount() == net.OpenedCount(); }, 10000));
  Pump(300);
  TTallix root;
  UseStoreCodec(root);
  // Read back from the disk, the store must still hold just the one host: the rows of the
  // interrupted walk are not hosts.
  ASSERT_TRUE(LoadFromFile(root, store, true));
  ASSERT_EQ(root.Children().size(), 1u);
  EXPECT_EQ(root.Children()[0]->Name, "kept");
}

TEST_F(NetTab, MissingStoreOffersTheWalkAtStart) {
  TestNetwork net("tab-start");
  Office(net);
  // Built without Open, which would write a db.dat. The question comes up while the window is
  // being made, so its answer has to be queued in the preparation.
  app = std::make_unique<AppUnderTest>([](TempFolder& f, ScriptedDialogs& d) {
    f.AddCatalogue();
    d.answers = {IDOK};
  });
  ASSERT_EQ(app->Dialogs().shown.size(), 1u);
  EXPECT_EQ(app->Dialogs().shown[0].text,
            "Не найден файл базы Tallix: db.dat\n\rПросканировать сетевое окружение?");
  EXPECT_EQ(app->Window().PageControl().Selected(), tsNet);
  sheet = static_cast<NetSheet*>(&app->Window().SheetAt(tsNet));
  // No button is pressed here: the accepted question has already started the walk.
  ASSERT_TRUE(PumpUntil([&] { return !sheet->Net()->Running(); }, 20000));
  EXPECT_EQ(List().Count(), 5);
}

TEST_F(NetTab, ARangeIsSweptAndBadTextIsRefused) {
  // Port 0 lets the system choose a free port. The second listener then takes the same port on
  // another loopback address, because the sweep is set to look at that one port.
  net::test::Listener first("127.77.222.10", 0);
  const uint16_t port = first.Port();
  net::test::Listener second("127.77.222.20", port);
  Open();
  sheet->SweepSettings().port = port;
  // Without reverse lookup a found address serves as its own name, so the expected rows do not
  // depend on how the machine resolves names.
  sheet->SweepSettings().reverseNames = false;
  // The neighbourhood is the first source; the range field waits for its own.
  EXPECT_EQ(sheet->Source(), HostSource::Neighbourhood);
  EXPECT_FALSE(IsWindowEnabled(app->Control(kNetRange)));
  ChooseSource(HostSource::AddressRange);
  EXPECT_TRUE(IsWindowEnabled(app->Control(kNetRange)));
  // An empty field or bad text is refused with the reason, and nothing runs.
  const struct {
    const wchar_t* text;
    const char* message;
  } refused[] = {{L"", "Введите диапазон адресов"},
                 {L"  ", "Введите диапазон адресов"},
                 {L"127.77.222.300", "127.77.222.300"}};
  for (const auto& c : refused) {
    SetWindowTextW(app->Control(kNetRange), c.text);
    app->Dialogs().shown.clear();
    Click(app->Control(kNetEnum));
    EXPECT_FALSE(sheet->Net()->Running());
    EXPECT_EQ(Caption(kNetEnum), "Обновить");
    const std::vector<std::string> errors = app->Dialogs().Errors();
    ASSERT_EQ(errors.size(), 1u) << c.message;
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }

  // A /27 block has 32 addresses; without the network address .0 and the broadcast address .31
  // there remain 30 to check, .1 to .30. Both listeners lie among them, and the spaces around the
  // text do no harm.
  SetWindowTextW(app->Control(kNetRange), L" 127.77.222.0/27 ");
  Refresh();
  EXPECT_EQ(Caption(kNetProgress), "Проверено 30 из 30");
  // In the order of the range.
  const std::string tcp = "TCP " + std::to_string(port);
  auto row = [&](const std::string& a) { return a + " | " + a + " | " + tcp; };
  EXPECT_EQ(Rows(), (std::vector<std::string>{row("127.77.222.10"), row("127.77.222.20")}));
  EXPECT_EQ(List().SelectedRows().size(), 2u);

  // Nobody listens there: the sweep says that no address answered.
  SetWindowTextW(app->Control(kNetRange), L"127.77.223.1-127.77.223.2");
  Refresh();
  EXPECT_EQ(Caption(kNetProgress), "Проверено 2 из 2, ответивших нет");
  EXPECT_TRUE(Rows().empty());

  // Back on the neighbourhood, the text in the range field does not count.
  TestNetwork net("tab-source");
  Office(net);
  // The field still holds the last range. Five rows from the neighbourhood show that the chosen
  // source decides, not the text left there.
  ChooseSource(HostSource::Neighbourhood);
  EXPECT_FALSE(IsWindowEnabled(app->Control(kNetRange)));
  Refresh();
  EXPECT_EQ(List().Count(), 5);
  EXPECT_EQ(List().Text(0, 0), "ALPHA");
}

// The window brought to the front and painted afresh, then saved as the screen shows it.
void ShowAndSave(HWND hwnd, const std::string& name) {
  SetForegroundWindow(hwnd);
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  // RDW_UPDATENOW has painted what was invalid at that moment; the pumping lets later repaints
  // happen before the picture is taken.
  Pump(200);
  EXPECT_TRUE(SaveScreenshot(hwnd, name));
}

// Every header's text fits its column ("Комментарии" was cut), before any row and after rows
// narrower than the header: the header draws its text inside its margins and, as buttons, a
// raised edge on either side.
TEST_F(NetTab, HeadersAreNotCut) {
  Open();
  HWND list = List().Handle();
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(GetWindowLongW(header, GWL_STYLE) & HDS_BUTTONS);
  // The room a header needs besides its text. With a margin of 6 and an edge of 2 pixels it is 2 *
  // 6 + 2 * 2 = 16.
  const int frame = 2 * static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) +
                    2 * GetSystemMetrics(SM_CXEDGE);
  auto check = [&](const char* when) {
    HDC dc = GetDC(header);
    // A fresh device context has the system font selected. The header's own font must be set
    // before measuring, or the widths would belong to another typeface.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    ASSERT_EQ(count, 3);
    for (int c = 0; c < count; ++c) {
      wchar_t text[64] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT;
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
      SIZE size{};
      GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
      RECT r{};
      SendMessageW(header, HDM_GETITEMRECT, c, reinterpret_cast<LPARAM>(&r));
      EXPECT_GE(r.right - r.left, size.cx + frame) << when << ": " << platform::Narrow(text);
    }
    // The old font goes back before the context is released, as the header still owns the one
    // selected.
    SelectObject(dc, old);
    ReleaseDC(header, dc);
  };
  check("empty");
  List().Append({"A", "b", "c"});
  // One-letter texts are narrower than any of the headers, so sizing by the rows alone would cut
  // the headers.
  List().SizeColumnsToContent();
  check("with a short row");
}

TEST_F(NetTab, Screenshots) {
  TestNetwork net("tab-shot");
  net.Add(0, "domain", "WORKGROUP", "Рабочая группа")
      .Add(1, "server", "\\\\BUH-01", "Бухгалтерия, 2 этаж")
      .Add(1, "server", "\\\\SKLAD", "Склад")
      .Add(1, "server", "\\\\SRV-FILES", "Файловый сервер")
      .Add(0, "domain", "OFFICE", "Домен офиса")
      .Add(1, "server", "\\\\DC-01", "Контроллер домена")
      .Add(1, "server", "\\\\PC-DIRECTOR");
  net.Write();
  Open({"srv-01"});
  Refresh();
  // Saved before the source is changed, as the sweep below replaces these rows with its own.
  ShowAndSave(app->Window().Handle(), "net");

  net::test::Listener first("127.77.223.11", 0);
  const uint16_t port = first.Port();
  net::test::Listener second("127.77.223.12", port);
  net::test::Listener third("127.77.223.25", port);
  sheet->SweepSettings().port = port;
  sheet->SweepSettings().reverseNames = false;
  ChooseSource(HostSource::AddressRange);
  SetWindowTextW(app->Control(kNetRange), L"127.77.223.1-127.77.223.30");
  Refresh();
  // A picture of an empty or half-filled list would be saved without complaint; the count catches
  // that.
  EXPECT_EQ(List().Count(), 3);
  ShowAndSave(app->Window().Handle(), "net-range");
}

// Benchmark-style: 1,000 servers listed, and the longest any one message of the window took
// meanwhile (the window answers between batches).
TEST_F(NetTab, ThousandServersBenchmark) {
  TestNetwork net("tab-1000");
  net.Add(0, "domain", "WORKGROUP");
  for (int i = 0; i < 1000; ++i) {
    const std::string s = "\\\\HOST-" + std::to_string(i);
    net.Add(1, "server", s, "Компьютер " + std::to_string(i)).Add(2, "share", s + "\\C$");
  }
  net.Write();
  // A null value deletes the variable from this process's environment, before the window and its
  // walk start.
  SetEnvironmentVariableW(L"TALLIX_TEST_NETWORK_LOG", nullptr);
  Open();
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  Click(app->Control(kNetEnum));
  double longest = 0;
  while (sheet->Net()->Running() && Clock::now() - t0 < std::chrono::seconds(30)) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      continue;
    }
    // The clock starts once a message has been taken from the queue, so idle waiting does not
    // count as a long message.
    const auto m0 = Clock::now();
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    longest =
        std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - m0).count());
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  EXPECT_FALSE(sheet->Net()->Running());
  // The 1000 servers and the domain itself; the 1000 shares are walked past and not listed.
  EXPECT_EQ(List().Count(), 1001);
  // The times are printed and not compared with a limit, so a slow machine does not fail the test
  // unless the walk exceeds 30 seconds.
  std::printf(
      "[ figure   ] network tab, 1,000 servers listed in %.0f ms; longest message %.0f ms\n", ms,
      longest);
}

}  // namespace
}  // namespace tallix::test
