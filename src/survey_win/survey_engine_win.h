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

}  // namespace tallix
