/*
 * Answers WMI calls from the hosts table through a chain of objects: locator, services, class
 * object, object set, object, property. The first four share ownership of the FakeWmi, while the
 * data below it is held by plain reference, so the table must stay unchanged as long as any of
 * these objects is in use. A call is logged before it can be held at a gate, delayed or refused,
 * so failed calls appear in the log too. One mutex guards the log, the gates and the locator
 * count; the hosts are read without it.
 */
#include "wmi_double.h"

#include <chrono>

namespace tallix::testing {

bool Gate::Reached() const {
  std::lock_guard lock(mutex_);
  return reached_;
}

// A gate is never closed again: once open, later passes go straight through.
void Gate::Open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  changed_.notify_all();
}

// Sets the flag before waiting, so Reached tells the test that a call has arrived, and it stays
// true afterwards. The wait gives up the mutex, which lets Open and Reached in. There is no
// timeout: the thread stays here until Open.
void Gate::Pass() {
  std::unique_lock lock(mutex_);
  reached_ = true;
  changed_.wait(lock, [&] { return open_; });
}

namespace {

void Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class FakePropertyObject : public wmi::Property {
 public:
  explicit FakePropertyObject(const FakeProperty& p) : p_(p) {}
  std::string Name() const override { return p_.name; }
  wmi::Variant Value() const override {
    // Name and CIMType still answer for such a property, so only the reading of its value fails.
    if (p_.failRead) throw wmi::EWmiError("Generic failure");
    return p_.value;
  }
  int32_t CIMType() const override { return p_.cimType; }

 private:
  const FakeProperty& p_;
};

class FakeObject : public wmi::Object {
 public:
  explicit FakeObject(const FakeInstance& i) : i_(i) {}
  std::vector<std::unique_ptr<wmi::Property>> Properties() override {
    std::vector<std::unique_ptr<wmi::Property>> list;
    // The wrappers refer to the table's entries and not to this object, so they may outlive it.
    for (const auto& p : i_) list.push_back(std::make_unique<FakePropertyObject>(p));
    return list;
  }

 private:
  const FakeInstance& i_;
};

class FakeObjectSet : public wmi::ObjectSet {
 public:
  FakeObjectSet(std::shared_ptr<FakeWmi> wmi, std::string server, std::string name,
                const FakeClass& c, int delayMs)
      : wmi_(std::move(wmi)),
        server_(std::move(server)),
        name_(std::move(name)),
        c_(c),
        delayMs_(delayMs) {}
  // Neither moves the cursor nor passes a gate, and gives the full number even for a class that
  // times out.
  int32_t Count() override {
    wmi_->Log(WmiCall::Of("Count", server_, name_));
    return static_cast<int32_t>(c_.instances.size());
  }
  // With two instances, the first two calls return them and the third returns null or throws the
  // timeout. To hold the end of that enumeration, block occurrence 3. The delay applies to the
  // third call as well.
  std::unique_ptr<wmi::Object> Next() override {
    wmi_->Log(WmiCall::Of("Next", server_, name_));
    wmi_->PassGate("Next", server_, name_);
    Pause(delayMs_);
    if (next_ >= c_.instances.size() && c_.timesOut)
      throw wmi::EWmiTimeout("Enumerating " + name_ + ": timed out");
    if (next_ >= c_.instances.size()) return nullptr;
    return std::make_unique<FakeObject>(c_.instances[next_++]);
  }

 private:
  std::shared_ptr<FakeWmi> wmi_;
  std::string server_, name_;
  const FakeClass& c_;
  int delayMs_;
  size_t next_ = 0;
};

class FakeClassObject : public wmi::ClassObject {
 public:
  FakeClassObject(std::shared_ptr<FakeWmi> wmi, std::string server, std::string name,
                  const FakeClass& c, int delayMs)
      : wmi_(std::move(wmi)),
        server_(std::move(server)),
        name_(std::move(name)),
        c_(c),
        delayMs_(delayMs) {}
  std::unique_ptr<wmi::ObjectSet> Instances(int32_t flags) override {
    wmi_->Log(WmiCall::Of("Instances", server_, name_, flags));
    wmi_->PassGate("Instances", server_, name_);
    // Each call gives a set with its own cursor, so enumerations of one class don't disturb each
    // other.
    return std::make_unique<FakeObjectSet>(wmi_, server_, name_, c_, delayMs_);
  }

