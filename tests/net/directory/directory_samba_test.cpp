// The directory reader over wldap32 against a real Active Directory domain controller: Samba,
// provisioned for these tests by samba_dc.sh (the ctest fixture "samba_dc") on 127.0.0.1 in
// the tests' own network namespace. The computers it holds are described in computers.py.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "../../ctl/run_ctl.h"
#include "backends/ldap/ldap_session.h"
#include "files/files.h"
#include "model/tallix.h"
#include "net/directory_reader.h"
#include "scratch_dir.h"
#include "store/store.h"

namespace tallix::net {
namespace {

using Clock = std::chrono::steady_clock;

// Under Wine drive Z: is by default the root of the Unix file system, so the path from the build
// becomes one that Windows file calls can open.
const std::string kDc = std::string("Z:") + TALLIX_DIRECTORY_DC;
const std::string kComputers = "CN=Computers,DC=corp,DC=test";
// The comma after the first word belongs to the name of the OU. Unescaped, it would end that part
// of the DN and the base would be malformed.
const std::string kCyrillicOu = "OU=Бухгалтерия\\, 2 этаж,DC=corp,DC=test";

// Without a newline find() gives npos and substr() returns the whole text. A file that cannot be
// read is recorded as a test failure, but the caller still goes on with what is in data.
std::string FirstLine(const std::string& file) {
  std::string data;
  EXPECT_TRUE(ReadWholeFile(file, data)) << file;
  return data.substr(0, data.find('\n'));
}

std::string ReaderPassword() { return FirstLine(kDc + "/reader.pass"); }

// A query for the plain port 389 and the computers container. accountText is the text that error
// messages quote, while account holds the parsed domain, user and password. Tests that spoil the
// password write through account, so they need a query made with an account.
DirectoryQuery Query(const std::string& account = "CORP\\reader") {
  DirectoryQuery q;
  q.server = "127.0.0.1";
  q.base = kComputers;
  if (!account.empty()) {
    q.accountText = account;
    q.account = ParseAccount(account, ReaderPassword());
  }
  return q;
}

// The real session, noting when its bind returned: the timings count from there.
class TimedSession : public DirectorySession {
 public:
  std::unique_ptr<DirectorySession> real = backends::MakeLdapSession();
  // Set when either bind returns, whatever its result. Without a bind it stays at the clock's
  // epoch, so a difference from it means something only after a successful read.
  Clock::time_point bound{};

  std::string DomainController(std::string& r) override { return real->DomainController(r); }
  int Open(const std::string& h, uint16_t p, bool t) override { return real->Open(h, p, t); }
  int SetOption(SessionOption o) override { return real->SetOption(o); }
  int Connect(int t) override { return real->Connect(t); }
  int BindNegotiate(const DirectoryAccount* a) override {
    const int rc = real->BindNegotiate(a);
    bound = Clock::now();
    return rc;
  }
  int BindSimple(const std::string& u, const std::string& p) override {
    const int rc = real->BindSimple(u, p);
    bound = Clock::now();
    return rc;
  }
  int ReadRootAttribute(const std::string& n, int t, std::vector<std::string>& v) override {
    return real->ReadRootAttribute(n, t, v);
  }
  int StartPagedSearch(const std::string& b, const std::string& f,
                       const std::vector<std::string>& a, unsigned s, int t) override {
    return real->StartPagedSearch(b, f, a, s, t);
  }
  int NextPage(int t, std::vector<DirectoryEntry>& e) override {
    // Counts requests, not pages with rows: the last request, answered with "no more results", is
    // counted too.
    ++pages;
    return real->NextPage(t, e);
  }
  std::string ErrorText(int c) override { return real->ErrorText(c); }
  std::string ServerMessage() override { return real->ServerMessage(); }

