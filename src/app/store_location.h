#pragma once
// Where the store file lies, and keeping an unreadable one from being overwritten.
#include <string>

namespace tallix::app {

inline constexpr char kStoreFileName[] = "db.dat";

// Copies the file at `path` to "<path>.bad", or "<path>.bad2", "<path>.bad3" ... when that name
// is taken. Returns the copy's path, or an empty string when no copy could be made.
std::string SetAsideDamagedFile(const std::string& path);

}  // namespace tallix::app
