#include "files/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "base/error.h"
#include "files/file_errors.h"

namespace tallix {

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr Open(const fs::path& p, const char* mode) {
#ifdef _WIN32
  std::wstring wmode(mode, mode + std::strlen(mode));
  return FilePtr(_wfopen(p.c_str(), wmode.c_str()));
#else
  return FilePtr(std::fopen(p.c_str(), mode));
#endif
}

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void CannotCreate(const std::string& path, int err) {
  throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(err)}));
}

void WriteAll(std::FILE* f, const std::string& path, const std::string& data, bool sync) {
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size())
    throw EWriteError(Format("Stream write error: %s", {path}));
  if (std::fflush(f) != 0) throw EWriteError(Format("Stream write error: %s", {path}));
  // A file that did not reach the disk must not replace the one that did.
  if (sync) {
#ifdef _WIN32
    const bool synced = _commit(_fileno(f)) == 0;
#else
    const bool synced = fsync(fileno(f)) == 0;
#endif
    if (!synced) throw EWriteError(Format("Stream write error: %s", {path}));
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(ToPath(path), ec);
}

bool ReadWholeFile(const std::string& path, std::string& data, std::string* reason) {
  errno = 0;
  FilePtr f = Open(ToPath(path), "rb");
  if (!f) {
    if (reason) *reason = Reason(errno);
    return false;
  }
  data.clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.append(buf, n);
  if (std::ferror(f.get())) {
    if (reason) *reason = "read error";
    return false;
  }
  return true;
}

bool ReadFileStart(const std::string& path, size_t count, std::string& data, uint64_t& size,
                   std::string* reason) {
  errno = 0;
  FilePtr f = Open(ToPath(path), "rb");
  if (!f) {
    if (reason) *reason = Reason(errno);
    return false;
  }
  std::error_code ec;
  size = fs::file_size(ToPath(path), ec);
  if (ec) {
    if (reason) *reason = ec.message();
    return false;
  }
  data.assign(count, '\0');
  data.resize(std::fread(data.data(), 1, count, f.get()));
  if (std::ferror(f.get())) {
    if (reason) *reason = "read error";
    return false;
  }
  return true;
}

void ReplaceFileAtomically(const std::string& path, const std::string& data) {
  const fs::path target = ToPath(path);
  fs::path temp = target;
  temp += ".tmp";
  errno = 0;
  {
    FilePtr f = Open(temp, "wb");
    if (!f) CannotCreate(path, errno);
    try {
      WriteAll(f.get(), path, data, true);
      if (std::fclose(f.release()) != 0)
        throw EWriteError(Format("Stream write error: %s", {path}));
    } catch (...) {
      f.reset();
      std::error_code ignored;
      fs::remove(temp, ignored);
      throw;
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, ec.message()}));
  }
}

void WriteWholeFile(const std::string& path, const std::string& data) {
  errno = 0;
  FilePtr f = Open(ToPath(path), "wb");
  if (!f) CannotCreate(path, errno);
  WriteAll(f.get(), path, data, false);
}

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace tallix
