#include "ctl/store_file.h"

#include "files/file_errors.h"
#include "files/files.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix {

bool LoadStoreIfExists(TTallix& root, const std::string& path) {
  UseStoreCodec(root);
  try {
    return LoadFromFile(root, path, true);
  } catch (const EFOpenError&) {
    throw;  // names the file already
  } catch (const std::exception& e) {
    // The codec's and the reader's texts say what is wrong, not with which file.
    throw Exception(Format("Файл базы \"%s\": %s", {path, e.what()}));
  }
}

void LoadStore(TTallix& root, const std::string& path) {
  if (!LoadStoreIfExists(root, path))
    throw EFOpenError(Format("Не удается открыть файл \"%s\". %s", {path, WhyNotAFile(path)}));
}

void SaveStore(const TTallix& root, const std::string& path) { SaveToFile(root, path, true); }

void RefuseOutputOverInput(const std::string& input, const std::string& output) {
  if (SameFile(input, output))
    throw Exception(
        Format("Нельзя записать \"%s\": это сам входной файл \"%s\".", {output, input}));
}

}  // namespace tallix
