#pragma once
// The survey as the Windows program runs it: WMI over COM on a THProcess worker whose
// thread enters a single-threaded COM apartment first.
#include <functional>
#include <memory>

#include "model/tallix.h"
#include "survey/wmi.h"

namespace tallix {

// Made on the main thread (the worker component binds to it). The caller has initialised
// COM there and called InitComSecurity.
std::unique_ptr<SurveyEngine> MakeSurveyEngine();

// The same with every host's locator passed through `decorate` on the worker (for
// measurements); `decorate` must be safe to call from any thread.
using LocatorDecorator =
    std::function<std::unique_ptr<wmi::Locator>(std::unique_ptr<wmi::Locator>)>;
std::unique_ptr<SurveyEngine> MakeSurveyEngine(LocatorDecorator decorate);

struct SurveyEngineOptions {
  // Hosts surveyed at once (1 to 64): each on a thread of its own, in a COM apartment of
  // its own, with its own connection. 1 is the window's survey, one host after the other.
  int parallel = 1;
  LocatorDecorator decorate;  // empty: the locators as they are
};
std::unique_ptr<SurveyEngine> MakeSurveyEngine(const SurveyEngineOptions& options);

}  // namespace tallix
