#include "survey/survey_body.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/hash.h"
#include "survey/host_survey.h"
#include "survey/parallel_walk.h"
#include "survey/property_text.h"
#include "survey/wmi_thread.h"
#include "text/datetime.h"

namespace tallix {

namespace survey_detail {

void GuardedWrite(WorkerRun& run, const std::function<void()>& write) {
  if (!run.Guarded(write)) throw RunAbandoned{};
}

HostPlan PlanHost(TTallix& root, int index) {
  HostPlan plan;
  THost* host = As<THost>(root.Child(index));
  if (!host || !host->Enabled) return plan;
  root.NextHost = index + 1;
  plan.host = host;
  plan.name = host->Name;
  plan.user = root.User;
  plan.password = root.Password;
  plan.limit = root.Limit;
  plan.classCount = host->ChildCount();
  return plan;
}

namespace {

// Raises an event on the main thread; a handler's failure comes back here to give up the
// class or the host. The call owns all it touches after the handler: a stop inside the
// handler lets this thread unwind (and end) while the handler still runs.
void Raise(WorkerRun& run, std::function<void()> raise) {
  auto failure = std::make_shared<std::exception_ptr>();
  const bool ran = run.SyncCall([failure, raise = std::move(raise)] {
    try {
      raise();
    } catch (...) {
      *failure = std::current_exception();
    }
  });
  if (!ran) throw RunAbandoned{};
  if (*failure) std::rethrow_exception(*failure);
}

// What the body needs of a class: the first child of each name, as IndexOfName finds it
// (nullptr when that child is no value), and what a class given up at its deadline puts back.
struct ClassPlan {
  TItem* item = nullptr;  // nullptr: not surveyed
  ClassQuery query;
  std::unordered_map<std::string, TValue*> byName;
  std::vector<std::pair<TValue*, double>> lastUpdates;
};

// How long after its deadline a class still blocked in WMI is left behind.
constexpr auto kLeaveBehindGrace = std::chrono::milliseconds(500);

// Whole seconds, rounded up: what a deadline is said to have been.
int32_t Seconds(std::chrono::steady_clock::duration d) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return static_cast<int32_t>(std::max<long long>(1, (ms + 999) / 1000));
}

}  // namespace

HostWalker::HostWalker(WorkerRun& run, TTallix* root, std::shared_ptr<const SurveyTools> tools)
    : run_(run), root_(root), tools_(std::move(tools)) {}

HostWalker::~HostWalker() = default;

WmiThread& HostWalker::Wmi() {
  if (!wmi_ || !wmi_->Usable()) {
    wmi_ = std::make_unique<WmiThread>(tools_);
    connected_ = false;
  }
  wmi_->SetSkipCheck([this] { return Skipped(); });
  return *wmi_;
}

bool HostWalker::Skipped() const {
  return current_ && tools_->skips && tools_->skips->Has(current_);
}

void HostWalker::Connect(const HostPlan& plan, std::chrono::steady_clock::time_point hostDeadline) {
  wmi::ConnectRequest request;
  if (wmi::IsLocalHostName(plan.name)) {
    request.server = ".";
  } else {
    request.server = plan.name;
    request.user = plan.user;
    request.password = plan.password;
    if (tools_->answered) {
      const auto it = tools_->answered->find(plan.name);
      if (it != tools_->answered->end())
        request.reach = it->second ? wmi::Reach::Answered : wmi::Reach::Silent;
    }
  }
  request.nameSpace = kWmiNamespace;
  request.classTimeout = tools_->classTimeout;
  request.hostDeadline = hostDeadline;
  std::exception_ptr failure;
  switch (Wmi().Connect(run_, request, hostDeadline, failure)) {
    case WmiThread::Outcome::Done:
      connected_ = true;
      return;
    case WmiThread::Outcome::TimedOut:
      throw wmi::EWmiTimeout("Connecting to " + plan.name + " timed out");
    case WmiThread::Outcome::Failed:
      std::rethrow_exception(failure);
  }
}

void HostWalker::Survey(const HostPlan& plan) {
  THost& host = *plan.host;
  current_ = plan.host;
  const auto hostDeadline = std::chrono::steady_clock::now() + tools_->hostTimeout;
  try {
    Raise(run_, [root = root_, &host] {
      if (root->OnConnect) root->OnConnect(host);
    });
    connected_ = false;
    Connect(plan, hostDeadline);
    for (int c = 0; c < plan.classCount; ++c) {
      // Past the host's deadline the classes not yet asked keep what they have.
      if (std::chrono::steady_clock::now() >= hostDeadline || Skipped()) break;
      if (!connected_) Connect(plan, hostDeadline);  // the last class was left behind
      SurveyClass(host, c, plan, hostDeadline);
    }
  } catch (const RunAbandoned&) {
    throw;
  } catch (...) {
    // The host cannot be reached or refused us: the rest of it is given up.
  }
  try {
    Raise(run_, [root = root_, &host] {
      if (root->OnDisconnect) root->OnDisconnect(host);
    });
  } catch (const RunAbandoned&) {
    throw;
  } catch (...) {
  }
  if (wmi_ && wmi_->Usable()) wmi_->Disconnect();
  connected_ = false;
  current_ = nullptr;
}

void HostWalker::SurveyClass(THost& host, int index, const HostPlan& hostPlan,
                             std::chrono::steady_clock::time_point hostDeadline) {
  ClassPlan plan;
  GuardedWrite(run_, [&] {
    TItem* item = As<TItem>(host.Child(index));
    if (!item || !item->Enabled) return;
    plan.item = item;
    plan.query.className = item->Name;
    plan.query.limit = hostPlan.limit;
    for (TContainer* child : item->Children()) {
      TValue* value = As<TValue>(child);
      if (value) plan.lastUpdates.emplace_back(value, value->LastUpdate);
      child->Values.Clear();
      plan.byName.try_emplace(child->Name, value);
    }
    for (const auto& [name, value] : plan.byName)
      if (value) plan.query.wanted.insert(name);
  });
  if (!plan.item) return;
  TItem& item = *plan.item;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = std::min(start + tools_->classTimeout, hostDeadline);
  // A backend that keeps the deadline itself ends the class there; a call that blocks where
  // no timeout reaches is left behind a little later.
  const auto leaveBehindAt = deadline + kLeaveBehindGrace;
  std::exception_ptr failure;
  const WmiThread::Outcome outcome = Wmi().Query(
      run_, plan.query, leaveBehindAt,
      [&](ClassLine& line) {
        TValue* value = plan.byName.at(line.property);
        GuardedWrite(run_, [&] {
          const uint32_t tag = UniqueStrHash(line.text, value->Values);
          value->Values.Add(std::move(line.text), tag);
          value->LastUpdate = NowDateTime();
        });
        const int32_t k = line.instance, valCount = line.count;
        Raise(run_, [root = root_, &host, &item, value, k, valCount] {
          if (root->OnGetInfo) root->OnGetInfo(host, item, *value, k, valCount);
        });
      },
      failure);
  if (outcome != WmiThread::Outcome::TimedOut) {
    // Done, or given up: what it added stays, the rest stays cleared.
    return;
  }
  if (!wmi_->Usable()) connected_ = false;
  // A class that did not answer in time is no empty class: it keeps its lines from before
  // the survey, whole, and unmarked.
  GuardedWrite(run_, [&] {
    for (const auto& [value, lastUpdate] : plan.lastUpdates) {
      value->Values.Assign(value->LastValues);
      value->LastUpdate = lastUpdate;
    }
  });
  const int32_t seconds = Seconds(deadline - start);
  try {
    Raise(run_, [root = root_, &host, &item, seconds] {
      if (root->OnClassGivenUp) root->OnClassGivenUp(host, item, seconds);
    });
  } catch (const RunAbandoned&) {
    throw;
  } catch (...) {
  }
}

namespace {

// One host after the other on the run's own thread.
void WalkInTurn(WorkerRun& run, TTallix* root, const std::shared_ptr<const SurveyTools>& tools,
                int first, int count) {
  HostWalker walker(run, root, tools);
  for (int i = first; i < count; ++i) {
    HostPlan plan;
    GuardedWrite(run, [&] { plan = PlanHost(*root, i); });
    if (plan.host) walker.Survey(plan);
  }
}

}  // namespace

}  // namespace survey_detail

