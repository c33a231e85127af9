// The four file operations of a container. The codec, when asked for and assigned, turns
// the whole plain form into the whole file content and back.
#include <memory>

#include "base/error.h"
#include "files/file_errors.h"
#include "files/files.h"
#include "model/container.h"
#include "model/tallix.h"
#include "store/store.h"

namespace tallix {

namespace {

std::string ThroughCodec(const TContainer& root, std::string plain, bool useCode) {
  if (!useCode || !root.OnCode()) return plain;
  std::string coded;
  root.OnCode()(plain, coded, 0);
  return coded;
}

// False when the file does not exist.
bool ReadDecoded(const TContainer& root, const std::string& fileName, bool useCode,
                 std::string& plain) {
  if (!FileExists(fileName)) {
    // A folder by that name is no missing file: say what it is.
    if (FolderExists(fileName))
      throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, WhyNotAFile(fileName)}));
    return false;
  }
  std::string data, reason;
  if (useCode && root.OnCode().StartSize() > 0) {
    // A file the codec could never decode is refused by its start before it is read whole.
    uint64_t size = 0;
    if (!ReadFileStart(fileName, root.OnCode().StartSize(), data, size, &reason))
      throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, reason}));
    root.OnCode().CheckStart(data, size);
  }
  if (!ReadWholeFile(fileName, data, &reason))
    throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, reason}));
  if (useCode && root.OnCode()) {
    root.OnCode()(data, plain, 1);
  } else {
    plain = std::move(data);
  }
  return true;
}

// Every property a stream can set (the reader's table, component_reader.cpp), from one
// container to another of the same class.
void CopyReadableProperties(const TContainer& from, TContainer& to) {
  to.SetComponentName(from.ComponentName());
  to.Name = from.Name;
  to.Tag = from.Tag;
  to.SetDescription(from.Description());
  to.Caption = from.Caption;
  to.Enabled = from.Enabled;
  to.Values.Assign(from.Values);
  to.LastValues.Assign(from.LastValues);
  if (from.Kind() == ContainerKind::Value && to.Kind() == ContainerKind::Value)
    static_cast<TValue&>(to).LastUpdate = static_cast<const TValue&>(from).LastUpdate;
  if (from.Kind() == ContainerKind::Tallix && to.Kind() == ContainerKind::Tallix) {
    const auto& f = static_cast<const TTallix&>(from);
    auto& t = static_cast<TTallix&>(to);
    t.User = f.User;
    t.Password = f.Password;
    t.Limit = f.Limit;
  }
}

// All children of `from` to the end of `to`, in order. Each move takes the last child, which
// is found at once, so the list is turned over twice instead of searched for every child.
void MoveChildren(TContainer& from, TContainer& to) {
  TContainer reversed;
  while (from.ChildCount() > 0) from.Child(from.ChildCount() - 1)->MoveTo(&reversed);
  while (reversed.ChildCount() > 0) reversed.Child(reversed.ChildCount() - 1)->MoveTo(&to);
}

}  // namespace

void SaveToFile(const TContainer& root, const std::string& fileName, bool useCode) {
  // Built whole before the file is touched, then swapped in: a failure leaves the old file.
  ReplaceFileAtomically(fileName, ThroughCodec(root, WriteComponentStream(root), useCode));
}

bool LoadFromFile(TContainer& root, const std::string& fileName, bool useCode) {
  if (!FileExists(fileName)) {
    // A folder by that name is no missing file, and no reason to lose the tree either.
    if (FolderExists(fileName))
      throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, WhyNotAFile(fileName)}));
    return false;
  }
  root.DestroyChildren();
  std::string stream;
  if (!ReadDecoded(root, fileName, useCode, stream)) return false;
  ReadComponentStream(root, stream);
  return true;
}

void ExportToFile(const TContainer& root, const std::string& fileName, bool useCode) {
  const std::string text = StreamToText(WriteComponentStream(root));
  // Like the store: a failed export leaves the previous file as it was.
  ReplaceFileAtomically(fileName, ThroughCodec(root, text, useCode));
}

void ImportFromFile(TContainer& root, const std::string& fileName, bool useCode) {
  std::string text;
  if (!ReadDecoded(root, fileName, useCode, text)) return;
  // A text that does not convert, or whose stream does not read (a binary store picked by
  // mistake, a syntax error, an unknown property), must leave the tree as it was: the whole
  // text is converted and read into a scratch container of the root's class that starts with
  // the root's own properties (so those absent from the text keep their values), and only a
  // complete read replaces the root's children and properties.
  const bool coded = useCode && root.OnCode();
  const std::string stream =
      TextToStream(text, coded ? TextAfterEnd::Ignore : TextAfterEnd::Refuse);
  std::unique_ptr<TContainer> scratch(CreateContainer(root.ClassName(), nullptr));
  if (!scratch) scratch = std::make_unique<TContainer>();
  CopyReadableProperties(root, *scratch);
  ReadComponentStream(*scratch, stream);
  root.DestroyChildren();
  MoveChildren(*scratch, root);
  CopyReadableProperties(*scratch, root);
}

FileLock LockStore(const std::string& storeFileName) {
  // Every name of the store (a link to it too) must meet at the same lock.
  const std::string lockName = ResolveLinks(storeFileName) + kStoreLockSuffix;
  try {
    return FileLock::Acquire(lockName);
  } catch (const EFileLocked& e) {
    throw EFileLocked(Format("The store file \"%s\" is in use: %s writes it. Try again when it "
                             "has finished.",
                             {storeFileName, e.Holder()}),
                      e.Holder());
  }
}

}  // namespace tallix
