#pragma once
// Several hosts surveyed at once. The host threads do the WMI work; everything that touches
// the tree or raises an event is handed to the run's own thread, which does it through the
// run (so through its guarded writes and SyncCalls) while the host thread waits. A worker
// that can only be called from its run's thread thus serves any number of host threads, and
// a kill abandons them all with the run.
#include <memory>

#include "model/tallix.h"
#include "survey/survey_body.h"
#include "survey/survey_worker.h"

namespace tallix::survey_detail {

// Surveys the enabled hosts among children [first, count) of the root on `threads` host
// threads. False when no host thread could be started (nothing was done then). Throws
// RunAbandoned once the run is abandoned, without waiting for the host threads.
bool WalkInParallel(WorkerRun& run, TTallix* root, const std::shared_ptr<const SurveyTools>& tools,
                    int first, int count, int threads);

}  // namespace tallix::survey_detail
