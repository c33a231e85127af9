// The four file operations of a container. The codec, when asked for and assigned, turns
// the whole plain form into the whole file content and back.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "base/byte_sink.h"
#include "base/error.h"
#include "files/file_errors.h"
#include "files/file_reader.h"
#include "files/files.h"
#include "files/replacing_file.h"
#include "files/scratch_file.h"
#include "model/container.h"
#include "model/tallix.h"
#include "store/binary.h"
#include "store/store.h"

namespace tallix {

namespace {

std::string ThroughCodec(const TContainer& root, std::string plain, bool useCode) {
  if (!useCode || !root.OnCode()) return plain;
  std::string coded;
  root.OnCode()(plain, coded, 0);
  return coded;
}

[[noreturn]] void ThrowCannotOpen(const std::string& fileName, const std::string& reason) {
  throw EFOpenError(Format("Не удается открыть файл \"%s\". %s", {fileName, reason}));
}

// Opens `file` to read it from the start, or raises EFOpenError naming it.
void OpenToRead(FileReader& file, const std::string& fileName) {
  std::string reason;
  if (!file.Open(fileName, &reason)) ThrowCannotOpen(fileName, reason);
}

// Whether the file exists; a folder by that name is no missing file, and no reason to lose a
// tree either: it is said what it is.
bool Exists(const std::string& fileName) {
  if (FileExists(fileName)) return true;
  if (FolderExists(fileName)) ThrowCannotOpen(fileName, WhyNotAFile(fileName));
  return false;
}

// False when the file does not exist.
bool ReadDecoded(const TContainer& root, const std::string& fileName, bool useCode,
                 std::string& plain) {
  if (!Exists(fileName)) return false;
  std::string data, reason;
  if (useCode && root.OnCode().StartSize() > 0) {
    // A file the codec could never decode is refused by its start before it is read whole.
    uint64_t size = 0;
    if (!ReadFileStart(fileName, root.OnCode().StartSize(), data, size, &reason))
      ThrowCannotOpen(fileName, reason);
    root.OnCode().CheckStart(data, size);
  }
  if (!ReadWholeFile(fileName, data, &reason)) ThrowCannotOpen(fileName, reason);
  if (useCode && root.OnCode().DecoderInPlace()) {
    // No second copy of a large file: the plain stream takes the coded one's place.
    (*root.OnCode().DecoderInPlace())(data);
    plain = std::move(data);
  } else if (useCode && root.OnCode()) {
    root.OnCode()(data, plain, 1);
  } else {
    plain = std::move(data);
  }
  return true;
}

// The stream of a coded file, decoded piece by piece as the reader asks for it.
class DecodingFill {
 public:
  DecodingFill(const std::string& fileName, FileReader& file,
               std::unique_ptr<TCodeProc::PieceDecoder> decoder, uint64_t bodyBytes)
      : fileName_(fileName), file_(file), decoder_(std::move(decoder)), left_(bodyBytes) {}

  size_t operator()(char* dest, size_t room) {
    if (taken_ == extra_.size() && !ended_) Read(dest, room);
    if (direct_ > 0) return std::exchange(direct_, 0);
    const size_t n = std::min(room, extra_.size() - taken_);
    std::memcpy(dest, extra_.data() + taken_, n);
    taken_ += n;
    return n;
  }

 private:
  // Whole units straight into `dest` when it has room for one, else one unit into extra_.
  void Read(char* dest, size_t room) {
    const size_t unit = decoder_->Unit();
    const bool direct = room >= unit;
    const size_t ask = std::min<uint64_t>(direct ? room / unit * unit : unit, left_);
    extra_.clear();
    taken_ = 0;
    char* to = dest;
    if (!direct) {
      extra_.resize(ask);
      to = extra_.data();
    }
    size_t got = 0;
    std::string reason;
    if (!file_.Read(to, ask, got, &reason)) ThrowCannotOpen(fileName_, reason);
    decoder_->Decode(to, got);
    left_ -= got;
    if (direct) {
      direct_ = got;
    } else {
      extra_.resize(got);
    }
    if (got < ask || left_ == 0) {
      ended_ = true;
      extra_ += decoder_->End();
    }
  }

