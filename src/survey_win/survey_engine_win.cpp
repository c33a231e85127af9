#include "survey_win/survey_engine_win.h"

#include <windows.h>
#include <objbase.h>

#include "backends/tcp_probe.h"
#include "backends/wmi_com.h"
#include "net/tcp_sweep.h"
#include "platform/com_apartment.h"
#include "survey/survey_engine.h"
#include "survey_win/hprocess_worker.h"

namespace tallix {

namespace {

// Every remote host's WMI port probed at once, as a connect would probe it (2 s), up to the
// sweep's most sockets in flight: switched-off hosts then cost one probe's time together,
// not one each on a host thread. This computer's own names need no probe.
std::vector<bool> SweepHosts(const std::vector<std::string>& hosts,
                             const std::function<bool()>& stop) {
  std::vector<bool> answered(hosts.size(), false);
  std::vector<std::string> targets;
  std::vector<size_t> positions;
  for (size_t i = 0; i < hosts.size(); ++i) {
    if (platform::NamesThisComputer(hosts[i])) {
      answered[i] = true;
    } else {
      targets.push_back(hosts[i]);
      positions.push_back(i);
    }
  }
  if (targets.empty()) return answered;
  net::SweepOptions options;
  options.port = platform::ComLocatorOptions{}.probePort;
  options.timeoutMs = platform::ComLocatorOptions{}.probeTimeoutMs;
  options.parallel = net::kMaxSweepParallel;
  options.reverseNames = false;
  net::TcpSweep(targets, options, stop, nullptr,
                [&](const net::SweepHit& hit) { answered[positions[hit.target]] = true; });
  return answered;
}

std::unique_ptr<SurveyEngine> MakeEngine(LocatorFactory locators,
                                         const SurveyEngineOptions& options) {
  SurveyTools tools{.locators = std::move(locators),
                    .threadInit =
                        [] {
                          // Never left: a killed run's COM objects live on until its thread
                          // ends by itself. Every WMI thread enters an apartment of its own.
                          platform::EnterComForThread();
                        },
                    .parallel = options.parallel,
                    .spawn = {},
                    .classTimeout = options.classTimeout,
                    .hostTimeout = options.hostTimeout,
                    .sweep = SweepHosts};
  return std::make_unique<WmiSurveyEngine>(std::move(tools), std::make_unique<HProcessWorker>());
}

}  // namespace

std::unique_ptr<SurveyEngine> MakeSurveyEngine() { return MakeSurveyEngine(SurveyEngineOptions{}); }

std::unique_ptr<SurveyEngine> MakeSurveyEngine(const SurveyEngineOptions& options) {
  if (!options.decorate) return MakeEngine([] { return platform::MakeComLocator(); }, options);
  return MakeEngine([decorate = options.decorate] { return decorate(platform::MakeComLocator()); },
                    options);
}

}  // namespace tallix
