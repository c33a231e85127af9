#include "survey_win/survey_engine_win.h"

#include <windows.h>
#include <objbase.h>

#include "platform/com_apartment.h"
#include "platform/wmi_com.h"
#include "survey/survey_engine.h"
#include "survey_win/hprocess_worker.h"

namespace tallix {

namespace {

std::unique_ptr<SurveyEngine> MakeEngine(LocatorFactory locators) {
  return std::make_unique<WmiSurveyEngine>(std::move(locators), std::make_unique<HProcessWorker>(),
                                           [] {
                                             // Never left: a killed run's COM objects live on
                                             // until its thread ends by itself.
                                             platform::EnterComForThread();
                                           });
}

}  // namespace

std::unique_ptr<SurveyEngine> MakeSurveyEngine() {
  return MakeEngine([] { return platform::MakeComLocator(); });
}

std::unique_ptr<SurveyEngine> MakeSurveyEngine(LocatorDecorator decorate) {
  return MakeEngine(
      [decorate = std::move(decorate)] { return decorate(platform::MakeComLocator()); });
}

}  // namespace tallix
