#pragma once
// The tree's two file forms: the binary component stream (signature "TPF0"), optionally
// through the root's codec (the store file "db.dat"), and its open text notation.
//
// Failures are exceptions of files/file_errors.h with the platform's texts: EReadError
// ("Invalid stream format", "Property %s does not exist", "Invalid property value",
// "Stream read error"), EClassNotFound ("Class %s not found"), EParserError ("%s on line
// %d"), EFCreateError ("Cannot create file "%s". %s"), EFOpenError; the codec raises
// tallix::Exception. Any input, however damaged, gives one of these, never more memory than
// a small multiple of its size.
#include <functional>
#include <string>
#include <string_view>

#include "base/byte_sink.h"
#include "files/file_lock.h"
#include "model/container.h"

namespace tallix {

// Binary component stream of `root` and its subtree, as written to the store file.
std::string WriteComponentStream(const TContainer& root);
// The same, written to `sink` object by object (and finished).
void WriteComponentStream(const TContainer& root, ByteSink& sink);
// Its three parts, for a tree read a child at a time: the signature and the root's own
// properties, its children (any number of times, for the children read so far), and the end of
// the root's children (which finishes `sink`).
void WriteStreamOpening(const TContainer& root, ByteSink& sink);
void WriteStreamChildren(const TContainer& root, ByteSink& sink);
void WriteStreamEnd(ByteSink& sink);
// The stream of `object` alone as a root, with or without its children.
std::string WriteObjectStream(const TContainer& object, bool children);
// Reads a component stream into `root` (whose children must already be gone): properties
// present replace the root's, absent ones keep them; the root's class name is ignored;
// children are placed by the parent rule. What was read before an error stays; the
// after-loading step runs for every container created, only after a complete read.
void ReadComponentStream(TContainer& root, std::string_view stream);
// The same from a stream read in pieces; with `rootPropertiesOnly`, the reading stops after
// the root's own properties.
namespace store {
class StreamWindow;
}
void ReadComponentStream(TContainer& root, store::StreamWindow& stream,
                         bool rootPropertiesOnly = false);
// Only the root's own properties of a stream; the root's children stay as they are.
void ReadRootProperties(TContainer& root, std::string_view stream);
// The root's properties, then its children one at a time: after each, `childRead` finds the
// root's children to be that child and the objects its subtree left at the root (the parent
// rule), with their after-loading step taken when `afterLoading` says so. The root must have
// no children before.
void ReadComponentStreamByChildren(TContainer& root, std::string_view stream,
                                   const std::function<void()>& propertiesRead,
                                   const std::function<void()>& childRead, bool afterLoading);
// The same from a stream read in pieces.
void ReadComponentStreamByChildren(TContainer& root, store::StreamWindow& stream,
                                   const std::function<void()>& propertiesRead,
                                   const std::function<void()>& childRead, bool afterLoading);
// What WriteComponentStream(root) gives after ReadComponentStream(root, stream) into a root
// without children, written to `sink` as it is read, one child of the root at a time: no more
// of the tree is held than one host. The root keeps the stream's root properties and ends
// without children; an error of the stream raises what reading it raises.
void WriteImportedStream(TContainer& root, std::string_view stream, ByteSink& sink);

// Binary stream -> text notation (characters below 128, CR LF), and back. The stream's reader
// stops at the end of the root object. A text may hold only blanks after the root's "end"
// (EParserError with the line otherwise), unless it came through the codec, whose last block
// carries fill bytes there.
std::string StreamToText(std::string_view stream);
// The same text, written to `sink` as it is made (and finished).
void WriteStreamAsText(std::string_view stream, ByteSink& sink);
// StreamToText(WriteComponentStream(root)), written to `sink` child by child: the tree's
// stream is never held whole.
void WriteTreeAsText(const TContainer& root, ByteSink& sink);
// Its three parts, for a tree read a child at a time: the root's own lines, the text of its
// children (any number of times, for the children read so far), and the root's end.
void WriteTreeTextOpening(const TContainer& root, ByteSink& sink);
void WriteTreeTextChildren(const TContainer& root, ByteSink& sink);
void WriteTreeTextEnd(ByteSink& sink);
enum class TextAfterEnd { Refuse, Ignore };
// The text is code page 1251, or UTF-8 when it begins with the UTF-8 byte order mark.
std::string TextToStream(std::string_view text, TextAfterEnd after = TextAfterEnd::Refuse);
// The same from a file read in pieces (open, at its start), holding no more of the text than
// the token being read needs; a read error raises EFOpenError naming `fileName`.
class FileReader;
std::string TextFileToStream(FileReader& file, const std::string& fileName,
                             TextAfterEnd after = TextAfterEnd::Refuse);
// The same stream written to `sink` object by object (and finished): neither the text nor the
// stream is held whole.
void TextFileToStream(FileReader& file, const std::string& fileName, ByteSink& sink,
                      TextAfterEnd after = TextAfterEnd::Refuse);

// File operations of every container. UseCode passes the bytes through OnCode when assigned.
// Saving builds the whole file first and replaces the old one atomically.
void SaveToFile(const TContainer& root, const std::string& fileName, bool useCode);
// False when the file does not exist (nothing changes). Otherwise the children are
// destroyed first, then the file is read.
bool LoadFromFile(TContainer& root, const std::string& fileName, bool useCode);
// LoadFromFile's read one child of the root at a time, for what needs no more of the tree
// than one host: `propertiesRead` runs once the root's own properties are read, `childRead`
// after each child of the root, the root's children then being that child and the objects its
// subtree left at the root, with their after-loading step taken; they are destroyed after it.
// Everything `childRead` saw adds up to the tree LoadFromFile reads. An error raises what
// LoadFromFile raises, after the callbacks for the children read whole before it (the root
// keeps what was read of the one it was in); false when the file does not exist.
bool LoadFromFileByChildren(TContainer& root, const std::string& fileName, bool useCode,
                            const std::function<void()>& propertiesRead,
                            const std::function<void()>& childRead);
// The root's own properties from the file (User, Limit, ...), leaving its children as they are
// and reading no more of the file than they take; false when the file does not exist. For
// what replaces every host anyway: an error past those properties goes unnoticed.
bool LoadRootPropertiesFromFile(TContainer& root, const std::string& fileName, bool useCode);
void ExportToFile(const TContainer& root, const std::string& fileName, bool useCode);
// Nothing happens when the file does not exist. Otherwise the whole text is converted and
// checked first; only then are the children destroyed and the stream read as LoadFromFile
// reads. A failure of any kind leaves the container as it was.
void ImportFromFile(TContainer& root, const std::string& fileName, bool useCode);
// ImportFromFile for a tree that has a store file of its own, written whenever the tree's owner
// likes (the window's, opened with useCode). The text is converted first, its stream written to
// a scratch file beside the store (a text that does not convert changes nothing); then the tree
// is written to `storeFileName` and its hosts let go, and the new tree is read from the scratch
// file in pieces: neither two trees nor a tree and the whole stream are held at once. A stream
// that fails to read brings the tree back from the store, its containers others with the same
// content, before the error is raised. Where the scratch file or the store cannot be written,
// ImportFromFile's way is taken (both trees held); so it is for a coded text, decoded whole.
// `childrenReplaced` turns true once the root's children are other containers, the import
// failed or not. A missing text changes and writes nothing.
void ImportFromFileKeepingStore(TContainer& root, const std::string& fileName, bool useCode,
                                const std::string& storeFileName, bool& childrenReplaced);
// The component stream of the text file ImportFromFile reads (through the root's codec with
// useCode), all of it converted; false when the file does not exist.
bool ReadTextFileAsStream(const TContainer& root, const std::string& fileName, bool useCode,
                          std::string& stream);
// A folder given as a file name is reported as such (EFOpenError), never taken for a missing
// file.

// One writer per store file: the lock file "<store>.lock" beside it, held until the FileLock
// goes (or the process ends). Held elsewhere: EFileLocked "The store file "%s" is in use: %s
// writes it. ...", naming the holder's program and process.
inline constexpr char kStoreLockSuffix[] = ".lock";
FileLock LockStore(const std::string& storeFileName);

}  // namespace tallix
