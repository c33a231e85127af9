#pragma once
// Whole-file reads and writes; file names are UTF-8 (wide at the Windows edge).
#include <cstddef>
#include <cstdint>
#include <string>

namespace tallix {

bool FileExists(const std::string& path);
// False when the file cannot be opened or read; `reason` then says why.
bool ReadWholeFile(const std::string& path, std::string& data, std::string* reason = nullptr);
// The first `count` bytes of the file (all of it when it is shorter) and its size, so that a
// file can be judged before it is read whole.
bool ReadFileStart(const std::string& path, size_t count, std::string& data, uint64_t& size,
                   std::string* reason = nullptr);
// Writes `data` to a temporary file beside `path`, flushes it to the disk and then replaces
// `path` in one step, so that a failed write leaves the previous file as it was. Failure:
// EFCreateError "Cannot create file "%s". %s".
void ReplaceFileAtomically(const std::string& path, const std::string& data);
// Creates or empties the file and writes `data` (files the user chose: listings, exports).
void WriteWholeFile(const std::string& path, const std::string& data);
// The folder of `path`, with its trailing separator ("" for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace tallix
