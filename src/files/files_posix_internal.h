#pragma once
// What the POSIX halves of this layer share (files_posix.cpp defines it): the whole write.
#include <string>

namespace tallix::files_posix {

// Writes all of `data` to `fd`, again after an interruption; 0 or the errno of the failed write.
int WriteAll(int fd, const std::string& data);

}  // namespace tallix::files_posix
