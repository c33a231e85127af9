#include "backends/wmi_com.h"

// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <wbemidl.h>
#include <wrl/client.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "backends/com_variant.h"
#include "backends/tcp_probe.h"
#include "platform/bstr.h"
#include "platform/com_error.h"
#include "platform/unique_variant.h"
#include "text/utf.h"

namespace tallix::platform {

namespace {

using Microsoft::WRL::ComPtr;

// A failed WMI call: the survey gives up the class or the host.
[[noreturn]] void ThrowWmi(HRESULT hr, const std::string& what) {
  throw wmi::EWmiError(what + " failed: " + HResultText(hr));
}
void CheckWmi(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) ThrowWmi(hr, what);
}

// Each Next waits at most this long, so that a deadline is looked at in between.
constexpr std::chrono::milliseconds kEnumerationWait{2000};

// The account of a remote connection. Proxies keep a pointer to it, so it lives as long as
// the last proxy that was given it; the password is wiped when it goes.
class AuthIdentity {
 public:
  AuthIdentity(const std::string& account, const std::string& password) {
    const std::u16string full = Utf8ToUtf16(account);
    const size_t slash = full.find(u'\\');
    if (slash == std::u16string::npos) {
      user_ = full;
    } else {
      domain_ = full.substr(0, slash);
      user_ = full.substr(slash + 1);
    }
    password_ = Utf8ToUtf16(password);
    id_.User = Chars(user_);
    id_.UserLength = static_cast<ULONG>(user_.size());
    id_.Domain = domain_.empty() ? nullptr : Chars(domain_);
    id_.DomainLength = static_cast<ULONG>(domain_.size());
    id_.Password = Chars(password_);
    id_.PasswordLength = static_cast<ULONG>(password_.size());
    id_.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
  }
  ~AuthIdentity() { SecureZeroMemory(password_.data(), password_.size() * sizeof(char16_t)); }
  AuthIdentity(const AuthIdentity&) = delete;
  AuthIdentity& operator=(const AuthIdentity&) = delete;

  COAUTHIDENTITY* Get() { return &id_; }

 private:
  static USHORT* Chars(std::u16string& s) { return reinterpret_cast<USHORT*>(s.data()); }
  std::u16string user_, domain_, password_;
  COAUTHIDENTITY id_{};
};

using Identity = std::shared_ptr<AuthIdentity>;

// Packet privacy and impersonation on a proxy. Objects that are not proxies (WMI in the
// same process) have no blanket to set and are left as they are.
void SetBlanket(IUnknown* proxy, const Identity& identity, const std::string& what) {
  auto set = [&](IUnknown* p) {
    const HRESULT hr =
        CoSetProxyBlanket(p, RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_DEFAULT, COLE_DEFAULT_PRINCIPAL,
                          RPC_C_AUTHN_LEVEL_PKT_PRIVACY, RPC_C_IMP_LEVEL_IMPERSONATE,
                          identity ? identity->Get() : nullptr, EOAC_NONE);
    if (hr != E_NOINTERFACE) CheckHr(hr, "CoSetProxyBlanket(" + what + ")");
  };
  set(proxy);
  // With an explicit account the proxy's own IUnknown (Release, QueryInterface) needs it too.
  if (identity) {
    ComPtr<IUnknown> unknown;
    if (SUCCEEDED(proxy->QueryInterface(IID_PPV_ARGS(&unknown))) && unknown.Get() != proxy)
      set(unknown.Get());
  }
}

class ComProperty : public wmi::Property {
 public:
  ComProperty(std::string name, UniqueVariant value, CIMTYPE type)
      : name_(std::move(name)), value_(std::move(value)), type_(type) {}
  std::string Name() const override { return name_; }
  wmi::Variant Value() const override { return FromComVariant(value_.Get()); }
  // The base type, as the scripting objects' CIMType reports it; arrays are told by value.
  int32_t CIMType() const override { return static_cast<int32_t>(type_ & ~CIM_FLAG_ARRAY); }

 private:
  std::string name_;
  UniqueVariant value_;
  CIMTYPE type_;
};

class ComObject : public wmi::Object {
 public:
  explicit ComObject(ComPtr<IWbemClassObject> object) : object_(std::move(object)) {}

  std::vector<std::unique_ptr<wmi::Property>> Properties() override {
    CheckWmi(object_->BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY), "BeginEnumeration");
    struct EndEnumeration {
      IWbemClassObject* object;
      ~EndEnumeration() { object->EndEnumeration(); }
    } end{object_.Get()};
    std::vector<std::unique_ptr<wmi::Property>> out;
    for (;;) {
      Bstr name;
      UniqueVariant value;
      CIMTYPE type = 0;
      const HRESULT hr = object_->Next(0, name.Out(), value.Out(), &type, nullptr);
      if (hr == WBEM_S_NO_MORE_DATA) break;
      CheckWmi(hr, "IWbemClassObject::Next");
      out.push_back(std::make_unique<ComProperty>(name.ToUtf8(), std::move(value), type));
    }
    return out;
  }

