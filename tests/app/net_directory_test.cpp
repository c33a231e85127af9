// The network tab's third source, the directory: its fields, Tallix.ini, the account of the
// Options tab, progress, stop, failures and a domain of 10,000 computers. The session is a
// scripted one (the real one against Samba is in tests/net/directory); what is tested here is
// the window.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/command_ids.h"
#include "app/directory_settings.h"
#include "app/net_sheet.h"
#include "files/files.h"
#include "gui_harness.h"
#include "platform/wide.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix::test {
namespace {

using namespace tallix::app;
using namespace tallix::net::ldap_result;
using Clock = std::chrono::steady_clock;

// What the window's listing asked, and how the scripted directory answers.
struct Directory {
  // The session reads these three without the lock, so tests set them before they press the button
  // that starts a listing.
  int computers = 3;
  int pageError = 0;  // answered instead of the second page
  std::chrono::milliseconds pageTakes{0};

  // Guards calls, filter and base, which the session writes. Tests read them without it, but only
  // once Running() is false.
  std::mutex lock;
  std::vector<std::string> calls;
  std::string filter, base;

  void Note(const std::string& call) {
    std::lock_guard guard(lock);
    calls.push_back(call);
  }
};

class ScriptedSession : public net::DirectorySession {
 public:
  // The paging position belongs to the session and the log to the shared Directory, so a new
  // session starts again at the first computer while calls keeps growing.
  explicit ScriptedSession(Directory& d) : d_(d) {}
  // Used when the server field is empty: the failures test leaves it so and expects the error to
  // name dc0.corp.test:389.
  std::string DomainController(std::string&) override { return "dc0.corp.test"; }
  int Open(const std::string& host, uint16_t port, bool tls) override {
    d_.Note("open " + host + ":" + std::to_string(port) + (tls ? " tls" : ""));
    return kSuccess;
  }
  // Wine's answers: signing and sealing "not supported".
  int SetOption(net::SessionOption o) override {
    // These two refusals must not end the listing: the tests on port 389 still expect their rows.
    return o == net::SessionOption::kSign || o == net::SessionOption::kEncrypt ? kNotSupported
                                                                               : kSuccess;
  }
  int Connect(int) override { return kSuccess; }
  int BindNegotiate(const net::DirectoryAccount* a) override {
    // The bars keep the parts apart, so the log shows how the account was split: CORP\admin has to
    // arrive as CORP|admin.
    d_.Note(a ? "negotiate " + a->domain + "|" + a->user + "|" + a->password : "negotiate self");
    return kSuccess;
  }
  int BindSimple(const std::string& u, const std::string&) override {
    d_.Note("simple " + u);
    return kSuccess;
  }
  int ReadRootAttribute(const std::string&, int, std::vector<std::string>& v) override {
    // The same answer for any attribute asked. It becomes the search base when the base field is
    // empty.
    v = {"DC=corp,DC=test"};
    return kSuccess;
  }
  int StartPagedSearch(const std::string& base, const std::string& filter,
                       const std::vector<std::string>&, unsigned pageSize, int) override {
    // Note must not be called while this guard lives: it locks the same std::mutex, which is not
    // recursive.
    std::lock_guard guard(d_.lock);
    d_.base = base;
    d_.filter = filter;
    pageSize_ = static_cast<int>(pageSize);
    return kSuccess;
  }
  int NextPage(int, std::vector<net::DirectoryEntry>& entries) override {
    // Slept before each page, the closing empty one included, so a listing takes at least its
    // number of calls times pageTakes.
    std::this_thread::sleep_for(d_.pageTakes);
    // The end is tested before the error, so pageError shows only when the computers do not fit
    // one page. With 1500 computers and pages of 500, the first call gives 500 entries and the
    // second the error; with 3 computers the second call ends the listing normally.
    if (next_ >= d_.computers) return kNoResultsReturned;
    if (next_ > 0 && d_.pageError) return d_.pageError;
    // Named backwards, so that the window's order is its own sorting.
    for (int i = 0; i < pageSize_ && next_ < d_.computers; ++i, ++next_) {
      // With 3 computers the names come as pc00003, pc00002, pc00001. The five padded digits make
      // text order equal number order, and the same number in the description shows whether a
      // comment stayed with its name through the sorting.
      const int n = d_.computers - next_;
      char name[32];
      std::snprintf(name, sizeof name, "pc%05d.corp.test", n);
      entries.push_back(
          {"CN=x", {{"dNSHostName", {name}}, {"description", {"Место " + std::to_string(n)}}}});
    }
    return kSuccess;
  }
  // The failures test expects Russian words for the size limit, so that message cannot come from
  // this text.
  std::string ErrorText(int code) override { return "code " + std::to_string(code); }
  std::string ServerMessage() override { return ""; }

