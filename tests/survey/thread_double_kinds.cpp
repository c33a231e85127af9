// The survey's cases in the portable tests run against the thread double.
#include "worker_double.h"
#include "worker_harness.h"

namespace tallix::testing {

std::vector<WorkerKind> WorkerKinds() { return {{"ThreadDouble", MakeThreadHarness}}; }

}  // namespace tallix::testing