  int pages = 0;
};

struct Listing {
  std::vector<DirectoryComputer> rows;
  std::string error;
  double secondsAfterBind = 0;
  int pages = 0;
};

// Runs one whole read and turns a thrown EDirectoryError into text, so that tests can compare
// failures like any other value. Rows handed over before a failure stay in the listing, and
// secondsAfterBind stays 0 then. Sorting comes last because rows arrive page by page in the
// server's order.
Listing List(const DirectoryQuery& q) {
  Listing out;
  TimedSession session;
  DirectoryProgress progress;
  progress.onRows = [&](std::vector<DirectoryComputer>&& rows) {
    for (auto& r : rows) out.rows.push_back(std::move(r));
  };
  try {
    ReadDirectory(session, q, progress);
    out.secondsAfterBind = std::chrono::duration<double>(Clock::now() - session.bound).count();
  } catch (const EDirectoryError& e) {
    out.error = e.what();
  }
  out.pages = session.pages;
  SortComputers(out.rows);
  return out;
}

// Compares names exactly, letters' case included. The pointer leads into the listing's rows, so it
// is good only while that listing is neither destroyed nor assigned anew.
const DirectoryComputer* Find(const Listing& l, const std::string& name) {
  for (const auto& r : l.rows)
    if (r.name == name) return &r;
  return nullptr;
}

TEST(DirectorySamba, NegotiateOn389PagesPastAThousand) {
  const Listing l = List(Query());
  ASSERT_EQ(l.error, "");
  ASSERT_EQ(l.rows.size(), 1200u);  // the disabled five are not there
  EXPECT_EQ(l.pages, 4);            // three of 500 at most, then the end
  // The numbers in the names are padded with zeros, so order by text is also order by number and
  // the two ends can be named.
  EXPECT_EQ(l.rows.front().name, "pc0001.corp.test");
  EXPECT_EQ(l.rows.back().name, "pc1200.corp.test");
  const DirectoryComputer* pc = Find(l, "pc0002.corp.test");
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->operatingSystem, "Windows 11 Pro");
  EXPECT_EQ(pc->description, "Рабочее место 2");
  // Ten characters is the length of a date written as 2022-06-18. The day itself depends on when
  // the controller was loaded, so it is not compared.
  EXPECT_EQ(pc->lastLogon.size(), 10u);
  EXPECT_EQ(Find(l, "pc1190.corp.test")->lastLogon, "");  // never logged on
  std::printf("[ timing ] 1,200 computers listed in %.3f s after the bind (target <= 1 s)\n",
              l.secondsAfterBind);
}

TEST(DirectorySamba, AccountForms) {
  for (const std::string account : {"reader@corp.test", "corp\\reader"}) {
    const Listing l = List(Query(account));
    EXPECT_EQ(l.error, "") << account;
    EXPECT_EQ(l.rows.size(), 1200u) << account;
  }
}

// Over TLS Wine 8 binds and reads small answers, but its TLS layer stalls or drops the
// connection ("Server Down") on an answer of a few kilobytes: the listing over LDAPS is tested
// on the OU of two computers.
TEST(DirectorySamba, LdapsWithASimpleBind) {
  for (const std::string account : {"reader@corp.test", "CORP\\reader"}) {
    DirectoryQuery q = Query(account);
    q.ldaps = true;
    q.base = kCyrillicOu;
    const Listing l = List(q);
    ASSERT_EQ(l.error, "") << account;
    EXPECT_EQ(l.rows.size(), 2u) << account;
  }
  // With the account given and LDAPS on, the reader sends a simple bind. A wrong password must
  // give the same message there as it does for the negotiated bind on 389.
  DirectoryQuery wrong = Query("reader@corp.test");
  wrong.ldaps = true;
  wrong.account->password += "x";
  EXPECT_NE(List(wrong).error.find("не принял учетную запись"), std::string::npos);
}

TEST(DirectorySamba, DisabledAndStaleComputers) {
  DirectoryQuery q = Query();
  q.includeDisabled = true;
  Listing l = List(q);
  ASSERT_EQ(l.error, "");
  // The 1200 enabled computers plus the five disabled ones.
  EXPECT_EQ(l.rows.size(), 1205u);
  EXPECT_NE(Find(l, "off03.corp.test"), nullptr);

  q = Query();
  q.maxAgeDays = 30;
  l = List(q);
  ASSERT_EQ(l.error, "");
  // A computer without a logon stamp cannot match a filter term that compares the stamp, so any
  // age limit drops it along with the stale ones. Here 100 of the 1200 go.
  EXPECT_EQ(l.rows.size(), 1100u);  // neither the stale ones nor those never logged on
  EXPECT_EQ(Find(l, "pc1101.corp.test"), nullptr);
  EXPECT_EQ(Find(l, "pc1190.corp.test"), nullptr);

  q.maxAgeDays = 500;
  q.includeDisabled = true;
  // Both settings work together: of 1205 computers with the disabled ones, 20 still fall to the
  // age limit of 500 days.
  EXPECT_EQ(List(q).rows.size(), 1185u);
}

TEST(DirectorySamba, CyrillicAndCommasInNamesAndDescriptions) {
  DirectoryQuery q = Query();
  q.base = kCyrillicOu;
  const Listing l = List(q);
  ASSERT_EQ(l.error, "");
  ASSERT_EQ(l.rows.size(), 2u);
  // The listing is sorted without regard to case, so BUH-02 comes before kassa1.
  EXPECT_EQ(l.rows[0].name, "BUH-02");  // no DNS name: its cn
  EXPECT_EQ(l.rows[0].description, "Главный бухгалтер, 2 этаж");
  EXPECT_EQ(l.rows[1].name, "kassa1.corp.test");
  // The reader passes the TAB on as it is. Replacing it is the work of the command line program,
  // whose output uses TABs between columns.
  EXPECT_EQ(l.rows[1].description, "Касса №1, зал;\tу входа");
  EXPECT_EQ(l.rows[1].dn, "CN=Касса\\, зал 1," + kCyrillicOu);
}

TEST(DirectorySamba, TheDomainRootFromTheRootDse) {
  DirectoryQuery q = Query();
  // An empty base makes the reader ask the server for its default naming context and search from
  // there.
  q.base.clear();
  const Listing l = List(q);
  ASSERT_EQ(l.error, "");
  // Every enabled computer of the domain, the DC's own among them, and no referral followed.
  EXPECT_NE(Find(l, "pc0500.corp.test"), nullptr);
  EXPECT_NE(Find(l, "kassa1.corp.test"), nullptr);
  // 1200 in the computers container, two in the Cyrillic OU and the controller itself make 1203.
  // It is a lower bound because the optional OU=Bench lies under the same root.
  EXPECT_GE(l.rows.size(), 1203u);
}

TEST(DirectorySamba, Failures) {
  struct Case {
    std::string what;
    DirectoryQuery query;
    const char* expected;
  };
  // Each query below differs from a working one in a single field, so the message can come only
  // from that field.
  DirectoryQuery wrong = Query();
  wrong.account->password += "x";
  DirectoryQuery closed = Query();
  closed.port = 1;  // nothing listens there
  DirectoryQuery noBase = Query();
  noBase.base = "OU=Нет такой,DC=corp,DC=test";
  DirectoryQuery badDn = Query();
  badDn.base = "это не DN";
  const Case cases[] = {
      {"wrong password", wrong, "не принял учетную запись «CORP\\reader»"},
      {"no server", closed, "127.0.0.1:1 недоступен"},
      {"no such base", noBase, "«OU=Нет такой,DC=corp,DC=test» не найдена"},
      {"not a DN", badDn, "не найдена"},
  };
  for (const Case& c : cases) {
    const Listing l = List(c.query);
    EXPECT_NE(l.error.find(c.expected), std::string::npos) << c.what << ": " << l.error;
    // These failures all come before a first page, so no row may have been handed over.
    EXPECT_TRUE(l.rows.empty()) << c.what;
  }
}

// The timings at 10,000 need a DC loaded with OU=Bench (TALLIX_DIRECTORY_BENCH when the
// fixture is set up: loading takes minutes).
TEST(DirectorySamba, TenThousandComputers) {
  DirectoryQuery q = Query();
  q.base = "OU=Bench,DC=corp,DC=test";
  const Listing l = List(q);
  // A missing OU=Bench is the normal case and skips the test. Another error goes on to the
  // assertion below and fails it. The time is printed and not checked, so a slow machine does not
  // break the run.
  if (l.error.find("не найдена") != std::string::npos)
    GTEST_SKIP() << "the DC holds no OU=Bench (set TALLIX_DIRECTORY_BENCH=10000 for ctest)";
  ASSERT_EQ(l.error, "");
  std::printf("[ timing ] %zu computers listed in %.3f s after the bind (target <= 5 s)\n",
              l.rows.size(), l.secondsAfterBind);
}

// tallixctl directory end to end.
class CtlDirectory : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return scratch_.File(name); }
  CtlResult Run(std::vector<std::string> args) const {
    // args is a copy, so the inserted command word does not reach the caller's vector.
    // AddSkipsWhatTheStoreHolds relies on that when it runs the same arguments twice.
    args.insert(args.begin(), "directory");
    return RunCtl(scratch_.Folder(), args);
  }
  std::vector<std::string> Reader() const {
    return {"--server",     "127.0.0.1",       "--user",
            "CORP\\reader", "--password-file", kDc + "/reader.pass"};
  }
  testing::ScratchDir scratch_;
};

