/*
 * Talks to an LDAP directory through wldap32 and hands the answers back as UTF-8 text and vectors.
 * One session holds one connection: Open creates the handle, SetOption adjusts it, Connect reaches
 * the server, a bind logs on, and then a root attribute or a paged search can be read.
 * StartPagedSearch keeps the page size and attribute names that the NextPage calls after it need.
 * The int results are LDAP codes, which ErrorText puts into words; small owner types free the
 * library's messages and wipe password copies on every way out.
 */
#include "backends/ldap/ldap_session.h"

#include <windows.h>
// clang-format off
#include <rpc.h>
#include <winldap.h>
#include <dsgetdc.h>
#include <lm.h>
// clang-format on

#include "files/system_error_text.h"
#include "platform/wide.h"

namespace tallix::backends {

namespace {

using net::DirectoryAccount;
using net::DirectoryEntry;
using net::SessionOption;

// The wide text in a buffer of its own: the W functions take non-const pointers.
std::wstring W(const std::string& utf8) { return platform::Wide(utf8); }

std::string Utf8(const wchar_t* text) { return text ? platform::Narrow(text) : std::string(); }

// A wide text that held a password, wiped before its memory goes back.
class SecretText {
 public:
  explicit SecretText(const std::string& utf8) : text_(platform::Wide(utf8)) {}
  // SecureZeroMemory, because a compiler may drop a plain fill of memory that nothing reads again.
  // It counts bytes: 8 characters are 16.
  ~SecretText() { SecureZeroMemory(text_.data(), text_.size() * sizeof(wchar_t)); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  wchar_t* Data() { return text_.data(); }
  ULONG Size() const { return static_cast<ULONG>(text_.size()); }

 private:
  std::wstring text_;
};

// One owned array of attribute names, null-terminated as the search functions want it.
class NameArray {
 public:
  explicit NameArray(const std::vector<std::string>& names) {
    for (const std::string& n : names) texts_.push_back(W(n));
    // Pointers are taken in a second loop, once texts_ has its final size: a push_back that moves
    // the strings would leave earlier pointers dangling, above all for short texts stored inside
    // the string object itself.
    for (std::wstring& t : texts_) pointers_.push_back(t.data());
    pointers_.push_back(nullptr);
  }
  PWCHAR* Data() { return pointers_.data(); }

 private:
  std::vector<std::wstring> texts_;
  std::vector<PWCHAR> pointers_;
};

class MessageOwner {
 public:
  MessageOwner() = default;
  ~MessageOwner() {
    if (message_) ldap_msgfree(message_);
  }
  MessageOwner(const MessageOwner&) = delete;
  MessageOwner& operator=(const MessageOwner&) = delete;
  // The library writes its message pointer here and the destructor frees it. Use a new owner for
  // each call, as a second write would lose the first message.
  LDAPMessage** Out() { return &message_; }
  LDAPMessage* Get() const { return message_; }

 private:
  LDAPMessage* message_ = nullptr;
};

// An attribute the entry lacks comes back from the library as null and gives an empty vector. The
// values are copied before the library's array is freed as a whole.
std::vector<std::string> Values(LDAP* ld, LDAPMessage* entry, const wchar_t* name) {
  std::vector<std::string> out;
  PWCHAR* values = ldap_get_valuesW(ld, entry, const_cast<PWCHAR>(name));
  if (!values) return out;
  for (PWCHAR* v = values; *v; ++v) out.push_back(Utf8(*v));
  ldap_value_freeW(values);
  return out;
}

class WldapSession : public net::DirectorySession {
 public:
  ~WldapSession() override {
    // The search belongs to the connection, so it is given up before ldap_unbind frees ld_.
    if (search_) ldap_search_abandon_page(ld_, search_);
    if (ld_) ldap_unbind(ld_);
  }

  std::string DomainController(std::string& reason) override {
    PDOMAIN_CONTROLLER_INFOW info = nullptr;
    // Null names ask for this computer and its own domain, so this works before Open.
    const DWORD rc = DsGetDcNameW(nullptr, nullptr, nullptr, nullptr,
                                  DS_DIRECTORY_SERVICE_REQUIRED | DS_RETURN_DNS_NAME, &info);
    if (rc != ERROR_SUCCESS || !info) {
      reason = SystemErrorText(rc);
      return {};
    }
    std::string name = Utf8(info->DomainControllerName);
    NetApiBufferFree(info);
    // The name comes with two leading backslashes, which a host name for Open must not have:
    // \\dc1.corp becomes dc1.corp.
    if (name.rfind("\\\\", 0) == 0) name.erase(0, 2);
    return name;
  }

