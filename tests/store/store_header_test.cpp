// A store file is judged by its header and size before it is read whole.
#include "store/store_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/error.h"
#include "files/files.h"
#include "helpers.h"
#include "model/tallix.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix {
namespace {

// Bytes this process has read through the system so far; -1 where the system does not say.
long long BytesReadSoFar() {
#ifdef __linux__
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value;
  while (io >> key >> value)
    if (key == "rchar:") return value;
#endif
  return -1;
}

// A header with this version and block size, then a body of `size` zero bytes (sparse: the
// file takes no room on the disk).
void WriteLargeStore(const std::string& file, int32_t version, int32_t blockSize, uint64_t size) {
  TStoreHeader h;
  std::memcpy(h.Signature.data(), "TLX", 3);
  h.Version = version;
  h.BlockSize = blockSize;
  const auto b = StoreHeaderBytes(h);
  WriteWholeFile(file, std::string(reinterpret_cast<const char*>(b.data()), b.size()));
  std::filesystem::resize_file(std::filesystem::path(std::u8string(file.begin(), file.end())),
                               kStoreHeaderSize + size);
}

TEST(StoreHeader, DamagedLargeFileIsRefusedBeforeItIsRead) {
  constexpr uint64_t kBody = 64 << 20;
  const struct {
    int32_t version, blockSize;
    const char* message;  // the start of the error
  } cases[] = {
      {7, 15, "Error: Not support"},
      {0, 0, "Error: Not support"},
      {1, 0, "Файл базы поврежден"},
      {1, -3, "Файл базы поврежден"},
  };
  testing::ScratchDir dir;
  const std::string file = dir.File("db.dat");
  for (const auto& c : cases) {
    WriteLargeStore(file, c.version, c.blockSize, kBody);
    TTallix root;
    UseStoreCodec(root);
    root.Add<THost>();
    const long long before = BytesReadSoFar();
    try {
      LoadFromFile(root, file, true);
      ADD_FAILURE() << c.version << "/" << c.blockSize << ": read";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
    if (before >= 0) {
      EXPECT_LT(BytesReadSoFar() - before, 1 << 20) << "the body was read";
    }
    EXPECT_EQ(root.ChildCount(), 0);  // the children go first, as always
  }
}

TEST(StoreHeader, ShortFilesAndBlocksBeyondTheFileAreRefused) {
  const struct {
    std::string start;
    uint64_t size;
  } cases[] = {
      {"", 0},
      {std::string(39, '\1'), 39},
      // A whole header, but the file is shorter than one block.
      {[] {
         TStoreHeader h;
         h.Version = 1;
         h.BlockSize = 100;
         const auto b = StoreHeaderBytes(h);
         return std::string(reinterpret_cast<const char*>(b.data()), b.size());
       }(),
       99},
  };
  for (const auto& c : cases) EXPECT_THROW(CheckStoreFileStart(c.start, c.size), Exception);
}

}  // namespace
}  // namespace tallix
