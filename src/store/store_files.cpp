// The four file operations of a container. The codec, when asked for and assigned, turns
// the whole plain form into the whole file content and back.
#include "base/error.h"
#include "files/file_errors.h"
#include "files/files.h"
#include "model/container.h"
#include "store/store.h"

namespace tallix {

namespace {

std::string Encoded(const TContainer& root, std::string plain, bool useCode) {
  if (!useCode || !root.OnCode) return plain;
  std::string coded;
  root.OnCode(plain, coded, 0);
  return coded;
}

// False when the file does not exist.
bool ReadDecoded(const TContainer& root, const std::string& fileName, bool useCode,
                 std::string& plain) {
  if (!FileExists(fileName)) return false;
  std::string data, reason;
  if (useCode && root.OnCode.StartSize() > 0) {
    // A file the codec could never decode is refused by its start before it is read whole.
    uint64_t size = 0;
    if (!ReadFileStart(fileName, root.OnCode.StartSize(), data, size, &reason))
      throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, reason}));
    root.OnCode.CheckStart(data, size);
  }
  if (!ReadWholeFile(fileName, data, &reason))
    throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, reason}));
  if (useCode && root.OnCode) {
    root.OnCode(data, plain, 1);
  } else {
    plain = std::move(data);
  }
  return true;
}

}  // namespace

void SaveToFile(const TContainer& root, const std::string& fileName, bool useCode) {
  // Built whole before the file is touched, then swapped in: a failure leaves the old file.
  ReplaceFileAtomically(fileName, Encoded(root, WriteComponentStream(root), useCode));
}

bool LoadFromFile(TContainer& root, const std::string& fileName, bool useCode) {
  if (!FileExists(fileName)) return false;
  root.DestroyChildren();
  std::string stream;
  if (!ReadDecoded(root, fileName, useCode, stream)) return false;
  ReadComponentStream(root, stream);
  return true;
}

void ExportToFile(const TContainer& root, const std::string& fileName, bool useCode) {
  const std::string text = StreamToText(WriteComponentStream(root));
  WriteWholeFile(fileName, Encoded(root, text, useCode));
}

void ImportFromFile(TContainer& root, const std::string& fileName, bool useCode) {
  if (!FileExists(fileName)) return;
  root.DestroyChildren();
  std::string text;
  if (!ReadDecoded(root, fileName, useCode, text)) return;
  // The whole text is converted before anything is read into the tree.
  ReadComponentStream(root, TextToStream(text));
}

}  // namespace tallix