 private:
  Directory& d_;
  int pageSize_ = 500;
  int next_ = 0;
};

class DirectoryTab : public ::testing::Test {
 protected:
  void Open(const std::string& settings = "") {
    app = std::make_unique<AppUnderTest>([&](TempFolder& f, ScriptedDialogs&) {
      f.AddCatalogue();
      // An empty store is written first because a window that finds no db.dat opens with a
      // question about scanning the network.
      TTallix root;
      UseStoreCodec(root);
      SaveToFile(root, f.File("db.dat"), true);
      // Written before the window exists, as the kept fields are expected in the controls as soon
      // as it is up.
      if (!settings.empty()) {
        WriteWholeFile(f.File("Tallix.ini"), settings);
      }
    });
    app->Window().Show(SW_SHOWNORMAL);
    app->Window().PageControl().Select(tsNet);
    sheet = static_cast<NetSheet*>(&app->Window().SheetAt(tsNet));
    // Makes a new session for each listing, all of them answering from the fixture's one
    // Directory. It has to be set before the first press of the button.
    sheet->SetDirectorySessions([this] { return std::make_unique<ScriptedSession>(directory); });
  }

  void ChooseDirectory() {
    HWND box = app->Control(kNetSource);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(HostSource::Directory), 0);
    // CB_SETCURSEL does not notify the parent, so the change is announced by hand; without it the
    // sheet would stay on its old source.
    SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(kNetSource, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
    ASSERT_EQ(sheet->Source(), HostSource::Directory);
  }

  void Set(int id, const wchar_t* text) { SetWindowTextW(app->Control(id), text); }
  std::string Caption(int id) { return WindowText(app->Control(id)); }

  std::unique_ptr<AppUnderTest> app;
  NetSheet* sheet = nullptr;
  Directory directory;
};

// Follows one listing all the way: typed fields to the session's calls, entries to sorted rows,
// rows to hosts with classes, and fields to the settings file.
TEST_F(DirectoryTab, FieldsAccountSettingsAndRowsToHosts) {
  Open();
  // Its fields take the range's row only while it is the source.
  EXPECT_FALSE(IsWindowVisible(app->Control(kNetServer)));
  ChooseDirectory();
  EXPECT_TRUE(IsWindowVisible(app->Control(kNetServer)));
  EXPECT_TRUE(IsWindowVisible(app->Control(kNetAge)));
  EXPECT_FALSE(IsWindowVisible(app->Control(kNetRange)));

  app->Window().Root().User = "CORP\\admin";
  app->Window().Root().Password = "Пароль";
  // The spaces around the name must be gone both in the logged call and in the kept setting.
  Set(kNetServer, L" dc1.corp.test ");
  // The escaped comma is part of the unit's name, not a separator, so the base has to reach the
  // search and the file unchanged.
  Set(kNetBase, L"OU=Бухгалтерия\\, 2 этаж,DC=corp,DC=test");
  Set(kNetAge, L"30");
  Click(app->Control(kNetEnum));
  ASSERT_TRUE(PumpUntil([&] { return !sheet->Net()->Running(); }, 20000));
  EXPECT_EQ(app->Dialogs().Errors(), std::vector<std::string>{});
  EXPECT_EQ(directory.calls,
            (std::vector<std::string>{"open dc1.corp.test:389", "negotiate CORP|admin|Пароль"}));
  EXPECT_EQ(directory.base, "OU=Бухгалтерия\\, 2 этаж,DC=corp,DC=test");
  // Only the beginning of the clause is compared, as a bound 30 days back moves with the clock.
  EXPECT_NE(directory.filter.find("(lastLogonTimestamp>="), std::string::npos);
  EXPECT_EQ(Caption(kNetProgress), "Найдено 3");

  ui::ListView& list = sheet->Resources();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Text(0, 0), "pc00001.corp.test");  // sorted
  EXPECT_EQ(list.Text(0, 1), "Место 1");
  EXPECT_EQ(list.Text(0, 2), "Active Directory");
  // A finished listing leaves all its rows selected, which is why the press of kNetAdd below takes
  // all three.
  EXPECT_EQ(list.SelectedRows().size(), 3u);

