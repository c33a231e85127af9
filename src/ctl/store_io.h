#pragma once
// Store files as the window keeps "db.dat": always through the root's codec. Errors while a
// store is read name the store file.
#include <functional>
#include <string>

#include "model/tallix.h"

namespace tallix {

// Reads `path` into `root`; a missing file is an error (EFOpenError), not an empty tree.
void LoadStore(TTallix& root, const std::string& path);
// LoadStore's read one host at a time (LoadFromFileByChildren): `propertiesRead` once the
// root's settings are read, `hostsRead` after each host, the root then holding that host (and
// what its subtree left at the root), which is let go after it. The reader's errors name the
// file as LoadStore's do; the callbacks' own errors pass unchanged.
void LoadStoreByHosts(TTallix& root, const std::string& path,
                      const std::function<void()>& propertiesRead,
                      const std::function<void()>& hostsRead);
// LoadStore's error for a missing store, raised before any read: for what opens its output
// first and reads the store while writing it.
void RequireStore(const std::string& path);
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
