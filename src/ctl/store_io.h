#pragma once
// Store files as the window keeps "db.dat": always through the root's codec. Errors while a
// store is read name the store file.
#include <string>

#include "model/tallix.h"

namespace tallix {

// Reads `path` into `root`; a missing file is an error (EFOpenError), not an empty tree.
void LoadStore(TTallix& root, const std::string& path);
// Reads `path` into `root` when it exists; false when it does not. Both reads give the root
// the store codec, with which SaveStore then writes.
bool LoadStoreIfExists(TTallix& root, const std::string& path);
// Only the root's own settings (User, Limit) from the store, when it exists: for what replaces
// every host anyway.
bool LoadStoreSettingsIfExists(TTallix& root, const std::string& path);
// Replaces `path` in one step; a failure leaves the old file.
void SaveStore(const TTallix& root, const std::string& path);
// Refuses an output that is the input file itself (the same file under any name, a link or
// a hard link), before anything is written.
void RefuseOutputOverInput(const std::string& input, const std::string& output);

}  // namespace tallix
