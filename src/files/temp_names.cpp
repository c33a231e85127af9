/*
 * Builds temporary names such as "a.dat.12-3.tmp", with the last number drawn from an atomic
 * counter that all threads share.
 */
#include "files/temp_names.h"

#include <atomic>

namespace tallix {

std::string TemporaryNameFor(const std::string& target, uint32_t processId, uint32_t attempt) {
  return target + "." + std::to_string(processId) + "-" + std::to_string(attempt) + ".tmp";
}

uint32_t NextSaveNumber() {
  static std::atomic<uint32_t> counter{0};
  return ++counter;
}

}  // namespace tallix
