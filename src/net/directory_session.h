#pragma once
// The LDAP client as the directory reader needs it: open, set the few options, connect, bind,
// read the RootDSE, and a paged search. The Windows backend speaks wldap32 (its wide
// functions); tests put fakes in its place. Every call answers with an LDAP result code (the
// protocol's, or the client library's own from 0x51 on), so that the reader, not the backend,
// decides what each answer means.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tallix::net {

// The result codes the reader tells apart (RFC 4511, and the client codes of the platform's
// LDAP library).
namespace ldap_result {
inline constexpr int kSuccess = 0x00;
inline constexpr int kOperationsError = 0x01;
inline constexpr int kTimeLimitExceeded = 0x03;
inline constexpr int kSizeLimitExceeded = 0x04;
inline constexpr int kAuthMethodNotSupported = 0x07;
inline constexpr int kStrongAuthRequired = 0x08;
inline constexpr int kReferral = 0x0a;
inline constexpr int kAdminLimitExceeded = 0x0b;
inline constexpr int kConfidentialityRequired = 0x0d;
inline constexpr int kNoSuchObject = 0x20;
inline constexpr int kInvalidDnSyntax = 0x22;
inline constexpr int kInappropriateAuth = 0x30;
inline constexpr int kInvalidCredentials = 0x31;
inline constexpr int kInsufficientRights = 0x32;
inline constexpr int kBusy = 0x33;
inline constexpr int kUnavailable = 0x34;
inline constexpr int kUnwillingToPerform = 0x35;
inline constexpr int kServerDown = 0x51;
inline constexpr int kLocalError = 0x52;
inline constexpr int kTimeout = 0x55;
inline constexpr int kAuthUnknown = 0x56;
inline constexpr int kFilterError = 0x57;
inline constexpr int kUserCancelled = 0x58;
inline constexpr int kConnectError = 0x5b;
inline constexpr int kNotSupported = 0x5c;
inline constexpr int kNoResultsReturned = 0x5e;
}  // namespace ldap_result

enum class SessionOption {
  kProtocolVersion3,  // LDAP_OPT_PROTOCOL_VERSION 3
  kReferralsOff,      // LDAP_OPT_REFERRALS off
  kSign,              // LDAP_OPT_SIGN on: the Negotiate bind signs every message
  kEncrypt,           // LDAP_OPT_ENCRYPT on: and seals it
};

// An account for the Negotiate bind: "DOMAIN\name" and "name@domain" give user and domain.
struct DirectoryAccount {
  std::string user;
  std::string domain;
  std::string password;
};

// One entry of a search: its DN and the values of the attributes asked for (as UTF-8; names
// as the server spells them).
struct DirectoryEntry {
  std::string dn;
  std::vector<std::pair<std::string, std::vector<std::string>>> attributes;

  // The first value of `name` (any case), or "" when the entry has none.
  std::string First(const std::string& name) const;
};

class DirectorySession {
 public:
  virtual ~DirectorySession() = default;

  // The domain controller of this machine's domain (DsGetDcName); "" on a machine in no
  // domain. `reason` gets the system's text when the answer was a failure.
  virtual std::string DomainController(std::string& reason) = 0;
  // Makes the session for `host` and `port`, with TLS from the start when `tls`.
  virtual int Open(const std::string& host, uint16_t port, bool tls) = 0;
  virtual int SetOption(SessionOption option) = 0;
  virtual int Connect(int timeoutSeconds) = 0;
  // Negotiate (Kerberos or NTLM, as the two sides agree); nullptr: the current user's own
  // credentials.
  virtual int BindNegotiate(const DirectoryAccount* account) = 0;
  // A simple bind: the reader asks for it over TLS only.
  virtual int BindSimple(const std::string& user, const std::string& password) = 0;
  // The values of one attribute of the RootDSE.
  virtual int ReadRootAttribute(const std::string& name, int timeoutSeconds,
                                std::vector<std::string>& values) = 0;
  // A subtree search under `base` with the paged-results control, `pageSize` entries a page.
  virtual int StartPagedSearch(const std::string& base, const std::string& filter,
                               const std::vector<std::string>& attributes, unsigned pageSize,
                               int pageTimeoutSeconds) = 0;
  // The next page into `entries` (replaced); kNoResultsReturned after the last page. A page
  // that the server ended with an error gives that error (its entries may be there too).
  virtual int NextPage(int timeoutSeconds, std::vector<DirectoryEntry>& entries) = 0;
  // The client library's text for a code; "" when it has none.
  virtual std::string ErrorText(int code) = 0;
  // The server's own words about the last failure (the diagnostic message), "" when none.
  virtual std::string ServerMessage() = 0;
};

}  // namespace tallix::net
