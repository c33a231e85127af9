#pragma once
// Whole-file reads and writes; file names are UTF-8 (wide at the Windows edge). Reasons in
// messages are the system's own text for the error (FormatMessageW on Windows, in the
// system's language; strerror elsewhere).
#include <cstddef>
#include <cstdint>
#include <string>

namespace tallix {

// A regular file (links followed).
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Why `path` cannot be read as a file: the system's text for a missing file, or a text of
// our own when it is a folder.
std::string WhyNotAFile(const std::string& path);
// False when the file cannot be opened or read; `reason` then says why.
bool ReadWholeFile(const std::string& path, std::string& data, std::string* reason = nullptr);
// The first `count` bytes of the file (all of it when it is shorter) and its size, so that a
// file can be judged before it is read whole.
bool ReadFileStart(const std::string& path, size_t count, std::string& data, uint64_t& size,
                   std::string* reason = nullptr);
// Writes `data` to a temporary file of its own beside `path` (created exclusively: an
// existing file or link of that name is never followed), flushes it to the disk and then
// replaces `path` in one step, so that a failed write leaves the previous file as it was and
// removes the temporary file. A `path` that is a symbolic link is resolved first: the file
// it points to is replaced. Failures name the file and give the system's reason:
// EFCreateError "Cannot create file "%s". %s", EWriteError "Cannot write file "%s". %s".
void ReplaceFileAtomically(const std::string& path, const std::string& data);
// Creates or empties the file and writes `data` in place (test fixtures; the program's own
// writes go through ReplaceFileAtomically).
void WriteWholeFile(const std::string& path, const std::string& data);
// Whether both names reach one existing file: links followed, hard links and other
// spellings of one path included (device and inode; volume serial and file index).
bool SameFile(const std::string& a, const std::string& b);
// The file a symbolic link at `path` leads to; `path` itself when it is no link (on Windows
// always `path`).
std::string ResolveLinks(const std::string& path);
// The folder of `path`, with its trailing separator ("" for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace tallix
