// The directory reader's own rules, against a scripted session: which options and which bind it
// asks for, how it pages, and which answers are failures. The real server is in
// directory_samba_test.cpp; a page limit only a fake can give (Samba enforces none).
#include "net/directory_reader.h"

#include <gtest/gtest.h>

#include <deque>

namespace tallix::net {
namespace {

using namespace ldap_result;
using Clock = std::chrono::steady_clock;

// An empty dns or stamp leaves the attribute out altogether, as a directory does for an attribute
// without a value. The cn is present in each entry made here.
DirectoryEntry Computer(const std::string& dns, const std::string& cn,
                        const std::string& stamp = "") {
  DirectoryEntry e;
  e.dn = "CN=" + cn + ",CN=Computers,DC=corp,DC=test";
  if (!dns.empty()) e.attributes.push_back({"dNSHostName", {dns}});
  e.attributes.push_back({"cn", {cn}});
  e.attributes.push_back({"operatingSystem", {"Windows 11 Pro"}});
  if (!stamp.empty()) e.attributes.push_back({"lastLogonTimestamp", {stamp}});
  return e;
}

// A session that answers as told and writes down what it was asked.
class ScriptedSession : public DirectorySession {
 public:
  std::string domainController = "dc1.corp.test";
  // The defaults describe a run that succeeds, so a test sets only the answer it is about. Signing
  // and encryption answer kNotSupported, which the reader has to accept and go on.
  int openResult = kSuccess, signResult = kNotSupported, encryptResult = kNotSupported;
  int connectResult = kSuccess, bindResult = kSuccess, rootResult = kSuccess,
      searchResult = kSuccess;
  std::vector<std::string> rootValues = {"DC=corp,DC=test"};
  // Each page: its answer and its entries; after the last, kNoResultsReturned.
  std::deque<std::pair<int, std::vector<DirectoryEntry>>> pages;
  // The clock the reader sees. Read() passes it in and NextPage() moves it on by pageTakes, so
  // time limits are tested without waiting.
  Clock::time_point now{};
  std::chrono::seconds pageTakes{0};

  // Holds the calls up to the start of the search, in order. Page requests are not written here:
  // pageTimeouts gets one entry for each, so its size is the number of requests.
  std::vector<std::string> calls;
  std::vector<int> pageTimeouts;
  std::string searchBase, searchFilter;

  std::string DomainController(std::string& reason) override {
    calls.push_back("dc");
    if (domainController.empty()) reason = "Указанный домен не существует.";
    return domainController;
  }
  int Open(const std::string& host, uint16_t port, bool tls) override {
    calls.push_back("open " + host + ":" + std::to_string(port) + (tls ? " tls" : ""));
    return openResult;
  }
  int SetOption(SessionOption option) override {
    switch (option) {
      case SessionOption::kProtocolVersion3:
        calls.push_back("v3");
        return kSuccess;
      case SessionOption::kReferralsOff:
        calls.push_back("no referrals");
        return kSuccess;
      case SessionOption::kSign:
        calls.push_back("sign");
        return signResult;
      case SessionOption::kEncrypt:
        calls.push_back("encrypt");
        return encryptResult;
    }
    return kParam;
  }
  int Connect(int timeoutSeconds) override {
    calls.push_back("connect " + std::to_string(timeoutSeconds));
    return connectResult;
  }
  int BindNegotiate(const DirectoryAccount* account) override {
    calls.push_back(account ? "negotiate " + account->domain + "|" + account->user + "|" +
                                  account->password
                            : "negotiate self");
    return bindResult;
  }
  int BindSimple(const std::string& user, const std::string& password) override {
    calls.push_back("simple " + user + "|" + password);
    return bindResult;
  }
  int ReadRootAttribute(const std::string& name, int, std::vector<std::string>& values) override {
    calls.push_back("root " + name);
    // The values are filled in even when rootResult is a failure, so a reader that ignored the
    // code would carry on with a good-looking base.
    values = rootValues;
    return rootResult;
  }
  int StartPagedSearch(const std::string& base, const std::string& filter,
                       const std::vector<std::string>&, unsigned pageSize, int) override {
    calls.push_back("search " + std::to_string(pageSize));
    searchBase = base;
    searchFilter = filter;
    return searchResult;
  }
  int NextPage(int timeoutSeconds, std::vector<DirectoryEntry>& entries) override {
    pageTimeouts.push_back(timeoutSeconds);
    now += pageTakes;
    if (pages.empty()) return kNoResultsReturned;
    // The entries are handed over together with the code, even a failing one. The size limit test
    // needs this, as its last 500 computers come with the failure.
    auto [rc, page] = std::move(pages.front());
    pages.pop_front();
    entries = std::move(page);
    return rc;
  }
  std::string ErrorText(int code) override { return "text " + std::to_string(code); }
  std::string ServerMessage() override { return ""; }