  const std::string& fileName_;
  FileReader& file_;
  std::unique_ptr<TCodeProc::PieceDecoder> decoder_;
  uint64_t left_;
  bool ended_ = false;
  size_t direct_ = 0;  // bytes the last read put straight into the caller's room
  std::string extra_;  // bytes still to hand out: a unit read alone, or what the end adds
  size_t taken_ = 0;
};

// Reads a coded file into `root` piece by piece when its codec can decode so: neither the file
// nor its stream is then held whole. False when it cannot (the file is then read whole).
bool ReadInPieces(TContainer& root, const std::string& fileName,
                  const std::function<void(store::StreamWindow&)>& read) {
  const TCodeProc::PieceDecoderMaker* make = root.OnCode().PieceDecoding();
  if (!make) return false;
  FileReader file;
  std::string reason, start(root.OnCode().StartSize(), '\0');
  size_t got = 0;
  if (!file.Open(fileName, &reason) || !file.Read(start.data(), start.size(), got, &reason))
    ThrowCannotOpen(fileName, reason);
  start.resize(got);
  std::unique_ptr<TCodeProc::PieceDecoder> decoder = (*make)(start, file.Size());
  const uint64_t size = decoder->StreamSize();
  DecodingFill fill(fileName, file, std::move(decoder), file.Size() - got);
  store::StreamWindow window(size, [&fill](char* dest, size_t room) { return fill(dest, room); });
  read(window);
  return true;
}

bool LoadInPieces(TContainer& root, const std::string& fileName, bool rootPropertiesOnly) {
  return ReadInPieces(root, fileName, [&](store::StreamWindow& window) {
    ReadComponentStream(root, window, rootPropertiesOnly);
  });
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
  // Written beside the file, then swapped in: a failure leaves the old file.
  if (useCode && root.OnCode().StreamingEncoder()) {
    // The stream is coded and goes to the file as it is made: neither form is held whole.
    ReplaceFileStreaming(fileName, [&](ByteSink& file) {
      (*root.OnCode().StreamingEncoder())(
          [&](ByteSink& plain) { WriteComponentStream(root, plain); }, file);
    });
    return;
  }
  ReplaceFileAtomically(fileName, ThroughCodec(root, WriteComponentStream(root), useCode));
}

bool LoadFromFile(TContainer& root, const std::string& fileName, bool useCode) {
  if (!Exists(fileName)) return false;
  root.DestroyChildren();
  if (useCode && root.OnCode() && LoadInPieces(root, fileName, false)) return true;
  std::string stream;
  if (!ReadDecoded(root, fileName, useCode, stream)) return false;
  ReadComponentStream(root, stream);
  return true;
}

bool LoadFromFileByChildren(TContainer& root, const std::string& fileName, bool useCode,
                            const std::function<void()>& propertiesRead,
                            const std::function<void()>& childRead) {
  if (!Exists(fileName)) return false;
  root.DestroyChildren();
  const auto each = [&] {
    childRead();
    root.DestroyChildren();
  };
  if (useCode && root.OnCode() &&
      ReadInPieces(root, fileName, [&](store::StreamWindow& window) {
        ReadComponentStreamByChildren(root, window, propertiesRead, each, true);
      }))
    return true;
  std::string stream;
  if (!ReadDecoded(root, fileName, useCode, stream)) return false;
  ReadComponentStreamByChildren(root, stream, propertiesRead, each, true);
  return true;
}

bool LoadRootPropertiesFromFile(TContainer& root, const std::string& fileName, bool useCode) {
  if (!Exists(fileName)) return false;
  if (useCode && root.OnCode() && LoadInPieces(root, fileName, true)) return true;
  std::string stream;
  if (!ReadDecoded(root, fileName, useCode, stream)) return false;
  ReadRootProperties(root, stream);
  return true;
}

void ExportToFile(const TContainer& root, const std::string& fileName, bool useCode) {
  if (!useCode || !root.OnCode()) {
    // The text goes to the file as it is made, from one child's stream at a time.
    ReplaceFileStreaming(fileName, [&](ByteSink& sink) { WriteTreeAsText(root, sink); });
    return;
  }
  const std::string text = StreamToText(WriteComponentStream(root));
  // Like the store: a failed export leaves the previous file as it was.
  ReplaceFileAtomically(fileName, ThroughCodec(root, text, useCode));
}

// A plain text is read in pieces (not held whole), a coded one decoded whole first.
bool ReadTextFileAsStream(const TContainer& root, const std::string& fileName, bool useCode,
                          std::string& stream) {
  if (useCode && root.OnCode()) {
    std::string text;
    if (!ReadDecoded(root, fileName, useCode, text)) return false;
    stream = TextToStream(text, TextAfterEnd::Ignore);
    return true;
  }
  if (!Exists(fileName)) return false;
  FileReader file;
  OpenToRead(file, fileName);
  stream = TextFileToStream(file, fileName, TextAfterEnd::Refuse);
  return true;
}

namespace {

// A container of the root's class holding the root's own properties, for a stream to be read
// into: those absent from the stream keep their values.
std::unique_ptr<TContainer> ScratchOf(const TContainer& root) {
  std::unique_ptr<TContainer> scratch(CreateContainer(root.ClassName(), nullptr));
  if (!scratch) scratch = std::make_unique<TContainer>();
  CopyReadableProperties(root, *scratch);
  return scratch;
}

void TakeOver(TContainer& root, TContainer& scratch) {
  root.DestroyChildren();
  MoveChildren(scratch, root);
  CopyReadableProperties(scratch, root);
}

}  // namespace

void ImportFromFile(TContainer& root, const std::string& fileName, bool useCode) {
  // A text that does not convert, or whose stream does not read (a binary store picked by
  // mistake, a syntax error, an unknown property), must leave the tree as it was: the whole
  // text is converted and read into a scratch container, and only a complete read replaces
  // the root's children and properties.
  std::string stream;
  if (!ReadTextFileAsStream(root, fileName, useCode, stream)) return;
  const std::unique_ptr<TContainer> scratch = ScratchOf(root);
  ReadComponentStream(*scratch, stream);
  TakeOver(root, *scratch);
}

void ImportFromFileKeepingStore(TContainer& root, const std::string& fileName, bool useCode,
                                const std::string& storeFileName, bool& childrenReplaced) {
  if (!Exists(fileName)) return;
  // A coded text is decoded whole anyway: its stream is held, as ImportFromFile holds it.
  const bool coded = useCode && root.OnCode();
  std::string whole;
  FileReader text;
  if (coded) {
    if (!ReadTextFileAsStream(root, fileName, useCode, whole)) return;
  } else {
    OpenToRead(text, fileName);
  }
  // The text's stream goes to a file beside the store, so that it is neither held beside the
  // old tree nor beside the new one; a text that does not convert changes nothing. Where that
  // file or the store cannot be written, the way that holds both trees is taken.
  const auto holdingBoth = [&] {
    ImportFromFile(root, fileName, useCode);
    childrenReplaced = true;
  };
  std::unique_ptr<ScratchFile> streamFile;
  if (!coded) {
    try {
      streamFile = std::make_unique<ScratchFile>(storeFileName);
    } catch (const std::exception&) {
      return holdingBoth();
    }
    try {
      TextFileToStream(text, fileName, *streamFile);
      streamFile->Close();
    } catch (const std::exception&) {
      if (!streamFile->Failed()) throw;  // the text's own error: nothing has changed
      streamFile.reset();
      return holdingBoth();
    }
  }
  // What the store is given here is what closing would give it.
  try {
    SaveToFile(root, storeFileName, true);
  } catch (const std::exception&) {
    streamFile.reset();
    return holdingBoth();
  }
  std::unique_ptr<TContainer> scratch = ScratchOf(root);
  childrenReplaced = true;
  root.DestroyChildren();
  try {
    if (coded) {
      ReadComponentStream(*scratch, whole);
    } else {
      FileReader stream;
      std::string reason;
      if (!streamFile->OpenReader(stream, &reason)) ThrowCannotOpen(streamFile->Path(), reason);
      store::StreamWindow window(stream.Size(), [&](char* dest, size_t room) {
        size_t got = 0;
        if (!stream.Read(dest, room, got, &reason)) ThrowCannotOpen(streamFile->Path(), reason);
        return got;
      });
      ReadComponentStream(*scratch, window);
    }
  } catch (...) {
    // The error is the text's; the tree comes back as it was stored.
    scratch.reset();
    streamFile.reset();
    whole = std::string();
    LoadFromFile(root, storeFileName, true);
    throw;
  }
  TakeOver(root, *scratch);
}

FileLock LockStore(const std::string& storeFileName) {
  // Every name of the store (a link to it too) must meet at the same lock.
  const std::string lockName = ResolveLinks(storeFileName) + kStoreLockSuffix;
  try {
    return FileLock::Acquire(lockName);
  } catch (const EFileLocked& e) {
    throw EFileLocked(Format("Файл базы \"%s\" занят: его пишет %s. Повторите, когда запись "
                             "закончится.",
                             {storeFileName, e.Holder()}),
                      e.Holder());
  }
}

}  // namespace tallix
