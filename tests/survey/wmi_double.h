#pragma once
// A WMI double that behaves as the platform's does for the survey: hosts that cannot be
// reached or refuse the account, classes that do not exist, instances yielded in order,
// property reads that fail. It logs every call, and can hold a call at a gate until the
// test opens it, to kill a worker in the middle of a WMI call.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "survey/survey_body.h"
#include "survey/wmi.h"

namespace tallix::testing {

struct FakeProperty {
  std::string name;
  wmi::Variant value;
  int32_t cimType = wmi::kCimString;
  bool failRead = false;  // reading Value fails
};
using FakeInstance = std::vector<FakeProperty>;

struct FakeClass {
  std::vector<FakeInstance> instances;
  // After the instances, Next throws EWmiTimeout, as a backend that keeps the class's
  // deadline itself does.
  bool timesOut = false;
};

struct FakeHost {
  std::map<std::string, FakeClass> classes;
  // The account a remote connection must give; none: any account, also an empty one.
  std::optional<std::pair<std::string, std::string>> account;
  // Each ConnectServer and each Next waits this long, as a slow network does.
  int delayMs = 0;
};

struct WmiCall {
  std::string what;    // ConnectServer, Get, Instances, Next, Count
  std::string server;  // as connected to
  std::string arg;     // ConnectServer: namespace; the others: the class name
  std::string user, password, locale, authority;
  int32_t flags = 0;
  wmi::Reach reach = wmi::Reach::Unknown;  // ConnectServer: what a sweep said of the host
  std::thread::id thread;

  static WmiCall Of(std::string what, std::string server, std::string arg, int32_t flags = 0) {
    WmiCall c;
    c.what = std::move(what);
    c.server = std::move(server);
    c.arg = std::move(arg);
    c.flags = flags;
    return c;
  }
};

class Gate {
 public:
  bool Reached() const;
  void Open();
  // Called by the double on a worker thread.
  void Pass();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

class FakeWmi : public std::enable_shared_from_this<FakeWmi> {
 public:
  // Set up before a survey starts; read by the workers. Keyed by the server name
  // ConnectServer is given ("." for this machine); any other name cannot be reached.
  std::map<std::string, FakeHost> hosts;

  LocatorFactory Factory();
  std::vector<WmiCall> Calls() const;
  std::vector<WmiCall> Calls(const std::string& what) const;
  int LocatorsMade() const;

  // Holds the `occurrence`th call `what` (Get, Instances, Next) of class `className` on
  // `server` until the gate is opened.
  std::shared_ptr<Gate> BlockAt(const std::string& what, const std::string& server,
                                const std::string& className, int occurrence = 1);
  void OpenAllGates();

  // Used by the double's objects.
  void Log(WmiCall call);
  void PassGate(const std::string& what, const std::string& server, const std::string& arg);

 private:
  struct GateAt {
    std::string what, server, arg;
    std::shared_ptr<Gate> gate;
    int remaining = 1;  // matching calls until the one held
  };
  mutable std::mutex mutex_;
  std::vector<WmiCall> calls_;
  std::vector<GateAt> gates_;
  int locators_ = 0;
};

}  // namespace tallix::testing
