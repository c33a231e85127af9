#include "survey_win/survey_engine_win.h"

#include <windows.h>
#include <objbase.h>

#include "backends/wmi_com.h"
#include "platform/com_apartment.h"
#include "survey/survey_engine.h"
#include "survey_win/hprocess_worker.h"

namespace tallix {

namespace {

std::unique_ptr<SurveyEngine> MakeEngine(LocatorFactory locators, int parallel) {
  SurveyTools tools{.locators = std::move(locators),
                    .threadInit =
                        [] {
                          // Never left: a killed run's COM objects live on until its thread
                          // ends by itself. Host threads enter an apartment of their own.
                          platform::EnterComForThread();
                        },
                    .parallel = parallel,
                    .spawn = {}};
  return std::make_unique<WmiSurveyEngine>(std::move(tools), std::make_unique<HProcessWorker>());
}

}  // namespace

std::unique_ptr<SurveyEngine> MakeSurveyEngine() { return MakeSurveyEngine(SurveyEngineOptions{}); }

std::unique_ptr<SurveyEngine> MakeSurveyEngine(LocatorDecorator decorate) {
  return MakeSurveyEngine(SurveyEngineOptions{.parallel = 1, .decorate = std::move(decorate)});
}

std::unique_ptr<SurveyEngine> MakeSurveyEngine(const SurveyEngineOptions& options) {
  if (!options.decorate)
    return MakeEngine([] { return platform::MakeComLocator(); }, options.parallel);
  return MakeEngine([decorate = options.decorate] { return decorate(platform::MakeComLocator()); },
                    options.parallel);
}

}  // namespace tallix