// Takes lines that end in a newline and drops a '\r' before it: "a\r\nb\n" gives "a" and "b". Text
// after the last newline is left out, so a last line printed without its newline shows up as a
// wrong count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = nl + 1;
  }
  return lines;
}

TEST_F(CtlDirectory, PrintsOneSortedLinePerComputer) {
  auto args = Reader();
  args.insert(args.end(), {"--base", kCyrillicOu});
  const CtlResult r = Run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  // The columns are name, system, last logon and description. This computer has no logon date, so
  // two TABs stand side by side.
  EXPECT_EQ(lines[0], "BUH-02\tWindows 7 Professional\t\tГлавный бухгалтер, 2 этаж");
  // The name takes 16 characters, the system 14 and the two TABs 2, so the 33rd is the first digit
  // of the year. The rest of the date changes with the day the controller was loaded.
  EXPECT_EQ(lines[1].substr(0, 33), "kassa1.corp.test\tWindows 11 Pro\t2");
  // The tab inside the description became a blank.
  EXPECT_EQ(lines[1].substr(lines[1].rfind('\t')), "\tКасса №1, зал; у входа");
  // The summary goes to stderr, which leaves stdout with nothing but computers for a program that
  // reads it.
  EXPECT_NE(r.err.find("Компьютеров: 2"), std::string::npos) << r.err;
}

