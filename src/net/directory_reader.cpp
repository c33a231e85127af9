/*
 * Lists the computers of a directory over a DirectorySession: it opens and binds the session,
 * settles the search base, then reads the result page by page and hands the rows to the caller's
 * callbacks. ReadDirectory drives a Reader through Open, Bind, Base and Search in that order,
 * since each step works on the session as the one before left it, and the messages quote the
 * server name that Open composes. Failures leave as EDirectoryError, while a stop asked for by the
 * caller returns normally with a mark in the result. The free functions turn text, times and
 * entries into the query and its rows without a session.
 */
#include "net/directory_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tallix::net {

namespace {

using namespace ldap_result;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameAscii(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// The FILETIME of 1970-01-01: 369 years of 100 ns ticks.
constexpr int64_t kUnixEpochFileTime = 116444736000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;

// The library's text for a code, the code itself and the server's own words, as one reason.
std::string Reason(DirectorySession& session, int code) {
  std::string text = session.ErrorText(code);
  std::string reason =
      text.empty() ? "код " + std::to_string(code) : text + ", код " + std::to_string(code);
  const std::string server = session.ServerMessage();
  if (!server.empty()) reason += ": " + server;
  return reason;
}

// Codes that mean the server could not be reached or was in no state to serve. A caller with a
// more exact message for one of them must test it first, as FailSearch does for kTimeout.
bool Unreachable(int code) {
  return code == kServerDown || code == kConnectError || code == kTimeout || code == kUnavailable ||
         code == kBusy;
}

[[noreturn]] void Fail(const std::string& message) { throw EDirectoryError(message); }

// Holds references, so the session, query and limits must outlive it. where_ is filled by Open and
// base_ by Search; before that, a message would name an empty server or base.
class Reader {
 public:
  Reader(DirectorySession& session, const DirectoryQuery& query, const DirectoryLimits& limits)
      : session_(session), query_(query), limits_(limits) {}

  void Open(DirectoryResult& result) {
    std::string host = query_.server;
    if (host.empty()) {
      std::string reason;
      host = session_.DomainController(reason);
      if (host.empty())
        Fail("Контроллер домена не найден: компьютер не входит в домен" +
             (reason.empty() ? std::string() : " (" + reason + ")") +
             ". Укажите сервер каталога (" + query_.serverSetting + ").");
    }
    const uint16_t port = query_.port ? query_.port : (query_.ldaps ? 636 : 389);
    where_ = host + ":" + std::to_string(port);
    result.server = where_;

    if (const int rc = session_.Open(host, port, query_.ldaps); rc != kSuccess) {
      if (Unreachable(rc)) FailUnreachable(rc);
      Fail("Соединение с сервером каталога " + where_ + " не создано (" + Reason(session_, rc) +
           ").");
    }
    Require(SessionOption::kProtocolVersion3, "LDAP_OPT_PROTOCOL_VERSION");
    // A search at the domain root otherwise follows the Configuration partition's referral to
    // a DNS name, and can hang there.
    Require(SessionOption::kReferralsOff, "LDAP_OPT_REFERRALS");
    if (!query_.ldaps) {
      // Signing and sealing must be asked for before the bind. A client that cannot do
      // either answers "not supported" and binds all the same; nothing else is let pass.
      Allow(SessionOption::kSign, "LDAP_OPT_SIGN");
      Allow(SessionOption::kEncrypt, "LDAP_OPT_ENCRYPT");
    }
    if (const int rc = session_.Connect(limits_.connectSeconds); rc != kSuccess)
      FailUnreachable(rc);
  }

  void Bind() {
    int rc;
    // The two binds read different fields: the simple one gets accountText as the user wrote it,
    // the Negotiate one the parsed account, so a query with an account needs both filled. A null
    // account stands for the current user, who goes through Negotiate even with TLS.
    if (query_.ldaps && query_.account) {
      rc = session_.BindSimple(query_.accountText, query_.account->password);
    } else {
      // Never a simple bind without TLS: the password would cross the network in the clear,
      // and the domain controllers of today refuse it anyway.
      rc = session_.BindNegotiate(query_.account ? &*query_.account : nullptr);
    }
    if (rc == kSuccess) return;
    const std::string who =
        query_.account ? "«" + query_.accountText + "»" : "текущего пользователя";
    if (rc == kStrongAuthRequired || rc == kConfidentialityRequired)
      Fail("Сервер каталога " + where_ + " требует защищенного входа (" + Reason(session_, rc) +
           "). Используйте вход Negotiate на порту 389 или LDAPS (" + query_.ldapsSetting +
           ", порт 636).");
    if (rc == kInvalidCredentials)
      Fail("Сервер каталога " + where_ + " не принял учетную запись " + who + " (" +
           Reason(session_, rc) +
           "). Проверьте имя (ДОМЕН\\имя или имя@домен) и пароль, и что учетная запись не "
           "заблокирована.");
    if (Unreachable(rc)) FailUnreachable(rc);
    if (rc == kAuthMethodNotSupported || rc == kAuthUnknown || rc == kInappropriateAuth ||
        rc == kNotSupported)
      Fail("Сервер каталога " + where_ + " не принял способ входа (" + Reason(session_, rc) +
           "). С учетной записью домена используйте LDAPS (" + query_.ldapsSetting + ").");
    Fail("Вход на сервер каталога " + where_ + " от имени " + who + " не удался (" +
         Reason(session_, rc) + ").");
  }

  std::string Base() {
    if (!query_.base.empty()) return query_.base;
    std::vector<std::string> values;
    const int rc = session_.ReadRootAttribute("defaultNamingContext", limits_.pageSeconds, values);
    if (rc != kSuccess) {
      if (Unreachable(rc)) FailUnreachable(rc);
      Fail("Корневая запись (RootDSE) сервера каталога " + where_ + " не прочитана (" +
           Reason(session_, rc) + "). Укажите базу поиска (" + query_.baseSetting + ").");
    }
    if (values.empty() || values.front().empty())
      Fail("Сервер каталога " + where_ +
           " не назвал имя домена (defaultNamingContext): это не контроллер домена? Укажите "
           "базу поиска (" +
           query_.baseSetting + ").");
    return values.front();
  }

  void Search(const std::string& base, const std::string& filter, const DirectoryProgress& progress,
              const std::function<std::chrono::steady_clock::time_point()>& clock,
              DirectoryResult& result) {
    base_ = base;
    // One deadline covers the whole listing, the start of the search included; connecting and
    // binding come before it and do not count.
    const auto deadline = clock() + std::chrono::seconds(limits_.totalSeconds);
    if (const int rc = session_.StartPagedSearch(base, filter, kDirectoryAttributes,
                                                 limits_.pageSize, limits_.pageSeconds);
        rc != kSuccess)
      FailSearch(rc, result.found);
    std::vector<DirectoryEntry> entries;
    for (;;) {
      // A stop takes effect between pages, not during one. Rows already handed over stay counted
      // in found, and the result is returned without an error.
      if (progress.stopRequested && progress.stopRequested()) {
        result.stopped = true;
        return;
      }
      // The cast drops fractions, so less than a full second left counts as none, and the timeout
      // passed to NextPage is at least 1 for positive limits. With limits of 120 and 30 seconds, a
      // page asked for after 105 seconds gets 15.
      const auto left =
          std::chrono::duration_cast<std::chrono::seconds>(deadline - clock()).count();
      if (left <= 0)
        Fail("Список компьютеров сервера каталога " + where_ + " не получен за " +
             std::to_string(limits_.totalSeconds) + " с (найдено " + std::to_string(result.found) +
             "). Сузьте базу поиска (" + query_.baseSetting + ") или повторите позже.");
      const int timeout = static_cast<int>(std::min<int64_t>(limits_.pageSeconds, left));
      entries.clear();
      const int rc = session_.NextPage(timeout, entries);
      // This code is the normal end of the list, and the only one that ends the search without an
      // error. Entries are not looked at here, so the last page must have come with kSuccess.
      if (rc == kNoResultsReturned) return;
      // The count in the message takes in the entries of the broken page, though none of them are
      // passed on. Pages before it have already gone to onRows, so a caller that wants no partial
      // list must drop those rows when this throws.
      if (rc != kSuccess) FailSearch(rc, result.found + entries.size());
      std::vector<DirectoryComputer> rows;
      rows.reserve(entries.size());
      for (const DirectoryEntry& entry : entries)
        if (auto row = ComputerOf(entry)) rows.push_back(std::move(*row));
      // Counted before the move below, which may leave rows empty. Entries without a name give no
      // row and are not counted.
      result.found += rows.size();
      if (progress.onRows && !rows.empty()) progress.onRows(std::move(rows));
      if (progress.onFound) progress.onFound(result.found);
    }
  }

 private:
  // An option the session must take.
  void Require(SessionOption option, const char* name) {
    if (const int rc = session_.SetOption(option); rc != kSuccess)
      Fail(std::string("Клиент LDAP не принял параметр ") + name + " (" + Reason(session_, rc) +
           ").");
  }
  // Signing and sealing: "not supported" means this client cannot, and the bind goes on.
  void Allow(SessionOption option, const char* name) {
    const int rc = session_.SetOption(option);
    if (rc != kSuccess && rc != kNotSupported)
      Fail(std::string("Клиент LDAP не принял параметр ") + name + " (" + Reason(session_, rc) +
           ").");
  }

  [[noreturn]] void FailUnreachable(int rc) {
    Fail("Сервер каталога " + where_ + " недоступен (" + Reason(session_, rc) +
         "). Проверьте имя сервера и порт (389; 636 для LDAPS) и что сервер работает.");
  }

  [[noreturn]] void FailSearch(int rc, size_t found) {
    // kTimeout is also an Unreachable code, so that general test has to come after the time test,
    // or a slow search would be reported as a server out of reach. A referral counts as a wrong
    // base because Open turned the following of referrals off.
    if (rc == kNoSuchObject || rc == kInvalidDnSyntax || rc == kReferral)
      Fail("База поиска «" + base_ + "» не найдена на сервере каталога " + where_ + " (" +
           Reason(session_, rc) + "). Проверьте ее имя (например OU=Computers,DC=corp,DC=test).");
    if (rc == kSizeLimitExceeded || rc == kAdminLimitExceeded)
      Fail("Сервер каталога " + where_ + " прервал список после " + std::to_string(found) +
           " компьютеров: превышен предел размера ответа (" + Reason(session_, rc) +
           "). Неполный список не используется. Сузьте базу поиска (" + query_.baseSetting +
           ") или попросите администратора домена проверить MaxPageSize.");
    if (rc == kTimeLimitExceeded || rc == kTimeout)
      Fail("Сервер каталога " + where_ + " не ответил вовремя (" + Reason(session_, rc) +
           "). Сузьте базу поиска (" + query_.baseSetting + ") или повторите позже.");
    if (rc == kInsufficientRights)
      Fail("Учетной записи не разрешено читать компьютеры в «" + base_ + "» на сервере " + where_ +
           " (" + Reason(session_, rc) + ").");
    if (rc == kFilterError)
      Fail("Сервер каталога " + where_ + " не принял фильтр поиска (" + Reason(session_, rc) +
           ").");
    if (Unreachable(rc)) FailUnreachable(rc);
    Fail("Поиск компьютеров на сервере каталога " + where_ + " не удался (" + Reason(session_, rc) +
         ").");
  }

  DirectorySession& session_;
  const DirectoryQuery& query_;
  const DirectoryLimits& limits_;
  std::string where_;
  std::string base_;
};

}  // namespace

const std::vector<std::string> kDirectoryAttributes = {"dNSHostName", "cn", "operatingSystem",
                                                       "lastLogonTimestamp", "description"};

std::string DirectoryEntry::First(const std::string& name) const {
  for (const auto& [attribute, values] : attributes)
    if (SameAscii(attribute, name)) return values.empty() ? std::string() : values.front();
  return {};
}

int64_t FileTimeOf(std::chrono::system_clock::time_point t) {
  const auto ticks =
      std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count() * 10;
  return kUnixEpochFileTime + ticks;
}

std::string FileTimeDate(int64_t fileTime) {
  // Up to the year 9999; beyond it the text would no longer have four digits.
  constexpr int64_t kLast = 2650467743999999999LL;
  if (fileTime <= 0 || fileTime > kLast) return {};
  // Division rounds toward zero, but a day before 1970 needs rounding down, hence the 1 taken off
  // for a negative remainder. FILETIME 1 lies just after 1601-01-01 began: the quotient is
  // -134773, the remainder negative, and day -134774 is 1601-01-01.
  const int64_t days = (fileTime - kUnixEpochFileTime) / kTicksPerDay -
                       ((fileTime - kUnixEpochFileTime) % kTicksPerDay < 0 ? 1 : 0);
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

std::string DirectoryFilter(const DirectoryQuery& query,
                            std::chrono::system_clock::time_point now) {
  std::string terms = "(objectCategory=computer)";
  // Bit 2 of userAccountControl: the account is disabled (LDAP_MATCHING_RULE_BIT_AND).
  if (!query.includeDisabled) terms += "(!(userAccountControl:1.2.840.113556.1.4.803:=2))";
  if (query.maxAgeDays) {
    // The limit counts back from now in ticks: 30 days are 25920000000000. A computer without
    // lastLogonTimestamp does not match a >= term, so setting an age also leaves out those that
    // have no such stamp.
    const int64_t since = FileTimeOf(now) - static_cast<int64_t>(*query.maxAgeDays) * kTicksPerDay;
    terms += "(lastLogonTimestamp>=" + std::to_string(since) + ")";
  }
  return "(&" + terms + ")";
}

DirectoryAccount ParseAccount(const std::string& text, const std::string& password) {
  DirectoryAccount account;
  account.password = password;
  if (const size_t slash = text.find('\\'); slash != std::string::npos) {
    account.domain = text.substr(0, slash);
    account.user = text.substr(slash + 1);
  } else if (const size_t at = text.rfind('@'); at != std::string::npos && at > 0) {
    // The UPN form goes as name and DNS domain: Kerberos and NTLM both take that, where an
    // NTLM client may not take a UPN with no domain.
    account.user = text.substr(0, at);
    account.domain = text.substr(at + 1);
  } else {
    account.user = text;
  }
  return account;
}

bool ParseServerText(const std::string& text, DirectoryQuery& query) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  std::string rest = text.substr(begin, end - begin);
  bool ldaps = false;
  auto lowered = rest;
  for (char& c : lowered) c = AsciiLower(c);
  if (lowered.rfind("ldaps://", 0) == 0) {
    ldaps = true;
    rest.erase(0, 8);
  } else if (lowered.rfind("ldap://", 0) == 0) {
    rest.erase(0, 7);
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string host = rest;
  uint16_t port = 0;
  size_t colon = std::string::npos;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    host = rest.substr(1, close - 1);
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') return false;
      colon = close + 1;
    }
  } else if (rest.find(':') != std::string::npos && rest.find(':') == rest.rfind(':')) {
    // Exactly one colon splits host from port. With two or more and no brackets the text is taken
    // as an IPv6 address: it stays whole as the host, and port remains 0.
    colon = rest.find(':');
    host = rest.substr(0, colon);
  }
  if (colon != std::string::npos) {
    const std::string digits = rest.substr(colon + 1);
    unsigned value = 0;
    // from_chars takes no leading blank or plus sign and stops at the first character that is no
    // digit, so the end must be reached: "389x" is refused. Port 0 is refused because in a query
    // it marks the default.
    const auto [p, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || p != digits.data() + digits.size() ||
        value == 0 || value > 65535)
      return false;
    port = static_cast<uint16_t>(value);
  }
  if (host.empty() && (ldaps || port)) return false;
  for (char c : host)
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '\\') return false;
  query.server = host;
  query.port = port;
  query.ldaps = ldaps;
  return true;
}