  Click(app->Control(kNetAdd));
  const auto& hosts = app->Window().Root().Children();
  ASSERT_EQ(hosts.size(), 3u);
  EXPECT_EQ(hosts[2]->Name, "pc00003.corp.test");
  EXPECT_EQ(hosts[2]->Description(), "Место 3");
  EXPECT_GT(hosts[2]->ChildCount(), 0u);

  // The fields were kept beside db.dat, and the next window shows them.
  const std::string ini = app->Folder().File("Tallix.ini");
  const DirectorySettings kept = DirectorySettings::Load(ini);
  EXPECT_EQ(kept.server, "dc1.corp.test");
  EXPECT_EQ(kept.base, "OU=Бухгалтерия\\, 2 этаж,DC=corp,DC=test");
  EXPECT_EQ(kept.maxAge, "30");
}

// The ldaps scheme selects port 636 with TLS, and an account written as user@domain binds simply.
// The empty base and age test the other branch of both: the directory's own base, and no logon
// clause in the filter.
TEST_F(DirectoryTab, KeptFieldsAreShownAndLdapsBindsSimply) {
  Open(
      "[Survey]\r\nTimeout=5\r\n[Directory]\r\nServer=ldaps://dc2.corp.test\r\nBase=\r\n"
      "MaxAge=\r\n");
  EXPECT_EQ(Caption(kNetServer), "ldaps://dc2.corp.test");
  ChooseDirectory();
  app->Window().Root().User = "admin@corp.test";
  Click(app->Control(kNetEnum));
  ASSERT_TRUE(PumpUntil([&] { return !sheet->Net()->Running(); }, 20000));
  EXPECT_EQ(directory.calls,
            (std::vector<std::string>{"open dc2.corp.test:636 tls", "simple admin@corp.test"}));
  EXPECT_EQ(directory.base, "DC=corp,DC=test");  // the RootDSE's
  EXPECT_EQ(directory.filter.find("lastLogonTimestamp"), std::string::npos);
  // The other section of the file is left alone.
  wchar_t value[16];
  const std::string ini = app->Folder().File("Tallix.ini");
  // The default is an empty string, so a lost section would read as "" and not as 5.
  GetPrivateProfileStringW(L"Survey", L"Timeout", L"", value, 16, platform::Wide(ini).c_str());
  EXPECT_EQ(std::wstring(value), L"5");
}

