#pragma once
// The survey itself, as it runs on the worker: every enabled host from NextHost on, every
// enabled class of it, every instance, every property the tree lists.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/tallix.h"
#include "survey/survey_worker.h"
#include "survey/wmi.h"

namespace tallix {

// A new locator for each host: a host's connection is dropped with its locator.
using LocatorFactory = std::function<std::unique_ptr<wmi::Locator>()>;
// Prepares a thread for WMI (COM on Windows); the first thing every run and every host
// thread does.
using ThreadInit = std::function<void()>;
// Starts `body` on a new thread that nobody waits for (a host thread of a parallel survey);
// throws when no thread can be made.
using ThreadSpawner = std::function<void(std::function<void()> body)>;

// The most hosts a survey asks at once.
constexpr int kMaxParallelHosts = 64;

constexpr std::chrono::milliseconds kDefaultClassTimeout = std::chrono::seconds(60);
constexpr std::chrono::milliseconds kDefaultHostTimeout = std::chrono::seconds(300);
// The deadlines that can be set, in seconds.
constexpr int kMinTimeoutSeconds = 1;
constexpr int kMaxTimeoutSeconds = 86400;

// The hosts given up one by one while several are asked at once (a click on a host's
// progress line); shared by the engine and its runs.
class HostSkips {
 public:
  void Add(const THost* host) {
    std::lock_guard lock(mutex_);
    hosts_.insert(host);
  }
  bool Has(const THost* host) const {
    std::lock_guard lock(mutex_);
    return hosts_.count(host) != 0;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    hosts_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::set<const THost*> hosts_;
};

struct SurveyTools {
  LocatorFactory locators;
  ThreadInit threadInit;
  // Hosts surveyed at once, 1 to kMaxParallelHosts. 1 is the survey one host after the
  // other on the run's own thread; more starts that many host threads, each with its own
  // thread init and locators, whose tree work and events still pass through the run.
  int parallel = 1;
  // Empty: std::thread, detached. Also starts the thread on which each walking thread's WMI
  // calls run (see wmi_thread.h).
  ThreadSpawner spawn;
  // How long a class may take, from its Get to its last instance, and a host, from its
  // connect to its last class. A class past its deadline is given up and keeps the lines it
  // had before the survey; a host past its own keeps the classes it finished.
  std::chrono::milliseconds classTimeout = kDefaultClassTimeout;
  std::chrono::milliseconds hostTimeout = kDefaultHostTimeout;
  // Set by the engine; none: no host is skipped alone.
  std::shared_ptr<HostSkips> skips = nullptr;
  // Probes the remote hosts of a run all at once before the first is connected, and says by
  // position which answered; host threads then give a silent host up at once instead of each
  // waiting out its own probe. `stop` tells when the run was stopped. None: each connect
  // probes its own host. (Set by the run itself: which hosts answered.)
  std::function<std::vector<bool>(const std::vector<std::string>& hosts,
                                  const std::function<bool()>& stop)>
      sweep = nullptr;
  std::shared_ptr<const std::unordered_map<std::string, bool>> answered = nullptr;
};

// WMI's flag for amended qualifiers, with which every class object is fetched.
constexpr int32_t kWmiAmendedQualifiers = 0x20000;
constexpr const char* kWmiNamespace = "root\\CIMV2";

// The worker's body. The tree is touched only inside the run's guarded sections and
// SyncCalls, so once the run is abandoned the body neither reads nor writes it (the tree
// may be changed or gone by then); WMI calls are made outside them. Every failure of WMI,
// of a value or of a handler is swallowed, class by class and host by host.
//
// With several hosts at once the tree is the same as one host after the other makes it:
// each host's values are written by its own thread in its own order, the snapshot is taken
// once, and NextHost is the index after the last host handed out. The events of different
// hosts interleave. An abandoned run stops every host thread at its next touch of the tree.
void RunSurvey(WorkerRun& run, TTallix* root, std::shared_ptr<const SurveyTools> tools);

}  // namespace tallix
