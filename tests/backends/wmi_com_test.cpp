/*
 * Tests the COM side of WMI access in two parts. The WmiCom fixture connects to the machine's own
 * WMI and follows the path from locator to services, class, instances and properties, and also
 * checks which host names are probed over TCP before a connection is tried. The WmiEnumeration
 * tests need no WMI: a scripted enumerator feeds ReadEnumeration with result codes, so that
 * timeouts, failures and the deadline can be produced at will.
 */
#include "backends/wmi_com.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/com_apartment.h"
#include "survey/property_text.h"

namespace tallix::platform {
namespace {

using wmi::VarType;

wmi::ConnectRequest Request(std::string server, std::string nameSpace, std::string user = "",
                            std::string password = "") {
  wmi::ConnectRequest r;
  r.server = std::move(server);
  r.nameSpace = std::move(nameSpace);
  r.user = std::move(user);
  r.password = std::move(password);
  return r;
}

class WmiCom : public ::testing::Test {
 protected:
  // Declared before locator_ on purpose: members are built in this order and destroyed in reverse,
  // so the apartment exists before the locator and outlives it.
  ComApartment com_;
  std::unique_ptr<wmi::Locator> locator_ = MakeComLocator();

  std::unique_ptr<wmi::Services> Local() {
    return locator_->ConnectServer(Request(".", "root\\CIMV2", "", ""));
  }
  // The properties of the first instance of `className`.
  std::vector<std::unique_ptr<wmi::Property>> FirstInstance(const std::string& className) {
    // The services and the class object are temporaries that die at the end of this statement, so
    // the set has to keep working without them.
    auto set = Local()->Get(className, 0x20000)->Instances(0);
    auto object = set->Next();
    // An empty set gives an empty list; Find then returns null and the test fails on its ASSERT
    // instead of using a null object.
    if (!object) return {};
    return object->Properties();
  }
};

// The result points into `props` and is valid only as long as that vector; null means that no
// property has the name.
const wmi::Property* Find(const std::vector<std::unique_ptr<wmi::Property>>& props,
                          const std::string& name) {
  for (const auto& p : props)
    if (p->Name() == name) return p.get();
  return nullptr;
}

// Returns the message of an EWmiError, or an empty string if nothing was thrown; other exceptions
// pass through. A check that a text is absent would hold for the empty string too, so the tests
// pair it with a text that must be present.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const wmi::EWmiError& e) {
    return e.what();
  }
  return "";
}