  static constexpr int kParam = 0x59;
};

struct Listing {
  DirectoryResult result;
  std::vector<DirectoryComputer> rows;
  std::vector<size_t> found;
  std::string error;
};

// Runs the reader on the scripted session and its clock. An EDirectoryError becomes text in error,
// and result then keeps its defaults, while rows and counts received earlier remain. Calls add up
// in the session, so a test that reads twice with one session sees both runs in its lists.
Listing Read(ScriptedSession& s, const DirectoryQuery& q, std::function<bool()> stop = nullptr) {
  Listing run;
  DirectoryProgress progress;
  progress.stopRequested = std::move(stop);
  progress.onRows = [&](std::vector<DirectoryComputer>&& rows) {
    for (auto& r : rows) run.rows.push_back(std::move(r));
  };
  progress.onFound = [&](size_t n) { run.found.push_back(n); };
  try {
    run.result = ReadDirectory(s, q, progress, {}, [&] { return s.now; });
  } catch (const EDirectoryError& e) {
    run.error = e.what();
  }
  return run;
}

// Computers from number from up to from + count - 1: Numbered(500, 500) gives pc500 to pc999, so
// that consecutive pages do not overlap.
std::vector<DirectoryEntry> Numbered(int from, int count) {
  std::vector<DirectoryEntry> page;
  for (int i = from; i < from + count; ++i)
    page.push_back(Computer("pc" + std::to_string(i) + ".corp.test", "PC" + std::to_string(i)));
  return page;
}

TEST(DirectoryReader, NegotiateOn389SignsAndSealsAndTakesNotSupported) {
  ScriptedSession s;
  DirectoryQuery q;
  q.server = "dc2";
  q.account = ParseAccount("CORP\\admin", "secret");
  q.accountText = "CORP\\admin";
  const Listing run = Read(s, q);
  ASSERT_EQ(run.error, "");
  // The whole list is compared, so the order counts too: the options are set before the connection
  // is made, and the bind comes before the root is read. No "dc" call appears because the query
  // names its server, and 389 is filled in for the missing port.
  const std::vector<std::string> expected = {"open dc2:389",
                                             "v3",
                                             "no referrals",
                                             "sign",
                                             "encrypt",
                                             "connect 10",
                                             "negotiate CORP|admin|secret",
                                             "root defaultNamingContext",
                                             "search 500"};
  EXPECT_EQ(s.calls, expected);
  EXPECT_EQ(s.searchBase, "DC=corp,DC=test");
  EXPECT_EQ(run.result.server, "dc2:389");
}

TEST(DirectoryReader, SignOrSealAnswersOtherThanNotSupportedAreFailures) {
  for (int which = 0; which < 2; ++which) {
    ScriptedSession s;
    (which == 0 ? s.signResult : s.encryptResult) = kLocalError;
    const Listing run = Read(s, {});
    EXPECT_NE(run.error.find(which == 0 ? "LDAP_OPT_SIGN" : "LDAP_OPT_ENCRYPT"), std::string::npos)
        << run.error;
    // The reader must give up before it connects, so that no bind goes out without the protection
    // it asked for.
    EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "connect 10"), 0);
  }
  ScriptedSession supported;
  supported.signResult = supported.encryptResult = kSuccess;
  EXPECT_EQ(Read(supported, {}).error, "");
}

