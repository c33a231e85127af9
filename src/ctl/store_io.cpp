#include "ctl/store_io.h"

#include <exception>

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

// A read of the store file at `path` by `load`, whose failures name the file.
bool LoadNamingTheFile(TTallix& root, const std::string& path, const std::function<bool()>& load) {
  UseStoreCodec(root);
  try {
    return load();
  } catch (const EFOpenError&) {
    throw;  // names the file already
  } catch (const std::exception& e) {
    // The codec's and the reader's texts say what is wrong, not with which file.
    throw Exception(
        Format("Файл базы \"%s\": %s", {path, e.what() + CutShortNote(path, e.what())}));
  }
}

[[noreturn]] void ThrowNoStore(const std::string& path) {
  throw EFOpenError(Format("Не удается открыть файл \"%s\". %s", {path, WhyNotAFile(path)}));
}

// An error of a caller's callback on its way through LoadNamingTheFile, which renames only
// the reader's errors: no std::exception, so that it is not taken for one of them.
struct CallbackError {
  std::exception_ptr error;
};

std::function<void()> PassingErrorsOn(const std::function<void()>& callback) {
  return [&callback] {
    try {
      callback();
    } catch (...) {
      throw CallbackError{std::current_exception()};
    }
  };
}

}  // namespace

bool LoadStoreIfExists(TTallix& root, const std::string& path) {
  return LoadNamingTheFile(root, path, [&] { return LoadFromFile(root, path, true); });
}

bool LoadStoreSettingsIfExists(TTallix& root, const std::string& path) {
  return LoadNamingTheFile(root, path,
                           [&] { return LoadRootPropertiesFromFile(root, path, true); });
}

void LoadStore(TTallix& root, const std::string& path) {
  if (!LoadStoreIfExists(root, path)) ThrowNoStore(path);
}

void RequireStore(const std::string& path) {
  if (!FileExists(path)) ThrowNoStore(path);
}

void LoadStoreByHosts(TTallix& root, const std::string& path,
                      const std::function<void()>& propertiesRead,
                      const std::function<void()>& hostsRead) {
  const std::function<void()> properties = PassingErrorsOn(propertiesRead);
  const std::function<void()> hosts = PassingErrorsOn(hostsRead);
  try {
    if (!LoadNamingTheFile(root, path, [&] {
          return LoadFromFileByChildren(root, path, true, properties, hosts);
        }))
      ThrowNoStore(path);
  } catch (const CallbackError& e) {
    std::rethrow_exception(e.error);
  }
}

void SaveStore(const TTallix& root, const std::string& path) { SaveToFile(root, path, true); }

void RefuseOutputOverInput(const std::string& input, const std::string& output) {
  if (SameFile(input, output))
    throw Exception(
        Format("Нельзя записать \"%s\": это сам входной файл \"%s\".", {output, input}));
}

}  // namespace tallix
