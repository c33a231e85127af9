#include "ctl/store_io.h"

#include "files/file_errors.h"
#include "files/files.h"
#include "store/codec.h"
#include "store/store.h"
#include "store/store_header.h"

namespace tallix {

namespace {

// The component reader's text for reading past the end of its stream.
constexpr std::string_view kStreamReadError = "Stream read error";

// " (файл обрывается после N байт)" for a store that failed to load and was cut short, else
// nothing. The codec writes whole blocks after the header, so a file of a plausible header
// that is no whole number of blocks, or whose stream ran out, ends too soon.
std::string CutShortNote(const std::string& path, std::string_view what) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes) || bytes.size() < kStoreHeaderSize) return {};
  const TStoreHeader h = ReadStoreHeader(reinterpret_cast<const unsigned char*>(bytes.data()));
  if (h.BlockSize <= 0 || static_cast<uint64_t>(h.BlockSize) > bytes.size()) return {};
  const uint64_t body = bytes.size() - kStoreHeaderSize;
  if (body % static_cast<uint64_t>(h.BlockSize) == 0 && what != kStreamReadError) return {};
  return " (файл обрывается после " + std::to_string(bytes.size()) + " байт)";
}

}  // namespace

namespace {

// A load of the store file at `path`, whose failures name the file.
bool LoadNamingTheFile(TTallix& root, const std::string& path, bool rootPropertiesOnly) {
  UseStoreCodec(root);
  try {
    return rootPropertiesOnly ? LoadRootPropertiesFromFile(root, path, true)
                              : LoadFromFile(root, path, true);
  } catch (const EFOpenError&) {
    throw;  // names the file already
  } catch (const std::exception& e) {
    // The codec's and the reader's texts say what is wrong, not with which file.
    throw Exception(
        Format("Файл базы \"%s\": %s", {path, e.what() + CutShortNote(path, e.what())}));
  }
}

}  // namespace

bool LoadStoreIfExists(TTallix& root, const std::string& path) {
  return LoadNamingTheFile(root, path, false);
}

bool LoadStoreSettingsIfExists(TTallix& root, const std::string& path) {
  return LoadNamingTheFile(root, path, true);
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