TEST_F(CtlDirectory, FailuresAndUsage) {
  WriteWholeFile(Path("wrong.pass"), "not-the-password\r\nsecond line\r\n");
  WriteWholeFile(Path("empty.pass"), "\r\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* expected;
  };
  // Status 1 is a run that failed, status 2 a command line refused as wrong. The usage rows are
  // options that need a partner (--user with --password-file, --catalogue with --add) and an age
  // of 0. none.pass is never written, so its row tests a missing file.
  const Case cases[] = {
      {{"--server", "127.0.0.1", "--user", "CORP\\reader", "--password-file", Path("wrong.pass")},
       1,
       "не принял учетную запись"},
      {{"--server", "127.0.0.1", "--user", "CORP\\reader", "--password-file", Path("empty.pass")},
       1,
       "первая строка пуста"},
      {{"--server", "127.0.0.1", "--user", "CORP\\reader", "--password-file", Path("none.pass")},
       1,
       "Файл пароля"},
      // Wine's machine belongs to no domain.
      {{}, 1, "--server"},
      {{"--server", "127.0.0.1", "--user", "CORP\\reader"}, 2, "--password-file"},
      {{"--password-file", Path("wrong.pass")}, 2, "--user"},
      {{"--max-age", "0"}, 2, "--max-age"},
      {{"--catalogue", "x.lst"}, 2, "--add"},
  };
  for (const Case& c : cases) {
    const CtlResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CtlDirectory, AddSkipsWhatTheStoreHolds) {
  const std::string catalogue = Path("WMI.lst");
  // One section, so each added host gets one class, which the child count further down checks.
  WriteWholeFile(catalogue, "[Win32_BIOS]\r\nWin32_BIOS=BIOS\r\nVersion=\r\n");
  const std::string store = Path("s.dat");
  // A short name from the neighbourhood, and a DNS name in other letters' case.
  for (const char* name : {"PC0001", "PC0002.CORP.TEST"}) {
    const CtlResult r =
        RunCtl(scratch_.Folder(), {"add", store, name, "Свой", "--catalogue", catalogue});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  auto args = Reader();
  args.insert(args.end(), {"--base", kComputers, "--add", store, "--catalogue", catalogue});
  CtlResult r = Run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // 1200 computers found less the two stored above. PC0001 matches by its short name, and
  // PC0002.CORP.TEST matches although its case differs.
  EXPECT_NE(r.err.find("Добавлено в " + store + ": 1198, пропущено (уже есть): 2"),
            std::string::npos)
      << r.err;

  // The store is checked through an export to text and an import into a fresh tree, so the test
  // does not depend on the store's own format.
  ASSERT_EQ(RunCtl(scratch_.Folder(), {"export", store, Path("s.txt")}).status, 0);
  TTallix root;
  ImportFromFile(root, Path("s.txt"), false);
  ASSERT_EQ(root.Children().size(), 1200u);
  auto host = [&](const std::string& name) -> const TContainer* {
    for (const TContainer* h : root.Children())
      if (h->Name == name) return h;
    return nullptr;
  };
  // The hosts that were there stay as they were; the new ones carry their descriptions, and
  // they and their classes are enabled.
  ASSERT_NE(host("PC0001"), nullptr);
  EXPECT_EQ(std::string(host("PC0001")->Caption), "Свой");
  // No host under the DNS name proves that the short name was taken as the same computer and not
  // stored twice.
  EXPECT_EQ(host("pc0001.corp.test"), nullptr);
  EXPECT_EQ(host("pc0002.corp.test"), nullptr);
  const TContainer* added = host("pc0003.corp.test");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Description(), "Рабочее место 3");
  EXPECT_TRUE(added->Enabled);
  ASSERT_EQ(added->ChildCount(), 1u);
  EXPECT_TRUE(added->Children()[0]->Enabled);

  r = Run(args);  // again: nothing new
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(": 0, пропущено (уже есть): 1200"), std::string::npos) << r.err;

  // A failure writes nothing.
  const std::string before = testing::Read(store);
  // The base does not exist, so the read fails although --add names a store that is there. The
  // bytes are compared, so even a rewrite with other bytes would be noticed.
  auto bad = Reader();
  bad.insert(bad.end(), {"--base", "OU=Нет,DC=corp,DC=test", "--add", store});
  r = Run(bad);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(testing::Read(store), before);
}

}  // namespace
}  // namespace tallix::net