TEST_F(WmiCom, OperatingSystemInstances) {
  auto set = Local()->Get("Win32_OperatingSystem", 0x20000)->Instances(0);
  // Counted before the first Next, so the loop below also shows that counting does not use up the
  // set.
  const int32_t count = set->Count();
  EXPECT_GE(count, 1);
  int32_t seen = 0;
  std::unique_ptr<wmi::Object> first;
  while (auto object = set->Next()) {
    // The first object is kept while the set moves on, and its properties are read after the set
    // has ended.
    if (!first) first = std::move(object);
    ++seen;
  }
  EXPECT_EQ(seen, count);
  EXPECT_EQ(set->Count(), count);  // counting again neither restarts nor loses the set
  // Asking again after the end must give null once more.
  EXPECT_EQ(set->Next(), nullptr);

  ASSERT_TRUE(first);
  const auto props = first->Properties();
  const wmi::Property* caption = Find(props, "Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->CIMType(), wmi::kCimString);
  EXPECT_EQ(caption->Value().type, VarType::String);
  EXPECT_FALSE(caption->Value().text.empty());
  // rfind with position 0 can match only at the start, so this tests for a leading "__", the mark
  // of WMI's system properties.
  for (const auto& p : props)
    EXPECT_NE(p->Name().rfind("__", 0), 0u) << "system property " << p->Name();
  // The properties are listed once each, as a second enumeration shows.
  EXPECT_EQ(first->Properties().size(), props.size());
}

TEST_F(WmiCom, BiosManufacturer) {
  const auto props = FirstInstance("Win32_BIOS");
  const wmi::Property* manufacturer = Find(props, "Manufacturer");
  ASSERT_NE(manufacturer, nullptr);
  EXPECT_EQ(manufacturer->CIMType(), wmi::kCimString);
  EXPECT_FALSE(manufacturer->Value().text.empty());
}

TEST_F(WmiCom, ArrayPropertyArrivesAsArrayWithItsBaseType) {
  // ChassisTypes is uint16[] in Win32_SystemEnclosure.
  const auto props = FirstInstance("Win32_SystemEnclosure");
  const wmi::Property* chassis = Find(props, "ChassisTypes");
  ASSERT_NE(chassis, nullptr);
  // The CIM type names the element type alone; that the property is an array shows in the type of
  // its value.
  EXPECT_EQ(chassis->CIMType(), wmi::kCimUInt16);
  const wmi::Variant v = chassis->Value();
  ASSERT_EQ(v.type, VarType::Array);
  ASSERT_FALSE(v.elements.empty());
  EXPECT_EQ(v.elements[0].type, VarType::Integer);
  // For an array the text is expected to begin with a space.
  EXPECT_EQ(PropertyText(*chassis).front(), ' ');
}

TEST_F(WmiCom, PropertyTextsOfTheOperatingSystem) {
  const auto props = FirstInstance("Win32_OperatingSystem");
  ASSERT_FALSE(props.empty());
  int texts = 0;
  // A property the host does not report is passed over, but at least three of the seven must be
  // there, or the loop would prove nothing.
  for (const char* name : {"Caption", "Version", "BuildNumber", "OSType", "LastBootUpTime",
                           "TotalVisibleMemorySize", "Primary"}) {
    const wmi::Property* p = Find(props, name);
    if (!p) continue;
    const std::string text = PropertyText(*p);
    EXPECT_FALSE(text.empty()) << name;
    EXPECT_NE(text, "emply") << name;
    ++texts;
  }
  EXPECT_GE(texts, 3);
  // Every property the host reports has a text or a conversion error, never a crash.
  for (const auto& p : props) {
    try {
      PropertyText(*p);
    } catch (const Exception&) {
    }
  }
}

TEST_F(WmiCom, MissingClassFails) {
  auto services = Local();
  // The message has to name the class and carry the error code; WMI's own error codes begin with
  // 0x8004.
  const std::string message = ErrorOf([&] { services->Get("Win32_NoSuchClass", 0x20000); });
  EXPECT_NE(message.find("Win32_NoSuchClass"), std::string::npos) << message;
  EXPECT_NE(message.find("0x8004"), std::string::npos) << message;
  EXPECT_THROW(services->Get("", 0x20000), wmi::EWmiError);
}

TEST_F(WmiCom, MissingNamespaceFails) {
  EXPECT_THROW(locator_->ConnectServer(Request(".", "root\\NoSuchNamespace", "", "")),
               wmi::EWmiError);
}

TEST_F(WmiCom, LocalNamesAreNeverProbed) {
  // The probe would fail at once on this port; local names must not meet it.
  ComLocatorOptions options;
  options.probePort = 1;
  auto locator = MakeComLocator(options);
  // Covers a name in mixed case and an empty one, both of which count as this computer. The user
  // and password given along must not keep a local connection from working.
  for (const char* name : {".", "127.0.0.1", "localhost", "LocalHost", ""}) {
    auto services = locator->ConnectServer(Request(name, "root\\CIMV2", "admin", "secret"));
    EXPECT_GE(services->Get("Win32_BIOS", 0)->Instances(0)->Count(), 1) << name;
  }
}

TEST_F(WmiCom, UnreachableHostIsRefusedWithoutConnecting) {
  // Nothing listens on this port of 127.0.0.2, a loopback name the locator treats as remote.
  ComLocatorOptions options;
  options.probePort = 9;
  auto locator = MakeComLocator(options);
  const auto start = std::chrono::steady_clock::now();
  const std::string message = ErrorOf(
      [&] { locator->ConnectServer(Request("127.0.0.2", "root\\CIMV2", "admin", "secret")); });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 0x800706BA is the code for an unavailable RPC server. As the message does not mention
  // ConnectServer, the refusal came from the probe and not from WMI.
  EXPECT_NE(message.find("0x800706BA"), std::string::npos) << message;
  EXPECT_EQ(message.find("ConnectServer"), std::string::npos) << message;
  EXPECT_EQ(message.find("secret"), std::string::npos) << message;
  // Waiting for WMI's own connect could take far longer, which is what the probe is there to
  // spare.
  EXPECT_LT(seconds, 1.5);
}

TEST_F(WmiCom, ReachableHostGoesOnToConnectServer) {
  // The counterpart of the previous test: same address, but with a listener on the probed port.
  // Nothing calls accept, because the system completes the handshake for a queued connection and
  // the probe needs no more.
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x7F000002);  // 127.0.0.2
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  int len = sizeof a;
  ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
  ASSERT_EQ(listen(s, 4), 0);

  ComLocatorOptions options;
  options.probePort = ntohs(a.sin_port);
  auto locator = MakeComLocator(options);
  // The probe passes; what fails now is WMI's own connect (no WMI service listens there).
  const std::string message = ErrorOf(
      [&] { locator->ConnectServer(Request("127.0.0.2", "root\\CIMV2", "admin", "secret")); });
  // The message shows the path that was tried, so the call got past the probe, and it must still
  // leave out the password.
  EXPECT_NE(message.find("ConnectServer(\\\\127.0.0.2\\root\\CIMV2)"), std::string::npos)
      << message;
  EXPECT_EQ(message.find("secret"), std::string::npos) << message;
  closesocket(s);
  WSACleanup();
}

