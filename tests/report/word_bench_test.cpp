// Benchmark-style: the automation calls of reports of 10, 100 and 300 hosts through the
// double in process; the figures are printed, and the count is checked to grow linearly.
#include "word_bench.h"

#include <gtest/gtest.h>

#include "word_double.h"

namespace tallix::report {
namespace {

TEST(WordBench, CallsGrowLinearlyWithHosts) {
  testing::ScratchDir dir;
  size_t perHost[3] = {};
  const int sizes[3] = {10, 100, 300};
  for (int i = 0; i < 3; ++i) {
    auto state = std::make_shared<word_double::WordState>();
    word_double::DoubleLauncher launcher(state);
    testing::RunBench(dir, launcher, sizes[i], "in-process double",
                      [&] { return state->journal.size(); });
    perHost[i] = state->journal.size() / static_cast<size_t>(sizes[i]);
  }
  // The same calls a host, whatever the number of hosts (the fixed part is small).
  EXPECT_NEAR(static_cast<double>(perHost[1]), static_cast<double>(perHost[2]), 2.0);
  EXPECT_NEAR(static_cast<double>(perHost[0]), static_cast<double>(perHost[2]), 12.0);
}

}  // namespace
}  // namespace tallix::report