TEST(DirectoryReader, BindChoice) {
  struct Case {
    bool ldaps;
    bool account;
    uint16_t port;
    const char* open;
    const char* bind;
  };
  // A simple bind needs both TLS and an account. Without an account the bind is negotiated as the
  // current user, and without TLS it is always negotiated. Port 0 means not given and becomes 389
  // or 636. The negotiated bind gets domain and user apart, the simple one the joined name.
  const Case cases[] = {
      {false, false, 0, "open dc1.corp.test:389", "negotiate self"},
      {false, true, 0, "open dc1.corp.test:389", "negotiate corp.test|admin|pw"},
      {true, true, 0, "open dc1.corp.test:636 tls", "simple admin@corp.test|pw"},
      {true, false, 0, "open dc1.corp.test:636 tls", "negotiate self"},
      {true, true, 3269, "open dc1.corp.test:3269 tls", "simple admin@corp.test|pw"},
      // A port of its own without TLS still never binds simply.
      {false, true, 3268, "open dc1.corp.test:3268", "negotiate corp.test|admin|pw"},
  };
  for (const Case& c : cases) {
    ScriptedSession s;
    DirectoryQuery q;
    q.ldaps = c.ldaps;
    q.port = c.port;
    if (c.account) {
      q.account = ParseAccount("admin@corp.test", "pw");
      q.accountText = "admin@corp.test";
    }
    ASSERT_EQ(Read(s, q).error, "");
    // The first call is the search for a domain controller, since no server is set, so the opening
    // is the second.
    EXPECT_EQ(s.calls.at(1), c.open);
    EXPECT_NE(std::find(s.calls.begin(), s.calls.end(), c.bind), s.calls.end()) << c.bind;
    // TLS protects the session already; signing and sealing are asked for on plain LDAP only.
    EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "sign"), c.ldaps ? 0 : 1);
    if (!c.ldaps) {
      // rfind() with position 0 tests only the start of the string, so a match means a call that
      // begins with "simple".
      for (const std::string& call : s.calls) EXPECT_NE(call.rfind("simple", 0), 0u) << call;
    }
  }
}

TEST(DirectoryReader, NoDomainNamesWhereTheServerIsSet) {
  ScriptedSession s;
  s.domainController = "";
  DirectoryQuery q;
  Listing run = Read(s, q);
  EXPECT_NE(run.error.find("--server"), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("Указанный домен не существует."), std::string::npos);
  // Nothing may be opened when no controller was found. The check stands before the second read,
  // which would add its own call to the same list.
  EXPECT_EQ(s.calls, std::vector<std::string>{"dc"});

  // serverSetting replaces "--server" in the message, so each program can name the place where its
  // user sets the server.
  q.serverSetting = "поле «Сервер»";
  run = Read(s, q);
  EXPECT_NE(run.error.find("поле «Сервер»"), std::string::npos) << run.error;
}

TEST(DirectoryReader, BaseGivenSkipsTheRootDse) {
  ScriptedSession s;
  DirectoryQuery q;
  q.base = "OU=Бухгалтерия\\, 2 этаж,DC=corp,DC=test";
  ASSERT_EQ(Read(s, q).error, "");
  // The base goes to the search unchanged, with the escape before its comma.
  EXPECT_EQ(s.searchBase, q.base);
  EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "root defaultNamingContext"), 0);

  ScriptedSession empty;
  // The root is read successfully but holds no naming context. With nothing to search from, the
  // reader must ask for a base and not search with an empty one.
  empty.rootValues = {};
  EXPECT_NE(Read(empty, {}).error.find("--base"), std::string::npos);
}

TEST(DirectoryReader, PagesUntilNoResultsReturned) {
  ScriptedSession s;
  s.pages.push_back({kSuccess, Numbered(0, 500)});
  s.pages.push_back({kSuccess, Numbered(500, 500)});
  auto last = Numbered(1000, 51);
  last.push_back(
      DirectoryEntry{"CN=odd", {{"description", {"d"}}}});  // neither dNSHostName nor cn: no row
  s.pages.push_back({kSuccess, last});
  const Listing run = Read(s, {});
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.rows.size(), 1051u);
  EXPECT_EQ(run.result.found, 1051u);
  // Running totals, one for each page. They count rows, not entries: the last page has 52 entries,
  // but the odd one gives no row, so the total is 1000 + 51.
  EXPECT_EQ(run.found, (std::vector<size_t>{500, 1000, 1051}));
  EXPECT_EQ(s.pageTimeouts.size(), 4u);  // three pages and the answer that there are no more
  EXPECT_EQ(run.rows[1050].name, "pc1050.corp.test");
}

TEST(DirectoryReader, SizeLimitExceededIsAFailureNeverAShortList) {
  for (int code : {kSizeLimitExceeded, kAdminLimitExceeded}) {
    ScriptedSession s;
    s.pages.push_back({kSuccess, Numbered(0, 500)});
    s.pages.push_back({code, Numbered(500, 500)});  // a server's MaxPageSize of 1,000
    const Listing run = Read(s, {});
    EXPECT_NE(run.error.find("превышен предел размера"), std::string::npos) << run.error;
    // The 500 entries that came with the failing code are counted as well, so the message says
    // 1000 and not 500.
    EXPECT_NE(run.error.find("после 1000 компьютеров"), std::string::npos) << run.error;
  }
}