namespace {

// The tools of a run whose remote hosts were probed at once: which answered, by name.
std::shared_ptr<const SurveyTools> Swept(WorkerRun& run, TTallix* root,
                                         std::shared_ptr<const SurveyTools> tools, int first,
                                         int count) {
  std::vector<std::string> names;
  survey_detail::GuardedWrite(run, [&] {
    for (int i = first; i < count; ++i) {
      const THost* host = As<THost>(root->Child(i));
      if (host && host->Enabled && !wmi::IsLocalHostName(host->Name)) names.push_back(host->Name);
    }
  });
  if (names.empty()) return tools;
  std::vector<bool> answered;
  try {
    answered = tools->sweep(names, [&run] { return run.Abandoned(); });
  } catch (...) {
    return tools;  // no sweep: each connect probes its own host, as without one
  }
  if (run.Abandoned()) throw survey_detail::RunAbandoned{};
  auto byName = std::make_shared<std::unordered_map<std::string, bool>>();
  for (size_t i = 0; i < names.size() && i < answered.size(); ++i)
    (*byName)[names[i]] = answered[i];
  auto swept = std::make_shared<SurveyTools>(*tools);
  swept->sweep = nullptr;
  swept->answered = std::move(byName);
  return swept;
}

}  // namespace

void RunSurvey(WorkerRun& run, TTallix* root, std::shared_ptr<const SurveyTools> tools) {
  using namespace survey_detail;
  try {
    // A thread that cannot be prepared still walks the hosts: each one then fails on its own.
    if (tools->threadInit) tools->threadInit();
  } catch (...) {
  }
  try {
    int count = 0, first = 0, enabled = 0;
    GuardedWrite(run, [&] {
      SnapshotValues(*root);
      count = root->ChildCount();
      first = root->NextHost < 0 ? 0 : root->NextHost;
      for (int i = first; i < count; ++i) {
        const THost* host = As<THost>(root->Child(i));
        if (host && host->Enabled) ++enabled;
      }
    });
    if (tools->sweep) tools = Swept(run, root, std::move(tools), first, count);
    // NextHost goes back to 0 with the end handling on the main thread: were it reset here,
    // a skip that comes before this run's end is noticed would start over at the first host.
    const int threads = std::min(tools->parallel, enabled);
    if (threads > 1 && WalkInParallel(run, root, tools, first, count, threads)) return;
    WalkInTurn(run, root, tools, first, count);
  } catch (...) {
    // Abandoned: the run ends without touching anything.
  }
}

}  // namespace tallix
