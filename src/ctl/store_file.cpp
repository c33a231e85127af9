#include "ctl/store_file.h"

#include <cerrno>
#include <cstring>

#include "files/file_errors.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix {

void LoadStore(TTallix& root, const std::string& path) {
  if (!LoadStoreIfExists(root, path))
    throw EFOpenError(Format("Cannot open file \"%s\". %s", {path, std::strerror(ENOENT)}));
}

bool LoadStoreIfExists(TTallix& root, const std::string& path) {
  UseStoreCodec(root);
  return LoadFromFile(root, path, true);
}

void SaveStore(const TTallix& root, const std::string& path) { SaveToFile(root, path, true); }

}  // namespace tallix
