#pragma once
// The survey as the Windows program runs it: WMI over COM on a THProcess worker whose
// thread enters a single-threaded COM apartment first.
#include <chrono>
#include <functional>
#include <memory>

#include "model/tallix.h"
#include "survey/survey_body.h"
#include "survey/wmi.h"

namespace tallix {

// Made on the main thread (the worker component binds to it). The caller has initialised
// COM there and called InitComSecurity.
std::unique_ptr<SurveyEngine> MakeSurveyEngine();

// Every host's locator passed through it on the worker (for measurements); it must be safe
// to call from any thread.
using LocatorDecorator =
    std::function<std::unique_ptr<wmi::Locator>(std::unique_ptr<wmi::Locator>)>;

struct SurveyEngineOptions {
  // Hosts surveyed at once (1 to 64): each on a thread of its own, with its own connection
  // made in a COM apartment of its own. 1 is the window's survey, one host after the other.
  int parallel = 1;
  LocatorDecorator decorate;  // empty: the locators as they are
  std::chrono::milliseconds classTimeout = kDefaultClassTimeout;
  std::chrono::milliseconds hostTimeout = kDefaultHostTimeout;
};
std::unique_ptr<SurveyEngine> MakeSurveyEngine(const SurveyEngineOptions& options);

}  // namespace tallix
