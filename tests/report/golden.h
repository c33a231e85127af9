#pragma once
// Golden files in tests/report/fixtures. TALLIX_UPDATE_GOLDEN=1 in the environment rewrites
// them from the output at hand (then look at the diff before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "files/files.h"

namespace tallix::testing {

inline void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(TALLIX_SOURCE_DIR) + "/tests/report/fixtures/" + name;
  if (std::getenv("TALLIX_UPDATE_GOLDEN")) {
    WriteWholeFile(path, actual);
    return;
  }
  std::string expected;
  ASSERT_TRUE(ReadWholeFile(path, expected)) << path;
  if (expected == actual) return;
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const size_t from = at < 60 ? 0 : at - 60;
  ADD_FAILURE() << name << " differs at byte " << at << "\nexpected: " << expected.substr(from, 160)
                << "\nactual:   " << actual.substr(from, 160);
}

}  // namespace tallix::testing
