#pragma once
// The computers of an Active Directory domain, as a host source: the query the domain
// controllers of today accept (a Negotiate bind signed and sealed on 389, or TLS on 636; the
// paged-results control; no referrals), each page's computers as rows, and errors that say
// what went wrong and what to do about it. Written against DirectorySession, so that the
// window, tallixctl and the tests share it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "net/directory_session.h"

namespace tallix::net {

TALLIX_EXCEPTION(EDirectoryError, Exception);

struct DirectoryQuery {
  std::string server;  // name or address; "" for this machine's domain controller
  uint16_t port = 0;   // 0: 636 with TLS, else 389
  bool ldaps = false;
  std::string base;  // "" for the RootDSE's defaultNamingContext
  // The account; without it the current user's credentials (Negotiate). With TLS an account
  // binds simply; on 389 it always goes through Negotiate.
  std::optional<DirectoryAccount> account;
  std::string accountText;        // the account as the user wrote it, for messages
  std::optional<int> maxAgeDays;  // only computers that logged on within so many days
  bool includeDisabled = false;
  // Where the user sets the server, the base and TLS, for the remedies the messages name.
  std::string serverSetting = "--server";
  std::string baseSetting = "--base";
  std::string ldapsSetting = "--ldaps";
};

struct DirectoryLimits {
  int connectSeconds = 10;
  int pageSeconds = 30;
  int totalSeconds = 120;
  unsigned pageSize = 500;
};

struct DirectoryComputer {
  std::string name;  // dNSHostName, else cn
  std::string operatingSystem;
  std::string lastLogon;  // YYYY-MM-DD (UTC), "" when never
  std::string description;
  std::string dn;
};

// The attributes asked of each computer.
extern const std::vector<std::string> kDirectoryAttributes;

// A FILETIME (100 ns ticks since 1601-01-01 UTC) of a moment.
int64_t FileTimeOf(std::chrono::system_clock::time_point t);
// "YYYY-MM-DD" of a FILETIME's UTC day; "" for 0, negative or out of range.
std::string FileTimeDate(int64_t fileTime);
// The search filter: enabled computers (or all with includeDisabled), and with maxAgeDays
// those whose lastLogonTimestamp is at least `now` minus that many days.
std::string DirectoryFilter(const DirectoryQuery& query, std::chrono::system_clock::time_point now);
// "DOMAIN\name" or "name@domain" as the Negotiate bind takes it.
DirectoryAccount ParseAccount(const std::string& text, const std::string& password);
// The window's server field: "host", "host:port", "ldaps://host[:port]" or "ldap://..." (an
// IPv6 address in brackets); "" for this machine's domain controller. Sets server, port and
// ldaps of `query`; false (and `query` unchanged) for text that is none of these.
bool ParseServerText(const std::string& text, DirectoryQuery& query);
// The row of an entry; nullopt for an entry with neither dNSHostName nor cn.
std::optional<DirectoryComputer> ComputerOf(const DirectoryEntry& entry);
// By name without regard to Latin case, then as written.
void SortComputers(std::vector<DirectoryComputer>& computers);

struct DirectoryProgress {
  std::function<bool()> stopRequested;  // asked before every page
  // Each page's computers, in the server's order.
  std::function<void(std::vector<DirectoryComputer>&&)> onRows;
  // After each page: the computers found so far.
  std::function<void(size_t found)> onFound;
};

struct DirectoryResult {
  size_t found = 0;
  bool stopped = false;
  std::string server;  // the server asked, with its port
  std::string base;
};

// Binds and lists. Every failure is an EDirectoryError whose message names the server, the
// cause and the remedy; nothing is reported as a short list (a server that stops the search
// early, "size limit exceeded", is a failure). `clock` measures the time limits.
DirectoryResult ReadDirectory(
    DirectorySession& session, const DirectoryQuery& query, const DirectoryProgress& progress,
    const DirectoryLimits& limits = {},
    const std::function<std::chrono::steady_clock::time_point()>& clock =
        std::chrono::steady_clock::now,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace tallix::net
