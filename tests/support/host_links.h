#pragma once
// Symbolic links and FIFOs planted by tests, made as the machine's own tools make them. Under
// Wine a Windows test makes them with the host system's tools (Wine's CreateSymbolicLinkW
// makes nothing), so that the program meets them as they show on that machine.
#include <gtest/gtest.h>

#include <string>

namespace tallix::testing {

// Whether a test may plant symbolic links here at all: natively and under Wine always, on
// Windows itself only with the right to make them. A test that needs them skips without.
bool CanMakeSymlinks();

// Each has done what it says when it returns, or fails with the reason (under Wine the host
// command, its exit status and what it printed, or that it did not end in time): check each
// with ASSERT_TRUE or EXPECT_TRUE.
::testing::AssertionResult MakeSymlink(const std::string& target, const std::string& link);
::testing::AssertionResult MakeFifo(const std::string& path);
// Removes a planted name, or an empty folder (a link that leads nowhere is not seen by every
// file API); a name where nothing lies is a failure.
::testing::AssertionResult RemovePlanted(const std::string& path);

}  // namespace tallix::testing