 private:
  ComPtr<IWbemClassObject> object_;
};

// Gathers the whole set at the first Count or Next, so that Count is the number of
// instances although a forward-only enumerator cannot tell it.
class ComObjectSet : public wmi::ObjectSet {
 public:
  ComObjectSet(ComPtr<IEnumWbemClassObject> enumerator, Identity identity, std::string className,
               wmi::Clock::time_point deadline)
      : identity_(std::move(identity)),
        enumerator_(std::move(enumerator)),
        className_(std::move(className)),
        deadline_(deadline) {}

  int32_t Count() override {
    Gather();
    return instances_.size() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(instances_.size());
  }

  std::unique_ptr<wmi::Object> Next() override {
    Gather();
    if (next_ >= instances_.size()) return nullptr;
    return std::make_unique<ComObject>(instances_[next_++]);
  }

 private:
  void Gather() {
    if (!enumerator_) return;
    ComPtr<IEnumWbemClassObject> enumerator = std::move(enumerator_);
    ReadEnumeration(*enumerator.Get(), instances_, deadline_, kEnumerationWait, className_);
  }

  Identity identity_;  // declared first, so it outlives the enumerator's proxy
  ComPtr<IEnumWbemClassObject> enumerator_;
  std::string className_;
  wmi::Clock::time_point deadline_;
  std::vector<ComPtr<IWbemClassObject>> instances_;
  size_t next_ = 0;
};

class ComClassObject : public wmi::ClassObject {
 public:
  ComClassObject(ComPtr<IWbemServices> services, Identity identity, std::string className,
                 wmi::Clock::time_point deadline)
      : identity_(std::move(identity)),
        services_(std::move(services)),
        className_(std::move(className)),
        deadline_(deadline) {}

  std::unique_ptr<wmi::ObjectSet> Instances(int32_t flags) override {
    const Bstr name(className_);
    ComPtr<IEnumWbemClassObject> enumerator;
    CheckWmi(services_->CreateInstanceEnum(
                 name.Get(), flags | WBEM_FLAG_RETURN_IMMEDIATELY | WBEM_FLAG_FORWARD_ONLY, nullptr,
                 &enumerator),
             "CreateInstanceEnum(" + className_ + ")");
    SetBlanket(enumerator.Get(), identity_, "enumerator of " + className_);
    return std::make_unique<ComObjectSet>(std::move(enumerator), identity_, className_, deadline_);
  }

 private:
  Identity identity_;  // outlives the proxy
  ComPtr<IWbemServices> services_;
  std::string className_;
  wmi::Clock::time_point deadline_;
};

// The class's own name, which the instance enumeration takes (the path may be longer).
std::string ClassNameOf(IWbemClassObject* object, const std::string& path) {
  UniqueVariant value;
  if (SUCCEEDED(object->Get(L"__CLASS", 0, value.Out(), nullptr, nullptr)) &&
      value.Get().vt == VT_BSTR) {
    std::string name = Bstr::ToUtf8(value.Get().bstrVal);
    if (!name.empty()) return name;
  }
  return path;
}

// WMI of this machine runs in our own process under Wine, and its tables are not safe for
// two threads at once: a parallel survey asks this machine one connection at a time. The
// turn is held by the connection's services, which a survey releases after every object
// it got from them, or given up by the survey when it leaves a call behind at its deadline
// (Wine's own tables answer other threads meanwhile; only ours would wait). So it is no
// mutex, which only its owner's thread could unlock.
class LocalWmiTurn {
 public:
  static LocalWmiTurn& Instance() {
    static LocalWmiTurn turn;
    return turn;
  }
  void Take() {
    std::unique_lock lock(mutex_);
    free_.wait(lock, [&] { return !taken_; });
    taken_ = true;
  }
  void Give() {
    {
      std::lock_guard lock(mutex_);
      taken_ = false;
    }
    free_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  bool taken_ = false;
};

// One connection's hold of the turn: given back once, by whichever comes first.
class TurnHold {
 public:
  TurnHold() = default;
  explicit TurnHold(bool take) : held_(take) {
    if (take) LocalWmiTurn::Instance().Take();
  }
  ~TurnHold() { Release(); }
  TurnHold(TurnHold&& other) noexcept : held_(other.held_.exchange(false)) {}
  TurnHold& operator=(TurnHold&&) = delete;
  void Release() {
    if (held_.exchange(false)) LocalWmiTurn::Instance().Give();
  }

 private:
  std::atomic<bool> held_{false};
};

class ComServices : public wmi::Services {
 public:
  ComServices(ComPtr<IWbemServices> services, Identity identity, TurnHold turn,
              const wmi::ConnectRequest& request)
      : turn_(std::move(turn)),
        identity_(std::move(identity)),
        services_(std::move(services)),
        classTimeout_(request.classTimeout),
        hostDeadline_(request.hostDeadline) {}