  int Open(const std::string& host, uint16_t port, bool tls) override {
    std::wstring h = W(host);
    // Neither call contacts the server yet, which leaves room for SetOption before Connect.
    ld_ = tls ? ldap_sslinitW(h.data(), port, 1) : ldap_initW(h.data(), port);
    if (!ld_) return static_cast<int>(LdapGetLastError());
    return LDAP_SUCCESS;
  }

  int SetOption(SessionOption option) override {
    switch (option) {
      case SessionOption::kProtocolVersion3: {
        // The version goes in by address, while the on and off constants below are passed as the
        // pointer value itself.
        ULONG version = LDAP_VERSION3;
        return static_cast<int>(ldap_set_optionW(ld_, LDAP_OPT_PROTOCOL_VERSION, &version));
      }
      case SessionOption::kReferralsOff:
        return static_cast<int>(ldap_set_optionW(ld_, LDAP_OPT_REFERRALS, LDAP_OPT_OFF));
      case SessionOption::kSign:
        return static_cast<int>(ldap_set_optionW(ld_, LDAP_OPT_SIGN, LDAP_OPT_ON));
      case SessionOption::kEncrypt:
        return static_cast<int>(ldap_set_optionW(ld_, LDAP_OPT_ENCRYPT, LDAP_OPT_ON));
    }
    return LDAP_PARAM_ERROR;
  }

  int Connect(int timeoutSeconds) override {
    l_timeval timeout{timeoutSeconds, 0};
    return static_cast<int>(ldap_connect(ld_, &timeout));
  }

  // A null account logs on as the user the process runs as. Otherwise the identity only points
  // into the local strings, which must live until the synchronous bind returns; the password copy
  // is wiped right after.
  int BindNegotiate(const DirectoryAccount* account) override {
    if (!account) return static_cast<int>(ldap_bind_sW(ld_, nullptr, nullptr, LDAP_AUTH_NEGOTIATE));
    std::wstring user = W(account->user), domain = W(account->domain);
    SecretText password(account->password);
    SEC_WINNT_AUTH_IDENTITY_W identity{};
    identity.User = reinterpret_cast<unsigned short*>(user.data());
    identity.UserLength = static_cast<unsigned long>(user.size());
    // An empty domain goes as null, meaning none given. The lengths count characters, without the
    // terminator.
    identity.Domain = domain.empty() ? nullptr : reinterpret_cast<unsigned short*>(domain.data());
    identity.DomainLength = static_cast<unsigned long>(domain.size());
    identity.Password = reinterpret_cast<unsigned short*>(password.Data());
    identity.PasswordLength = password.Size();
    identity.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
    return static_cast<int>(
        ldap_bind_sW(ld_, nullptr, reinterpret_cast<PWCHAR>(&identity), LDAP_AUTH_NEGOTIATE));
  }

  int BindSimple(const std::string& user, const std::string& password) override {
    std::wstring u = W(user);
    SecretText p(password);
    return static_cast<int>(ldap_simple_bind_sW(ld_, u.data(), p.Data()));
  }

  int ReadRootAttribute(const std::string& name, int timeoutSeconds,
                        std::vector<std::string>& values) override {
    NameArray attributes({name});
    // An empty base with base scope addresses the server's root entry, which every filter on
    // objectClass matches.
    std::wstring base, filter = L"(objectClass=*)";
    l_timeval timeout{timeoutSeconds, 0};
    MessageOwner result;
    const ULONG rc =
        ldap_search_ext_sW(ld_, base.data(), LDAP_SCOPE_BASE, filter.data(), attributes.Data(), 0,
                           nullptr, nullptr, &timeout, 1, result.Out());
    if (rc != LDAP_SUCCESS) return static_cast<int>(rc);
    const std::wstring wide = W(name);
    // Without an entry `values` stays as the caller passed it; an entry that lacks the attribute
    // empties it.
    if (LDAPMessage* entry = ldap_first_entry(ld_, result.Get()))
      values = Values(ld_, entry, wide.c_str());
    return LDAP_SUCCESS;
  }

