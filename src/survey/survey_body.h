#pragma once
// The survey itself, as it runs on the worker: every enabled host from NextHost on, every
// enabled class of it, every instance, every property the tree lists.
#include <functional>
#include <memory>

#include "model/tallix.h"
#include "survey/survey_worker.h"
#include "survey/wmi.h"

namespace tallix {

// A new locator for each host: a host's connection is dropped with its locator.
using LocatorFactory = std::function<std::unique_ptr<wmi::Locator>()>;
// Prepares the worker thread for WMI (COM on Windows); the first thing every run does.
using ThreadInit = std::function<void()>;

struct SurveyTools {
  LocatorFactory locators;
  ThreadInit threadInit;
};

// WMI's flag for amended qualifiers, with which every class object is fetched.
constexpr int32_t kWmiAmendedQualifiers = 0x20000;
constexpr const char* kWmiNamespace = "root\\CIMV2";

// The worker's body. The tree is touched only inside the run's guarded sections and
// SyncCalls, so once the run is abandoned the body neither reads nor writes it (the tree
// may be changed or gone by then); WMI calls are made outside them. Every failure of WMI,
// of a value or of a handler is swallowed, class by class and host by host.
void RunSurvey(WorkerRun& run, TTallix* root, const SurveyTools& tools);

}  // namespace tallix
