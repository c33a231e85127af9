// tallixctl survey STORE [--parallel N] [--class-timeout S] [--host-timeout S]
// [--history DIR [--keep K]] [--log FILE] [--timings]:
// surveys every enabled host of STORE as the window does (N hosts at once, no class longer
// than S seconds and no host longer than its S), prints the
// window's progress texts, keeps the store as it was in DIR, writes STORE back, and appends
// a line about the run to FILE. Ctrl+C stops the survey; STORE is written all the same.
#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backends/locale_win.h"
#include "backends/wmi_com.h"
#include "base/error.h"
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/console_stop.h"
#include "ctl/publish_store.h"
#include "ctl/store_io.h"
#include "history/run_log.h"
#include "history/store_history.h"
#include "model/hash.h"
#include "model/value_lines.h"
#include "platform/com_apartment.h"
#include "store/store.h"
#include "survey/survey_body.h"
#include "survey/survey_progress.h"
#include "survey_win/survey_engine_win.h"
#include "text/datetime.h"
#include "worker/main_thread.h"

namespace tallix {

namespace {

using Clock = std::chrono::steady_clock;

struct SurveyArguments {
  std::string store;
  bool timings = false;
  int parallel = 8;
  std::string history;  // empty: none kept
  int keep = 30;
  std::string log;        // empty: none written
  int classTimeout = 60;  // seconds
  int hostTimeout = 300;
  std::optional<PublishRequest> publish;
};

SurveyArguments ReadSurveyArguments(const Arguments& args) {
  SurveyArguments out;
  out.store = args.Operand(0);
  out.timings = args.Has("--timings");
  out.parallel = static_cast<int>(args.Number("--parallel", out.parallel));
  out.history = args.Text("--history", "");
  out.keep = static_cast<int>(args.Number("--keep", out.keep));
  out.log = args.Text("--log", "");
  // The run log is appended to: given the store, it would damage it.
  if (!out.log.empty()) RefuseOutputOverInput(out.store, out.log);
  out.classTimeout = static_cast<int>(args.Number("--class-timeout", out.classTimeout));
  out.hostTimeout = static_cast<int>(args.Number("--host-timeout", out.hostTimeout));
  if (args.Has("--publish")) {
    out.publish = PublishRequest{*args.Text("--publish"), args.Text("--site", ""),
                                 static_cast<int>(args.Number("--keep-runs", 0))};
    if (args.Has("--site") && out.publish->site.empty()) throw UsageError("--site: пустое имя");
  }
  return out;
}

// Wall time of every class, from its Get to the release of its class object (its values
// and their events included), by host and class, in the order they were asked for.
class ClassTimes {
 public:
  void Add(const std::string& server, const std::string& className, double seconds) {
    std::lock_guard lock(mutex_);
    entries_.push_back({server + " -> " + className, seconds});
  }
  std::string Text() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& e : entries_) text += Line(e.first, e.second);
    return text;
  }
  static std::string Line(const std::string& what, double seconds) {
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3f", seconds);
    return "время " + what + ": " + figure + " с\n";
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, double>> entries_;
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class TimedClass : public wmi::ClassObject {
 public:
  TimedClass(std::unique_ptr<wmi::ClassObject> inner, std::shared_ptr<ClassTimes> times,
             std::string server, std::string name, Clock::time_point start)
      : inner_(std::move(inner)),
        times_(std::move(times)),
        server_(std::move(server)),
        name_(std::move(name)),
        start_(start) {}
  ~TimedClass() override {
    inner_.reset();
    times_->Add(server_, name_, SecondsSince(start_));
  }
  std::unique_ptr<wmi::ObjectSet> Instances(int32_t flags) override {
    return inner_->Instances(flags);
  }

 private:
  std::unique_ptr<wmi::ClassObject> inner_;
  std::shared_ptr<ClassTimes> times_;
  std::string server_, name_;
  Clock::time_point start_;
};

class TimedServices : public wmi::Services {
 public:
  TimedServices(std::unique_ptr<wmi::Services> inner, std::shared_ptr<ClassTimes> times,
                std::string server)
      : inner_(std::move(inner)), times_(std::move(times)), server_(std::move(server)) {}
  void GiveUp() override { inner_->GiveUp(); }
  std::unique_ptr<wmi::ClassObject> Get(const std::string& path, int32_t flags) override {
    const Clock::time_point start = Clock::now();
    try {
      return std::make_unique<TimedClass>(inner_->Get(path, flags), times_, server_, path, start);
    } catch (...) {
      times_->Add(server_, path + " (сбой)", SecondsSince(start));
      throw;
    }
  }

 private:
  std::unique_ptr<wmi::Services> inner_;
  std::shared_ptr<ClassTimes> times_;
  std::string server_;
};

class TimedLocator : public wmi::Locator {
 public:
  TimedLocator(std::unique_ptr<wmi::Locator> inner, std::shared_ptr<ClassTimes> times)
      : inner_(std::move(inner)), times_(std::move(times)) {}
  std::unique_ptr<wmi::Services> ConnectServer(const wmi::ConnectRequest& request) override {
    return std::make_unique<TimedServices>(inner_->ConnectServer(request), times_, request.server);
  }

 private:
  std::unique_ptr<wmi::Locator> inner_;
  std::shared_ptr<ClassTimes> times_;
};

struct Tally {
  std::set<const THost*> connected;
  std::set<const THost*> recorded;  // hosts that recorded at least one value
  long long values = 0;
  std::map<const THost*, std::string> reasons;  // why the survey gave a host up
  // What was given up, as the log names it: hosts with their reason, classes at their
  // deadline, in the order they happened.
  std::vector<std::string> givenUp;
  long long classesGivenUp = 0;
};

bool HasEnabledClass(const THost& host) {
  for (const TContainer* c : host.Children())
    if (c->Enabled) return true;
  return false;
}

// What a run did, as the summary and the run log give it.
RunRecord CountRun(const TTallix& root, const Tally& tally) {
  RunRecord r;
  r.hostsSurveyed = static_cast<long long>(tally.connected.size());
  r.classesGivenUp = tally.classesGivenUp;
  r.givenUpItems = tally.givenUp;
  for (const THost* h : tally.connected)
    if (!tally.recorded.count(h) && HasEnabledClass(*h)) ++r.givenUp;
  ForEachValueLine(root, [&](const ValueLine& line) {
    if (line.mark == kAdded) ++r.linesAdded;
    if (line.mark == kChanged) ++r.linesChanged;
  });
  return r;
}

std::string Summary(const RunRecord& r, long long values) {
  return "компьютеров опрошено: " + std::to_string(r.hostsSurveyed) +
         ", не удалось опросить: " + std::to_string(r.givenUp) +
         ", значений получено: " + std::to_string(values) +
         ", строк добавлено: " + std::to_string(r.linesAdded) +
         ", изменено: " + std::to_string(r.linesChanged) + "\n" +
         "классов не ответило в срок: " + std::to_string(r.classesGivenUp) + "\n";
}

// The console's line for a host given up: its caption as the progress lines name it, and its
// network name when that differs.
std::string GivenUpText(const THost& host, const std::string& reason) {
  std::string who = host.Caption;
  if (host.Name != host.Caption) who += " (" + host.Name + ")";
  return "Не удалось опросить " + who + ": " + reason + "\n";
}

void ReportHistory(const HistoryReport& report) {
  for (const std::string& d : report.damaged) PrintError("история: поврежденная база " + d);
  for (const std::string& n : report.notRemoved) PrintError("история: не удается удалить " + n);
}

// The survey itself; fills `record` as far as it got.
int Survey(const SurveyArguments& a, RunRecord& record) {
  platform::ComApartment com;
  platform::InitComSecurity();
  SetUserLocale(platform::ReadUserLocale());
  MainThread::Init();

  // Before the tree, whose handlers refer to them.
  auto times = std::make_shared<ClassTimes>();
  Tally tally;
  bool ended = false;
  // Held for the whole survey: the window or another command writing the store meanwhile
  // would lose this survey or its own changes.
  const FileLock lock = LockStore(a.store);
  TTallix root;
  LoadStore(root, a.store);
  SurveyEngineOptions engine{.parallel = a.parallel,
                             .decorate = {},
                             .classTimeout = std::chrono::seconds(a.classTimeout),
                             .hostTimeout = std::chrono::seconds(a.hostTimeout)};
  if (a.timings)
    engine.decorate = [times](std::unique_ptr<wmi::Locator> inner) {
      return std::unique_ptr<wmi::Locator>(std::make_unique<TimedLocator>(std::move(inner), times));
    };
  root.AttachEngine(MakeSurveyEngine(engine));

  root.OnConnect = [&](THost& host) {
    tally.connected.insert(&host);
    WriteText(stdout, ConnectText(host) + "\n");
  };
  root.OnGetInfo = [&](THost& host, TItem& item, TValue& value, int32_t valIndex,
                       int32_t valCount) {
    ++tally.values;
    tally.recorded.insert(&host);
    WriteText(stdout, ValueText(host, item, value, valIndex, valCount) + "\n");
  };
  root.OnHostGivenUp = [&](THost& host, const std::string& reason) {
    tally.reasons[&host] = reason;
  };
  root.OnDisconnect = [&](THost& host) {
    // Given up as the summary counts it: connected, with a class to ask, and nothing recorded.
    if (!tally.recorded.count(&host) && HasEnabledClass(host)) {
      const auto found = tally.reasons.find(&host);
      const std::string reason =
          found != tally.reasons.end() ? found->second : "ни один класс не вернул значений";
      WriteText(stdout, GivenUpText(host, reason));
      tally.givenUp.push_back(host.Name + ": " + reason);
    }
    WriteText(stdout, DisconnectText(host) + "\n");
  };
  root.OnClassGivenUp = [&](THost& host, TItem& item, int32_t seconds) {
    ++tally.classesGivenUp;
    tally.givenUp.push_back(ClassGivenUpLogText(host, item, seconds));
    WriteText(stdout, ClassGivenUpText(host, item, seconds) + "\n");
  };
  root.OnGetInfoTerminate = [&] { ended = true; };

  ConsoleStop stop([] { MainThread::Post([] {}); });  // wakes the main thread's wait
  bool stopped = false;
  const Clock::time_point start = Clock::now();
  WriteText(stdout, std::string(kPreparingText) + "\n");
  // The window sets the limit the same way: a survey reads every instance.
  root.Limit = -1;
  // The command never has the account's password (it is not stored, and a command line is
  // no place for it): remote hosts are asked with the account the command runs as, not
  // with the stored user and an empty password, which every host would refuse. The store
  // keeps its user.
  const std::string storedUser = root.User;
  root.User.clear();
  root.StartSurvey();
  while (!ended) {
    PumpUntil([&] { return ended || stop.Requested(); }, 250);
    if (stop.Requested() && !ended) {
      root.StopSurvey();
      stopped = true;
    }
  }
  const double total = SecondsSince(start);
  stop.Remove();
  root.User = storedUser;

  const double started = record.started;
  record = CountRun(root, tally);
  record.started = started;
  record.stopped = stopped;
  WriteText(stdout, std::string(stopped ? kStoppedText : kFinishedText) + "\n");
  WriteText(stdout, Summary(record, tally.values));
  if (a.timings) WriteText(stdout, times->Text() + ClassTimes::Line("всего", total));
  // The tree of the survey before, as the store holds it, goes into the history first; a
  // history that fails is reported, and this survey's tree is written all the same.
  std::string historyFailure;
  if (!a.history.empty()) {
    try {
      ReportHistory(KeepInHistory(a.store, a.history, a.keep, NowDateTime()));
    } catch (const std::exception& e) {
      historyFailure = e.what();
    }
  }
  // Written after a stop as well, as the window does.
  SaveStore(root, a.store);
  // Published only once the store is safe: a database that fails costs the survey nothing.
  std::string publishFailure;
  if (a.publish) {
    try {
      WriteText(stdout, PublishSummaryText(PublishStore(root, a.store, *a.publish)));
    } catch (const std::exception& e) {
      publishFailure = e.what();
    }
  }
  if (!historyFailure.empty() && !publishFailure.empty())
    throw Exception(historyFailure + "; " + publishFailure);
  if (!historyFailure.empty()) throw Exception(historyFailure);
  if (!publishFailure.empty()) throw Exception(publishFailure);
  return 0;
}

}  // namespace

int SurveyCommand(const Arguments& args) {
  const SurveyArguments a = ReadSurveyArguments(args);
  RunRecord record;
  record.started = NowDateTime();
  const Clock::time_point start = Clock::now();
  std::string failure;
  int status = 1;
  try {
    status = Survey(a, record);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  record.seconds = SecondsSince(start);
  record.failure = failure;
  if (!a.log.empty()) {
    try {
      AppendRunLog(a.log, RunLogText(record));
    } catch (const std::exception& e) {
      if (!failure.empty()) PrintError(failure);
      throw;
    }
  }
  if (!failure.empty()) throw Exception(failure);
  return status;
}

}  // namespace tallix