TEST_F(WmiCom, HostNameCannotChooseTheNamespace) {
  // The host is put in front of the namespace as \\host\root\CIMV2. A separator inside the name
  // would shift that path and let the name pick another namespace, so it is refused beforehand.
  for (const char* name : {"host\\root\\default", "host/x"})
    EXPECT_NE(ErrorOf([&] {
                locator_->ConnectServer(Request(name, "root\\CIMV2", "", ""));
              }).find("Invalid host name"),
              std::string::npos)
        << name;
}

TEST_F(WmiCom, ComSecurityMayBeSetTwice) {
  // COM accepts CoInitializeSecurity once per process and answers later calls with an error, which
  // InitComSecurity must not pass on. The order of the tests then does not matter.
  EXPECT_NO_THROW(InitComSecurity());
  EXPECT_NO_THROW(InitComSecurity());
}

// An enumerator that answers Next with the codes of a script, as WMI's semi-synchronous
// enumerator does: WBEM_S_TIMEDOUT while the set is not ready (waiting the timeout it was
// given), WBEM_S_NO_ERROR for a full chunk, WBEM_S_FALSE with the last few, or a failure.
// Its "objects" are null pointers: only their count matters here.
class ScriptedEnumerator : public IEnumWbemClassObject {
 public:
  struct Step {
    HRESULT hr;
    ULONG returned;
  };
  explicit ScriptedEnumerator(std::vector<Step> steps, bool sleepOnTimeout = false)
      : steps_(std::move(steps)), sleepOnTimeout_(sleepOnTimeout) {}

  std::vector<long> timeouts;  // as Next was given them

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constant because the tests keep the enumerator on the stack; releasing it must
  // not delete it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Next(long timeout, ULONG count, IWbemClassObject** objects,
                                 ULONG* returned) override {
    timeouts.push_back(timeout);
    // After the last step it keeps answering "not ready", so a reader that goes on too long runs
    // into its deadline and not past the end of the script.
    const Step step = next_ < steps_.size() ? steps_[next_++] : Step{WBEM_S_TIMEDOUT, 0};
    // Really waiting makes the clock move as with a slow provider; without it the reader would
    // spin through calls until the deadline.
    if (step.hr == WBEM_S_TIMEDOUT && sleepOnTimeout_) Sleep(static_cast<DWORD>(timeout));
    // Clears each slot the caller offered, so no stale pointer is taken for an object and
    // released.
    for (ULONG i = 0; i < count; ++i) objects[i] = nullptr;
    *returned = std::min(step.returned, count);
    return step.hr;
  }
  HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Skip(long, ULONG) override { return E_NOTIMPL; }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool sleepOnTimeout_;
};