TEST(DirectoryReader, FailuresNameCauseAndRemedy) {
  struct Case {
    const char* stage;
    int code;
    const char* expected;
  };
  // The same code can mean different things at different stages, so each row names the stage that
  // answers it. The last row falls to the general message, which quotes the text of ErrorText()
  // and the code.
  const Case cases[] = {
      {"connect", kServerDown, "недоступен"},
      {"connect", kTimeout, "недоступен"},
      {"open", kConnectError, "недоступен"},
      {"bind", kStrongAuthRequired, "LDAPS (--ldaps, порт 636)"},
      {"bind", kInvalidCredentials, "не принял учетную запись «CORP\\bob»"},
      {"bind", kServerDown, "недоступен"},
      {"root", kOperationsError, "Укажите базу поиска (--base)"},
      {"search", kNoSuchObject, "База поиска «DC=corp,DC=test» не найдена"},
      {"page", kNoSuchObject, "не найдена"},
      {"page", kTimeLimitExceeded, "не ответил вовремя"},
      {"page", kInsufficientRights, "не разрешено читать"},
      {"page", kLocalError, "не удался (text 82, код 82)"},
  };
  for (const Case& c : cases) {
    ScriptedSession s;
    const std::string stage = c.stage;
    if (stage == "connect") s.connectResult = c.code;
    if (stage == "open") s.openResult = c.code;
    if (stage == "bind") s.bindResult = c.code;
    if (stage == "root") s.rootResult = c.code;
    if (stage == "search") s.searchResult = c.code;
    if (stage == "page") s.pages.push_back({c.code, {}});
    DirectoryQuery q;
    q.account = ParseAccount("CORP\\bob", "pw");
    q.accountText = "CORP\\bob";
    const Listing run = Read(s, q);
    EXPECT_NE(run.error.find(c.expected), std::string::npos) << c.stage << ": " << run.error;
    // Whatever the stage, the message has to say which server and port it is about.
    EXPECT_NE(run.error.find("dc1.corp.test:389"), std::string::npos) << run.error;
    EXPECT_TRUE(run.rows.empty());
  }
}

TEST(DirectoryReader, TimeLimits) {
  ScriptedSession s;
  s.pageTakes = std::chrono::seconds(50);
  // Each page moves the clock by 50 s. Before the first page 120 s are left, before the second 70,
  // before the third 20, so the third is given 20 s. After it 150 s have passed and the read fails
  // with 30 computers found. The last two pages are never asked for.
  for (int i = 0; i < 5; ++i) s.pages.push_back({kSuccess, Numbered(i * 10, 10)});
  const Listing run = Read(s, {});
  EXPECT_NE(run.error.find("не получен за 120 с (найдено 30)"), std::string::npos) << run.error;
  // Each page gets 30 s, or what is left of the whole when that is less.
  EXPECT_EQ(s.pageTimeouts, (std::vector<int>{30, 30, 20}));
}

TEST(DirectoryReader, StopEndsBeforeTheNextPage) {
  ScriptedSession s;
  for (int i = 0; i < 3; ++i) s.pages.push_back({kSuccess, Numbered(i * 500, 500)});
  int asked = 0;
  // Answers no the first time and yes from then on, so one page is read and the stop comes before
  // the second. Stopping is not an error: the 500 rows already handed over stay.
  const Listing run = Read(s, {}, [&] { return ++asked > 1; });
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(run.result.stopped);
  EXPECT_EQ(run.rows.size(), 500u);
  EXPECT_EQ(s.pageTimeouts.size(), 1u);
}

TEST(DirectoryFilter, Terms) {
  // 2026-12-25 12:00:00 UTC.
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1798200000));
  // The long number in the filter is the directory's bitwise AND rule, so the negated term leaves
  // out accounts whose bit 2, disabled, is set. It is there only while includeDisabled is false,
  // and the age term only when an age is set.
  DirectoryQuery q;
  EXPECT_EQ(DirectoryFilter(q, now),
            "(&(objectCategory=computer)(!(userAccountControl:1.2.840.113556.1.4.803:=2)))");
  q.includeDisabled = true;
  EXPECT_EQ(DirectoryFilter(q, now), "(&(objectCategory=computer))");
  q.includeDisabled = false;
  q.maxAgeDays = 90;
  // File times count 100 ns steps, and a day has 86400 s of 10,000,000 steps, so 864000000000.
  // Ninety days before now gives 134348976000000000.
  const int64_t since = FileTimeOf(now) - 90LL * 864000000000LL;
  // since is computed with FileTimeOf() itself, so an error there would show on both sides of the
  // filter comparison. The literal checks it on its own: (1798200000 + 11644473600) s times
  // 10,000,000.
  EXPECT_EQ(FileTimeOf(now), 134426736000000000LL);
  EXPECT_EQ(DirectoryFilter(q, now),
            "(&(objectCategory=computer)(!(userAccountControl:1.2.840.113556.1.4.803:=2))"
            "(lastLogonTimestamp>=" +
                std::to_string(since) + "))");
}