 private:
  std::shared_ptr<FakeWmi> wmi_;
  std::string server_, name_;
  const FakeClass& c_;
  int delayMs_;
};

class FakeServices : public wmi::Services {
 public:
  FakeServices(std::shared_ptr<FakeWmi> wmi, std::string server, const FakeHost& host)
      : wmi_(std::move(wmi)), server_(std::move(server)), host_(host) {}
  std::unique_ptr<wmi::ClassObject> Get(const std::string& path, int32_t flags) override {
    wmi_->Log(WmiCall::Of("Get", server_, path, flags));
    // The gate comes before the lookup, so a call for a class that doesn't exist can be held too.
    wmi_->PassGate("Get", server_, path);
    const auto found = host_.classes.find(path);
    if (found == host_.classes.end()) throw wmi::EWmiError("Not found");
    return std::make_unique<FakeClassObject>(wmi_, server_, path, found->second, host_.delayMs);
  }

 private:
  std::shared_ptr<FakeWmi> wmi_;
  std::string server_;
  const FakeHost& host_;
};

class FakeLocator : public wmi::Locator {
 public:
  explicit FakeLocator(std::shared_ptr<FakeWmi> wmi) : wmi_(std::move(wmi)) {}
  std::unique_ptr<wmi::Services> ConnectServer(const wmi::ConnectRequest& request) override {
    const std::string& server = request.server;
    const std::string& nameSpace = request.nameSpace;
    const std::string& user = request.user;
    const std::string& password = request.password;
    WmiCall call = WmiCall::Of("ConnectServer", server, nameSpace, request.securityFlags);
    call.user = user;
    call.password = password;
    call.locale = request.locale;
    call.authority = request.authority;
    call.reach = request.reach;
    wmi_->Log(std::move(call));
    // A host its run's sweep found silent is given up at once, as the real backend does.
    if (request.reach == wmi::Reach::Silent) throw wmi::EWmiError("The RPC server is unavailable.");
    const auto found = wmi_->hosts.find(server);
    // A known host costs its delay even when the namespace or account is then refused; an unknown
    // one fails without delay.
    if (found != wmi_->hosts.end()) Pause(found->second.delayMs);
    if (found == wmi_->hosts.end()) throw wmi::EWmiError("The RPC server is unavailable.");
    if (nameSpace != "root\\CIMV2") throw wmi::EWmiError("Invalid namespace");
    const auto& account = found->second.account;
    // The local machine "." skips the account check, and a host without an account takes any
    // credentials.
    if (server != "." && account && (account->first != user || account->second != password))
      throw wmi::EWmiError("Access denied");
    return std::make_unique<FakeServices>(wmi_, server, found->second);
  }

 private:
  std::shared_ptr<FakeWmi> wmi_;
};

}  // namespace

LocatorFactory FakeWmi::Factory() {
  // The captured pointer keeps the double alive as long as the factory exists. For this the
  // FakeWmi must already be owned by a shared_ptr. The count grows with each locator made, not
  // with each call of Factory.
  return [self = shared_from_this()]() -> std::unique_ptr<wmi::Locator> {
    {
      std::lock_guard lock(self->mutex_);
      ++self->locators_;
    }
    return std::make_unique<FakeLocator>(self);
  };
}

void FakeWmi::Log(WmiCall call) {
  // Taken here, on the calling thread, so the log shows which thread made the call.
  call.thread = std::this_thread::get_id();
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<WmiCall> FakeWmi::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<WmiCall> FakeWmi::Calls(const std::string& what) const {
  std::vector<WmiCall> some;
  // Filters a copy. Calls() takes the mutex itself, so locking it here too would deadlock.
  for (auto& c : Calls())
    if (c.what == what) some.push_back(c);
  return some;
}

int FakeWmi::LocatorsMade() const {
  std::lock_guard lock(mutex_);
  return locators_;
}

std::shared_ptr<Gate> FakeWmi::BlockAt(const std::string& what, const std::string& server,
                                       const std::string& className, int occurrence) {
  auto gate = std::make_shared<Gate>();
  std::lock_guard lock(mutex_);
  // Counting starts now; calls made earlier don't count. With occurrence 2, the first match lowers
  // the counter to 1 and the second, reaching 0, is held.
  gates_.push_back({what, server, className, gate, occurrence});
  return gate;
}

void FakeWmi::OpenAllGates() {
  std::lock_guard lock(mutex_);
  // Takes each gate's mutex while holding this one, which can't deadlock because PassGate waits
  // only after releasing it.
  for (auto& g : gates_) g.gate->Open();
}

void FakeWmi::PassGate(const std::string& what, const std::string& server, const std::string& arg) {
  std::shared_ptr<Gate> gate;
  {
    std::lock_guard lock(mutex_);
    // The decrement stands last in the condition, so only a call that matches in full is counted.
    for (auto& g : gates_)
      if (g.remaining > 0 && g.what == what && g.server == server && g.arg == arg &&
          --g.remaining == 0)
        gate = g.gate;
  }
  // Waiting under the mutex would block Log, Calls and OpenAllGates, and with them the test that
  // has to open the gate.
  if (gate) gate->Pass();
}

}  // namespace tallix::testing
