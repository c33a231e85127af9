#include "ctl/store_io.h"

#include "files/file_errors.h"
#include "files/files.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix {

namespace {

// The component reader's text for reading past the end of its stream.
constexpr std::string_view kStreamReadError = "Stream read error";

}  // namespace

bool LoadStoreIfExists(TTallix& root, const std::string& path) {
  UseStoreCodec(root);
  try {
    return LoadFromFile(root, path, true);
  } catch (const EFOpenError&) {
    throw;  // names the file already
  } catch (const std::exception& e) {
    // The codec's and the reader's texts say what is wrong, not with which file.
    std::string what = e.what();
    // The reader's "Stream read error" is a stream that ends too soon: say where the file does.
    std::string bytes;
    if (what == kStreamReadError && ReadWholeFile(path, bytes))
      what += " (файл обрывается после " + std::to_string(bytes.size()) + " байт)";
    throw Exception(Format("Файл базы \"%s\": %s", {path, what}));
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