TEST(DirectoryRows, Assembly) {
  EXPECT_EQ(FileTimeDate(0), "");
  EXPECT_EQ(FileTimeDate(-5), "");
  EXPECT_EQ(FileTimeDate(133000000000000000LL), "2022-06-18");
  EXPECT_EQ(FileTimeDate(116444736000000000LL), "1970-01-01");
  // One step before 1970 must already be the day before. A division that rounds toward zero would
  // give 1970-01-01 for it.
  EXPECT_EQ(FileTimeDate(116444735999999999LL), "1969-12-31");
  EXPECT_EQ(FileTimeDate(9223372036854775807LL), "");  // "never" in some attributes

  auto row = ComputerOf(Computer("", "PC7", "133000000000000000"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, "PC7");  // no dNSHostName: the cn
  EXPECT_EQ(row->lastLogon, "2022-06-18");
  // A stamp that is not a number costs the row its date only; the computer stays in the list.
  row = ComputerOf(Computer("pc7.corp.test", "PC7", "junk"));
  EXPECT_EQ(row->name, "pc7.corp.test");
  EXPECT_EQ(row->lastLogon, "");
  EXPECT_FALSE(ComputerOf(DirectoryEntry{"CN=x", {{"description", {"d"}}}}));

  std::vector<DirectoryComputer> list;
  for (const char* name :
       {"pc10.corp.test", "PC2.corp.test", "Pc1.corp.test", "pc2.corp.test", "a.corp.test"}) {
    list.emplace_back();
    list.back().name = name;
  }
  SortComputers(list);
  std::vector<std::string> names;
  for (const auto& c : list) names.push_back(c.name);
  // Case is ignored and digits are compared as characters, so pc10 comes before PC2. Pc1 comes
  // before pc10 because '.' sorts below '0'.
  EXPECT_EQ(names, (std::vector<std::string>{"a.corp.test", "Pc1.corp.test", "pc10.corp.test",
                                             "PC2.corp.test", "pc2.corp.test"}));

  // The domain stands before a backslash but after an @, and both forms must end up in the same
  // two fields.
  const DirectoryAccount down = ParseAccount("CORP\\Иван", "p");
  EXPECT_EQ(down.domain, "CORP");
  EXPECT_EQ(down.user, "Иван");
  const DirectoryAccount upn = ParseAccount("ivan@corp.test", "p");
  EXPECT_EQ(upn.domain, "corp.test");
  EXPECT_EQ(upn.user, "ivan");
}

TEST(DirectoryServerText, Forms) {
  struct Case {
    const char* text;
    bool ok;
    const char* server;
    uint16_t port;
    bool ldaps;
  };
  const Case cases[] = {
      {"", true, "", 0, false},
      {"  dc1.corp.test ", true, "dc1.corp.test", 0, false},
      {"dc1:3268", true, "dc1", 3268, false},
      {"LDAPS://dc1.corp.test", true, "dc1.corp.test", 0, true},
      {"ldaps://10.0.0.5:3269/", true, "10.0.0.5", 3269, true},
      {"ldap://dc1", true, "dc1", 0, false},
      {"[::1]:636", true, "::1", 636, false},
      {"fe80::1", true, "fe80::1", 0, false},  // a bare IPv6 address has no port
      {"dc1:0", false, "", 0, false},
      {"dc1:70000", false, "", 0, false},
      {"dc1:x", false, "", 0, false},
      {"ldaps://", false, "", 0, false},
      {"dc 1", false, "", 0, false},
      {"[::1", false, "", 0, false},
  };
  for (const Case& c : cases) {
    DirectoryQuery q;
    // A marker that shows whether the server was written: refused text must leave it alone, while
    // accepted text replaces it, even the empty text, which sets an empty server.
    q.server = "before";
    EXPECT_EQ(ParseServerText(c.text, q), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(q.server, "before") << c.text;
      continue;
    }
    EXPECT_EQ(q.server, c.server) << c.text;
    EXPECT_EQ(q.port, c.port) << c.text;
    EXPECT_EQ(q.ldaps, c.ldaps) << c.text;
  }
}

}  // namespace
}  // namespace tallix::net
