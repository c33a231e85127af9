#pragma once
// What the survey needs of WMI, as an interface of our own: a locator that connects to a
// host's namespace, the services that hand out a class, the class's instances, and each
// instance's properties with their values. The Windows program implements it over COM
// (backends/wmi_com.h); tests use doubles. Every call may throw EWmiError.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace tallix::wmi {

TALLIX_EXCEPTION(EWmiError, Exception);
// A call that gave up at its deadline: the class (or the host) was not finished in time.
TALLIX_EXCEPTION(EWmiTimeout, EWmiError);

using Clock = std::chrono::steady_clock;

// A property value, converted from the platform's VARIANT.
enum class VarType {
  Empty,    // VT_EMPTY
  Null,     // VT_NULL
  Integer,  // every integer width (VT_I1 ... VT_UI8, VT_INT, VT_UINT)
  Real,     // VT_R4, VT_R8 (and VT_CY, VT_DECIMAL as their value)
  Boolean,  // VT_BOOL
  String,   // VT_BSTR (UTF-8 here)
  Date,     // VT_DATE (a TDateTime)
  Object,   // VT_UNKNOWN / VT_DISPATCH: an embedded object; its content is never read
  Array,    // a one-dimensional SAFEARRAY of any of the above
};

struct Variant {
  VarType type = VarType::Empty;
  int64_t integer = 0;  // Integer; also Boolean as 0 or 1
  bool isUnsigned = false;
  // Width in bits of the source Integer (8, 16, 32, 64) or Real (32, 64); 0 when not
  // known, taken as 64. It only names the source type in conversion messages.
  uint8_t bits = 0;
  uint64_t uinteger = 0;          // Integer when isUnsigned
  double real = 0;                // Real, Date
  std::string text;               // String
  std::vector<Variant> elements;  // Array

  static Variant Of(VarType t) {
    Variant x;
    x.type = t;
    return x;
  }
  static Variant Null() { return Of(VarType::Null); }
  static Variant Int(int64_t v) {
    Variant x = Of(VarType::Integer);
    x.integer = v;
    return x;
  }
  static Variant UInt(uint64_t v) {
    Variant x = Of(VarType::Integer);
    x.isUnsigned = true;
    x.uinteger = v;
    x.integer = static_cast<int64_t>(v);
    return x;
  }
  static Variant Real(double v) {
    Variant x = Of(VarType::Real);
    x.real = v;
    return x;
  }
  static Variant Bool(bool v) {
    Variant x = Of(VarType::Boolean);
    x.integer = v ? 1 : 0;
    return x;
  }
  static Variant Date(double v) {
    Variant x = Of(VarType::Date);
    x.real = v;
    return x;
  }
  static Variant Str(std::string v) {
    Variant x = Of(VarType::String);
    x.text = std::move(v);
    return x;
  }
  static Variant Arr(std::vector<Variant> v) {
    Variant x = Of(VarType::Array);
    x.elements = std::move(v);
    return x;
  }
};

// WMI's CIM type codes that the value texts distinguish.
enum CimType : int32_t {
  kCimSInt16 = 2,
  kCimSInt32 = 3,
  kCimReal32 = 4,
  kCimReal64 = 5,
  kCimString = 8,
  kCimBoolean = 11,
  kCimObject = 13,
  kCimSInt8 = 16,
  kCimUInt8 = 17,
  kCimUInt16 = 18,
  kCimUInt32 = 19,
  kCimSInt64 = 20,
  kCimUInt64 = 21,
  kCimDateTime = 101,
  kCimReference = 102,
  kCimChar16 = 103,
};

class Property {
 public:
  virtual ~Property() = default;
  virtual std::string Name() const = 0;
  virtual Variant Value() const = 0;
  virtual int32_t CIMType() const = 0;
};

class Object {
 public:
  virtual ~Object() = default;
  // The non-system properties, in the order WMI yields them.
  virtual std::vector<std::unique_ptr<Property>> Properties() = 0;
};

class ObjectSet {
 public:
  virtual ~ObjectSet() = default;
  // The number of instances in the set (read afresh at every call).
  virtual int32_t Count() = 0;
  // The next instance, nullptr after the last.
  virtual std::unique_ptr<Object> Next() = 0;
};

class ClassObject {
 public:
  virtual ~ClassObject() = default;
  virtual std::unique_ptr<ObjectSet> Instances(int32_t flags) = 0;
};

class Services {
 public:
  virtual ~Services() = default;
  // The class object at `path` (a class name); flags as WMI takes them.
  virtual std::unique_ptr<ClassObject> Get(const std::string& path, int32_t flags) = 0;
  // Called from another thread when the call in progress on this connection is left behind
  // at its deadline: lets go of whatever the connection holds of ours (such as the turn at
  // this machine's WMI), so that other connections need not wait for the abandoned call.
  // The connection itself stays with its thread, which releases it when the call returns.
  virtual void GiveUp() {}
};

// WMI's flag that bounds ConnectServer's own wait (to about two minutes).
constexpr int32_t kWbemConnectUseMaxWait = 0x80;

// What a connection is asked for. The deadlines bound the work on it: no class is read past
// min(its start + classTimeout, hostDeadline); a backend that can keep them itself throws
// EWmiTimeout there, and the survey leaves behind any call that does not come back in time.
// What a probe of the host's port already said: a backend that probes before it connects need
// not probe again, and gives a silent host up at once with the reason its probe gives.
enum class Reach { Unknown, Answered, Silent };

struct ConnectRequest {
  std::string server;
  Reach reach = Reach::Unknown;
  std::string nameSpace = "root\\CIMV2";
  std::string user;
  std::string password;
  std::string locale;
  std::string authority;
  int32_t securityFlags = kWbemConnectUseMaxWait;
  std::chrono::milliseconds classTimeout = std::chrono::seconds(60);
  Clock::time_point hostDeadline = Clock::time_point::max();
};

class Locator {
 public:
  virtual ~Locator() = default;
  virtual std::unique_ptr<Services> ConnectServer(const ConnectRequest& request) = 0;
};

// Whether a host name means this machine: ".", "127.0.0.1" or "localhost" in any case. Such a
// host is connected without the account.
bool IsLocalHostName(const std::string& name);

}  // namespace tallix::wmi