TEST(WmiEnumeration, ReadsThroughTimeoutsToTheEndAndStopsAtAFailure) {
  using Steps = std::vector<ScriptedEnumerator::Step>;
  struct Case {
    const char* what;
    Steps steps;
    size_t objects;
    bool fails;
  };
  // The expected number is the sum over the steps: 0 + 5 + 32 + 3 = 40 in the first case and 32 +
  // 2 = 34 in the last. Objects that arrive together with a timeout code count like the others.
  const Case cases[] = {
      {"not ready, then more, then the end",
       Steps{{WBEM_S_TIMEDOUT, 0}, {WBEM_S_TIMEDOUT, 5}, {WBEM_S_NO_ERROR, 32}, {WBEM_S_FALSE, 3}},
       40, false},
      {"an empty set", Steps{{WBEM_S_FALSE, 0}}, 0, false},
      {"a failure part-way keeps what came before",
       Steps{{WBEM_S_NO_ERROR, 32}, {WBEM_S_TIMEDOUT, 2}, {static_cast<HRESULT>(WBEM_E_FAILED), 0}},
       34, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedEnumerator e(c.steps);
    std::vector<Microsoft::WRL::ComPtr<IWbemClassObject>> out;
    // Far enough away that no case can reach it, as the scripted timeouts return at once here.
    const auto deadline = wmi::Clock::now() + std::chrono::seconds(30);
    auto read = [&] { ReadEnumeration(e, out, deadline, std::chrono::milliseconds(2000), "X"); };
    if (c.fails) {
      // The timeout type is caught ahead of EWmiError, so that a timeout cannot pass for the
      // expected failure.
      try {
        read();
        ADD_FAILURE() << "no failure";
      } catch (const wmi::EWmiTimeout&) {
        ADD_FAILURE() << "a failure is no timeout";
      } catch (const wmi::EWmiError& err) {
        EXPECT_NE(std::string(err.what()).find("Enumerating X"), std::string::npos);
      }
    } else {
      EXPECT_NO_THROW(read());
    }
    EXPECT_EQ(out.size(), c.objects);
    // One call of Next for each step: the reader goes on after a timeout, and stops at
    // WBEM_S_FALSE or a failure without asking again.
    EXPECT_EQ(e.timeouts.size(), c.steps.size());
    for (long t : e.timeouts) {
      EXPECT_GT(t, 0);  // never WBEM_INFINITE
      EXPECT_LE(t, 2000);
    }
  }
}

TEST(WmiEnumeration, AClassThatIsNeverReadyEndsAtItsDeadline) {
  // Delivers one object with the first timeout and then nothing more, sleeping through each wait.
  ScriptedEnumerator e({{WBEM_S_TIMEDOUT, 1}}, true);
  std::vector<Microsoft::WRL::ComPtr<IWbemClassObject>> out;
  const auto start = wmi::Clock::now();
  // With 500 ms in all and at most 200 ms a call, the waits come to about 200, 200 and 100, hence
  // the minimum of three calls below.
  EXPECT_THROW(ReadEnumeration(e, out, start + std::chrono::milliseconds(500),
                               std::chrono::milliseconds(200), "Stuck"),
               wmi::EWmiTimeout);
  const double seconds = std::chrono::duration<double>(wmi::Clock::now() - start).count();
  EXPECT_GE(seconds, 0.45);
  EXPECT_LT(seconds, 1.5);
  // The waits add up to the deadline: the last one only what was left of it.
  ASSERT_GE(e.timeouts.size(), 3u);
  EXPECT_EQ(e.timeouts.front(), 200);
  EXPECT_LE(e.timeouts.back(), 200);
  // The object that came before the deadline stays in the output although the read ended with an
  // exception.
  EXPECT_EQ(out.size(), 1u);
}

}  // namespace
}  // namespace tallix::platform