  int StartPagedSearch(const std::string& base, const std::string& filter,
                       const std::vector<std::string>& attributes, unsigned pageSize,
                       int pageTimeoutSeconds) override {
    attributes_ = attributes;
    wideAttributes_.clear();
    for (const std::string& a : attributes) wideAttributes_.push_back(W(a));
    pageSize_ = pageSize;
    std::wstring b = W(base), f = W(filter);
    NameArray names(attributes);
    // This sets the search up; the entries come with NextPage. The 0 after the page timeout sets
    // no limit on the total number of entries.
    search_ = ldap_search_init_pageW(ld_, b.data(), LDAP_SCOPE_SUBTREE, f.data(), names.Data(), 0,
                                     nullptr, nullptr, static_cast<ULONG>(pageTimeoutSeconds), 0,
                                     nullptr);
    if (!search_) return static_cast<int>(LdapGetLastError());
    return LDAP_SUCCESS;
  }

  int NextPage(int timeoutSeconds, std::vector<DirectoryEntry>& entries) override {
    l_timeval timeout{timeoutSeconds, 0};
    ULONG total = 0;
    MessageOwner result;
    ULONG rc = ldap_get_next_page_s(ld_, search_, &timeout, pageSize_, &total, result.Out());
    // The result is only inspected here, not freed (the 0 argument), because MessageOwner frees
    // it.
    if (rc == LDAP_SUCCESS && result.Get()) {
      // The page's own result: a server that stopped the search says so here.
      const ULONG page = ldap_result2error(ld_, result.Get(), 0);
      if (page != LDAP_SUCCESS) rc = page;
    }
    // With a message at hand the entries are read even when rc is an error. A page of 300 entries
    // that ends in a size limit error appends all 300 and still returns the error, so callers must
    // look at both.
    if (!result.Get()) return static_cast<int>(rc);
    for (LDAPMessage* e = ldap_first_entry(ld_, result.Get()); e; e = ldap_next_entry(ld_, e)) {
      DirectoryEntry entry;
      if (PWCHAR dn = ldap_get_dnW(ld_, e)) {
        entry.dn = Utf8(dn);
        ldap_memfreeW(dn);
      }
      // Attributes without values are left out of the entry, and those present carry the name as
      // the caller spelled it.
      for (size_t i = 0; i < attributes_.size(); ++i) {
        std::vector<std::string> values = Values(ld_, e, wideAttributes_[i].c_str());
        if (!values.empty()) entry.attributes.emplace_back(attributes_[i], std::move(values));
      }
      entries.push_back(std::move(entry));
    }
    return static_cast<int>(rc);
  }

  std::string ErrorText(int code) override {
    // The text belongs to the library's own table and is not freed, unlike the one in
    // ServerMessage.
    return Utf8(ldap_err2stringW(static_cast<ULONG>(code)));
  }

  std::string ServerMessage() override {
    if (!ld_) return {};
    PWCHAR text = nullptr;
    if (ldap_get_optionW(ld_, LDAP_OPT_SERVER_ERROR, &text) != LDAP_SUCCESS || !text) return {};
    // The trim below compares as unsigned char: as signed values, the UTF-8 bytes of non-ASCII
    // letters would be negative and be cut off too.
    std::string out = Utf8(text);
    ldap_memfreeW(text);
    // Servers end it with a line break and a NUL or two.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) <= ' ')) out.pop_back();
    return out;
  }

 private:
  LDAP* ld_ = nullptr;
  PLDAPSearch search_ = nullptr;
  unsigned pageSize_ = 500;
  // Same names in the same order as wideAttributes_; NextPage pairs the two by index.
  std::vector<std::string> attributes_;
  std::vector<std::wstring> wideAttributes_;
};

}  // namespace

// The session comes without a connection: Open must succeed before any method that uses ld_.
std::unique_ptr<net::DirectorySession> MakeLdapSession() {
  return std::make_unique<WldapSession>();
}

}  // namespace tallix::backends