  std::unique_ptr<wmi::ClassObject> Get(const std::string& path, int32_t flags) override {
    const wmi::Clock::time_point start = wmi::Clock::now();
    const wmi::Clock::time_point deadline =
        hostDeadline_ - start > classTimeout_ ? start + classTimeout_ : hostDeadline_;
    // An empty path would give an empty class object, which has no instances to ask for.
    if (path.empty()) ThrowWmi(WBEM_E_INVALID_OBJECT_PATH, "GetObject()");
    const Bstr objectPath(path);
    ComPtr<IWbemClassObject> object;
    CheckWmi(services_->GetObject(objectPath.Get(), flags, nullptr, &object, nullptr),
             "GetObject(" + path + ")");
    return std::make_unique<ComClassObject>(services_, identity_, ClassNameOf(object.Get(), path),
                                            deadline);
  }

  void GiveUp() override { turn_.Release(); }

 private:
  TurnHold turn_;      // released last
  Identity identity_;  // outlives the proxy
  ComPtr<IWbemServices> services_;
  std::chrono::milliseconds classTimeout_;
  wmi::Clock::time_point hostDeadline_;
};

class ComLocator : public wmi::Locator {
 public:
  explicit ComLocator(const ComLocatorOptions& options) : options_(options) {}

  std::unique_ptr<wmi::Services> ConnectServer(const wmi::ConnectRequest& request) override {
    const std::string& server = request.server;
    const std::string& user = request.user;
    const std::string& password = request.password;
    // The name becomes part of the object path: it must not be able to pick the namespace.
    if (server.find_first_of(std::string("\\/\0", 3)) != std::string::npos)
      throw wmi::EWmiError("Invalid host name: " + server);
    // The computer's own name is this machine too: no probe of ourselves, and no account,
    // which WMI refuses for a local connection.
    const bool local = server.empty() || wmi::IsLocalHostName(server) || NamesThisComputer(server);
    // A host the run's sweep found silent is given up as its own probe would give it up.
    const bool silent =
        !local && (request.reach == wmi::Reach::Silent ||
                   (request.reach == wmi::Reach::Unknown &&
                    !ProbeTcp(server, options_.probePort, options_.probeTimeoutMs)));
    if (silent) ThrowWmi(HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), "Connecting to " + server);

    TurnHold turn(local);
    ComPtr<IWbemLocator> locator;
    CheckHr(
        CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&locator)),
        "Creating the WMI locator");
    const std::string resource =
        "\\\\" + (local ? std::string(".") : server) + "\\" + request.nameSpace;
    const Bstr bResource(resource);
    const Bstr bUser(local ? std::string() : user);
    Bstr bPassword(local ? std::string() : password);
    const Bstr bLocale(request.locale);
    const Bstr bAuthority(request.authority);
    // Made before the proxy, so that a failing blanket releases the proxy first.
    Identity identity;
    if (!local && !user.empty()) identity = std::make_shared<AuthIdentity>(user, password);
    ComPtr<IWbemServices> services;
    const HRESULT hr =
        locator->ConnectServer(bResource.Get(), bUser.Get(), bPassword.Get(), bLocale.Get(),
                               request.securityFlags, bAuthority.Get(), nullptr, &services);
    bPassword.Wipe();
    CheckWmi(hr, "ConnectServer(" + resource + ")");

    SetBlanket(services.Get(), identity, resource);
    return std::make_unique<ComServices>(std::move(services), std::move(identity), std::move(turn),
                                         request);
  }

 private:
  ComLocatorOptions options_;
};

}  // namespace

void ReadEnumeration(IEnumWbemClassObject& enumerator,
                     std::vector<Microsoft::WRL::ComPtr<IWbemClassObject>>& out,
                     wmi::Clock::time_point deadline, std::chrono::milliseconds wait,
                     const std::string& className) {
  constexpr ULONG kChunk = 32;
  for (;;) {
    const wmi::Clock::time_point now = wmi::Clock::now();
    if (now >= deadline) throw wmi::EWmiTimeout("Enumerating " + className + ": timed out");
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    const long timeout = static_cast<long>(std::max<long long>(1, std::min(left, wait).count()));
    IWbemClassObject* chunk[kChunk] = {};
    ULONG returned = 0;
    const HRESULT hr = enumerator.Next(timeout, kChunk, chunk, &returned);
    for (ULONG i = 0; i < returned && i < kChunk; ++i) {
      ComPtr<IWbemClassObject> object;
      object.Attach(chunk[i]);
      out.push_back(std::move(object));
    }
    if (FAILED(hr)) ThrowWmi(hr, "Enumerating " + className);
    // Not yet: the set goes on, and so does the wait, up to the deadline.
    if (hr == WBEM_S_TIMEDOUT) continue;
    // A full chunk: there may be more. WBEM_S_FALSE (fewer than asked for): the set is done.
    if (hr == WBEM_S_NO_ERROR && returned == kChunk) continue;
    return;
  }
}

std::unique_ptr<wmi::Locator> MakeComLocator(const ComLocatorOptions& options) {
  return std::make_unique<ComLocator>(options);
}

void InitComSecurity() {
  const HRESULT hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                          RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  if (hr == RPC_E_TOO_LATE) return;
  CheckHr(hr, "CoInitializeSecurity");
}

}  // namespace tallix::platform