TEST_F(DirectoryTab, BadFieldsAndFailuresChangeNothing) {
  Open();
  ChooseDirectory();
  const struct {
    int id;
    const wchar_t* text;
    const char* message;
  } refused[] = {
      {kNetAge, L"0", "Дней"}, {kNetAge, L"abc", "Дней"}, {kNetServer, L"dc1:99999", "Сервер"}};
  // Both fields are emptied before the case's text goes in, so just one is wrong each time: an age
  // of 0, an age that is no number, and a port above 65535.
  for (const auto& c : refused) {
    Set(kNetAge, L"");
    Set(kNetServer, L"");
    Set(c.id, c.text);
    app->Dialogs().shown.clear();
    Click(app->Control(kNetEnum));
    EXPECT_FALSE(sheet->Net()->Running());
    const std::vector<std::string> errors = app->Dialogs().Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
  EXPECT_TRUE(directory.calls.empty());

  // A server that stops the listing early: an error, and no short list.
  Set(kNetServer, L"");
  // More than one page is needed to reach the error. The entries of the first page have been
  // delivered by then and still must not appear as rows.
  directory.computers = 1500;
  directory.pageError = kSizeLimitExceeded;
  app->Dialogs().shown.clear();
  Click(app->Control(kNetEnum));
  // The box and the end of the run are awaited one after the other, so the test does not rest on
  // which comes first.
  ASSERT_TRUE(PumpUntil([&] { return !app->Dialogs().Errors().empty(); }, 20000));
  ASSERT_TRUE(PumpUntil([&] { return !sheet->Net()->Running(); }, 20000));
  EXPECT_NE(app->Dialogs().Errors()[0].find("превышен предел размера"), std::string::npos)
      << app->Dialogs().Errors()[0];
  EXPECT_NE(app->Dialogs().Errors()[0].find("dc0.corp.test:389"), std::string::npos);
  EXPECT_EQ(sheet->Resources().Count(), 0);
  EXPECT_EQ(Caption(kNetEnum), "Обновить");
}

TEST_F(DirectoryTab, StopEndsTheListing) {
  Open();
  ChooseDirectory();
  directory.computers = 10000;
  // Pages of 500 would make this 20 pages of 100 ms, about 2 seconds, which leaves time to press
  // the button in the middle.
  directory.pageTakes = std::chrono::milliseconds(100);
  Click(app->Control(kNetEnum));
  EXPECT_EQ(Caption(kNetEnum), "Прервать");
  // The caption is compared whole, so the page size has to divide 1000 for this text to appear.
  ASSERT_TRUE(PumpUntil([&] { return Caption(kNetProgress) == "Найдено 1000"; }, 20000));
  Click(app->Control(kNetEnum));
  EXPECT_FALSE(sheet->Net()->Running());
  EXPECT_EQ(Caption(kNetEnum), "Обновить");
  // Longer than one page takes, so a page under way at the stop has time to arrive; it must bring
  // neither rows nor an error.
  Pump(300);
  EXPECT_EQ(sheet->Resources().Count(), 0);  // a listing cut short is not shown as the domain
  EXPECT_TRUE(app->Dialogs().Errors().empty());
}

TEST_F(DirectoryTab, TenThousandComputersBenchmark) {
  Open();
  ChooseDirectory();
  directory.computers = 10000;
  const auto start = Clock::now();
  Click(app->Control(kNetEnum));
  // The longest a single message waited for the window: how responsive it stayed.
  Clock::duration longest{};
  MSG msg;
  // The loop is written out here, not left to PumpUntil, to time each round. The 60 seconds end a
  // listing that hangs, and the assertion below then fails.
  while (sheet->Net()->Running() && Clock::now() - start < std::chrono::seconds(60)) {
    const auto t0 = Clock::now();
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      Sleep(1);
    }
    // Idle rounds count too, so the figure includes the time Sleep(1) really takes.
    longest = std::max(longest, Clock::now() - t0);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_FALSE(sheet->Net()->Running());
  EXPECT_EQ(sheet->Resources().Count(), 10000);
  EXPECT_EQ(sheet->Resources().Text(0, 0), "pc00001.corp.test");
  EXPECT_EQ(Caption(kNetProgress), "Найдено 10000");
  std::printf("[ timing ] 10,000 directory rows in the list in %.2f s; longest message %.0f ms\n",
              seconds, std::chrono::duration<double, std::milli>(longest).count());
}

}  // namespace
}  // namespace tallix::test
