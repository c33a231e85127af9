#include "survey_win/survey_engine_win.h"

#include <windows.h>
#include <objbase.h>

#include "backends/wmi_com.h"
#include "platform/com_apartment.h"
#include "survey/survey_engine.h"
#include "survey_win/hprocess_worker.h"

namespace tallix {

namespace {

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
                    .hostTimeout = options.hostTimeout};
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
