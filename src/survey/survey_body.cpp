#include "survey/survey_body.h"

#include <exception>
#include <string>
#include <unordered_map>
#include <utility>

#include "model/hash.h"
#include "survey/host_survey.h"
#include "survey/parallel_walk.h"
#include "survey/property_text.h"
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

// The message of a failure, as the system or WMI gave it.
std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return *e.what() ? e.what() : "неизвестная ошибка";
  } catch (...) {
    return "неизвестная ошибка";
  }
}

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
// (nullptr when that child is no value).
struct ClassPlan {
  TItem* item = nullptr;  // nullptr: not surveyed
  std::string name;
  std::unordered_map<std::string, TValue*> byName;
};

class HostSurvey {
 public:
  HostSurvey(WorkerRun& run, TTallix* root, const SurveyTools& tools)
      : run_(run), root_(root), tools_(tools) {}

  void Survey(const HostPlan& plan) {
    THost& host = *plan.host;
    // Declared first so that they are released after OnDisconnect, services before locator.
    std::unique_ptr<wmi::Locator> locator;
    std::unique_ptr<wmi::Services> services;
    std::string givenUp;  // non-empty: why the host was given up
    try {
      Raise(run_, [root = root_, &host] {
        if (root->OnConnect) root->OnConnect(host);
      });
      locator = tools_.locators();
      if (wmi::IsLocalHostName(plan.name))
        services = locator->ConnectServer(".", kWmiNamespace, "", "", "", "", 0);
      else
        services =
            locator->ConnectServer(plan.name, kWmiNamespace, plan.user, plan.password, "", "", 0);
      if (!services) throw wmi::EWmiError("WMI не вернул служб");
      for (int c = 0; c < plan.classCount; ++c) SurveyClass(host, c, *services, plan.limit);
      // Every class asked failed: the host gave nothing, for the last class's reason.
      if (!recorded_ && !classFailure_.empty()) givenUp = classFailure_;
    } catch (const RunAbandoned&) {
      throw;
    } catch (...) {
      // The host cannot be reached or refused us: the rest of it is given up.
      givenUp = FailureText(std::current_exception());
    }
    if (!givenUp.empty()) {
      try {
        Raise(run_, [root = root_, &host, givenUp] {
          if (root->OnHostGivenUp) root->OnHostGivenUp(host, givenUp);
        });
      } catch (const RunAbandoned&) {
        throw;
      } catch (...) {
      }
    }
    try {
      Raise(run_, [root = root_, &host] {
        if (root->OnDisconnect) root->OnDisconnect(host);
      });
    } catch (const RunAbandoned&) {
      throw;
    } catch (...) {
    }
  }

 private:
  void SurveyClass(THost& host, int index, wmi::Services& services, int32_t limit) {
    ClassPlan plan;
    GuardedWrite(run_, [&] {
      TItem* item = As<TItem>(host.Child(index));
      if (!item || !item->Enabled) return;
      plan.item = item;
      plan.name = item->Name;
      for (TContainer* value : item->Children()) {
        value->Values.Clear();
        plan.byName.try_emplace(value->Name, As<TValue>(value));
      }
    });
    if (!plan.item) return;
    TItem& item = *plan.item;
    try {
      std::unique_ptr<wmi::ClassObject> classObject =
          services.Get(plan.name, kWmiAmendedQualifiers);
      if (!classObject) throw wmi::EWmiError("WMI не вернул класса");
      std::unique_ptr<wmi::ObjectSet> instances = classObject->Instances(0);
      if (!instances) throw wmi::EWmiError("WMI не вернул экземпляров");
      for (int32_t k = 1; limit <= 0 || k <= limit; ++k) {
        std::unique_ptr<wmi::Object> instance = instances->Next();
        if (!instance) break;
        for (const auto& property : instance->Properties()) {
          const auto found = plan.byName.find(property->Name());
          if (found == plan.byName.end()) continue;
          TValue* value = found->second;
          if (!value) continue;
          std::string text = PropertyText(*property);
          GuardedWrite(run_, [&] {
            const uint32_t tag = UniqueStrHash(text, value->Values);
            value->Values.Add(std::move(text), tag);
            value->LastUpdate = NowDateTime();
          });
          recorded_ = true;
          const int32_t valCount = instances->Count();
          Raise(run_, [root = root_, &host, &item, value, k, valCount] {
            if (root->OnGetInfo) root->OnGetInfo(host, item, *value, k, valCount);
          });
        }
      }
    } catch (const RunAbandoned&) {
      throw;
    } catch (...) {
      // The class is given up: what it added stays, the rest stays cleared.
      classFailure_ = plan.name + ": " + FailureText(std::current_exception());
    }
  }

  WorkerRun& run_;
  TTallix* root_;
  const SurveyTools& tools_;
  bool recorded_ = false;     // at least one value was written
  std::string classFailure_;  // the last class given up, and why
};

// One host after the other on the run's own thread.
void WalkInTurn(WorkerRun& run, TTallix* root, const SurveyTools& tools, int first, int count) {
  for (int i = first; i < count; ++i) {
    HostPlan plan;
    GuardedWrite(run, [&] { plan = PlanHost(*root, i); });
    if (plan.host) SurveyHost(run, root, tools, plan);
  }
}

}  // namespace

void SurveyHost(WorkerRun& run, TTallix* root, const SurveyTools& tools, const HostPlan& plan) {
  HostSurvey(run, root, tools).Survey(plan);
}

}  // namespace survey_detail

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
    // NextHost goes back to 0 with the end handling on the main thread: were it reset here,
    // a skip that comes before this run's end is noticed would start over at the first host.
    const int threads = std::min(tools->parallel, enabled);
    if (threads > 1 && WalkInParallel(run, root, tools, first, count, threads)) return;
    WalkInTurn(run, root, *tools, first, count);
  } catch (...) {
    // Abandoned: the run ends without touching anything.
  }
}

}  // namespace tallix
