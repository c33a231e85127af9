#pragma once
// Names of the temporary files that saves write beside their target.
#include <cstdint>
#include <string>

namespace tallix {

// "<target>.<process>-<n>.tmp": distinct for every save of every process that runs at once;
// `attempt` moves on to the next name when one is taken.
std::string TemporaryNameFor(const std::string& target, uint32_t processId, uint32_t attempt);
// A fresh number for each save of this process.
uint32_t NextSaveNumber();

// How many taken names a save skips before it gives up.
inline constexpr uint32_t kTemporaryNameAttempts = 1000;

}  // namespace tallix
