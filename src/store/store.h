#pragma once
// The tree's two file forms: the binary component stream (signature "TPF0"), optionally
// through the root's codec (the store file "db.dat"), and its open text notation.
#include <string>
#include <string_view>

#include "model/container.h"

namespace tallix {

// Binary component stream of `root` and its subtree, as written to the store file.
std::string WriteComponentStream(const TContainer& root);
// Reads a component stream into `root` (whose children must already be gone). What was read
// before an error stays; the after-loading step runs only after a complete read.
void ReadComponentStream(TContainer& root, std::string_view stream);

// Binary stream <-> text notation.
std::string StreamToText(std::string_view stream);
std::string TextToStream(std::string_view text);

// File operations of every container. UseCode passes the bytes through OnCode when assigned.
void SaveToFile(const TContainer& root, const std::string& fileName, bool useCode);
// False when the file does not exist (nothing changes).
bool LoadFromFile(TContainer& root, const std::string& fileName, bool useCode);
void ExportToFile(const TContainer& root, const std::string& fileName, bool useCode);
void ImportFromFile(TContainer& root, const std::string& fileName, bool useCode);

}  // namespace tallix