std::optional<DirectoryComputer> ComputerOf(const DirectoryEntry& entry) {
  DirectoryComputer row;
  row.name = entry.First("dNSHostName");
  if (row.name.empty()) row.name = entry.First("cn");
  if (row.name.empty()) return std::nullopt;
  row.operatingSystem = entry.First("operatingSystem");
  row.description = entry.First("description");
  row.dn = entry.dn;
  const std::string stamp = entry.First("lastLogonTimestamp");
  int64_t ticks = 0;
  // The stamp must be a whole number to count. A missing, partial or overflowing one, or a 0,
  // leaves lastLogon empty and keeps the row.
  const auto [end, error] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), ticks);
  if (error == std::errc() && end == stamp.data() + stamp.size())
    row.lastLogon = FileTimeDate(ticks);
  return row;
}

void SortComputers(std::vector<DirectoryComputer>& computers) {
  auto key = [](const std::string& s) {
    std::string k = s;
    for (char& c : k) c = AsciiLower(c);
    return k;
  };
  // Sorts pairs of lowered name and index, so each name is lowered once and no row moves while the
  // comparison still reads computers. Rows "b", "a", "A" come out as A, a, b, since capitals sort
  // first among names equal but for case.
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(computers.size());
  for (size_t i = 0; i < computers.size(); ++i) keys.emplace_back(key(computers[i].name), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    if (computers[a.second].name != computers[b.second].name)
      return computers[a.second].name < computers[b.second].name;
    // The index decides between identical names and so keeps their given order, which std::sort
    // alone does not promise.
    return a.second < b.second;
  });
  std::vector<DirectoryComputer> sorted;
  sorted.reserve(computers.size());
  for (const auto& k : keys) sorted.push_back(std::move(computers[k.second]));
  computers = std::move(sorted);
}

DirectoryResult ReadDirectory(DirectorySession& session, const DirectoryQuery& query,
                              const DirectoryProgress& progress, const DirectoryLimits& limits,
                              const std::function<std::chrono::steady_clock::time_point()>& clock,
                              std::chrono::system_clock::time_point now) {
  DirectoryResult result;
  Reader reader(session, query, limits);
  reader.Open(result);
  reader.Bind();
  result.base = reader.Base();
  reader.Search(result.base, DirectoryFilter(query, now), progress, clock, result);
  return result;
}

}  // namespace tallix::net
