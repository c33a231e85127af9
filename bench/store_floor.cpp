// The physical floor of a store's load plus save, and the load plus save itself, on one file:
// store_floor FILE OUT. The floor does what a load and save must at least do with the same
// bytes: read the file, unscramble and scramble every byte, write it beside OUT, flush it to
// the disk and rename it into place. Prints: floor seconds, load+save seconds, their ratio.
// With TEXT (the store's text form), the same for an import of TEXT into a new store: its floor
// reads the text and writes the store's bytes as above (scrambled, flushed, renamed).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "files/files.h"
#include "files/replacing_file.h"
#include "model/tallix.h"
#include "store/codec.h"
#include "store/store.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Floor(const std::string& in, const std::string& out, const std::string& text = {}) {
  std::string data;
  if (!text.empty()) {
    std::string read;
    if (!tallix::ReadWholeFile(text, read)) throw std::runtime_error("cannot read " + text);
  }
  if (!tallix::ReadWholeFile(in, data)) throw std::runtime_error("cannot read " + in);
  const size_t block = 61;  // any length: the work per byte is the same
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 40; i < data.size(); ++i)
      data[i] = static_cast<char>(data[i] ^ static_cast<char>((i - 40) % block));
  const std::string temp = out + ".floor.tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot create " + temp);
  for (size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write " + temp);
    done += static_cast<size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(temp.c_str(), out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tallix;
  if (argc < 3) {
    std::fprintf(stderr, "usage: store_floor FILE OUT [TEXT]\n");
    return 2;
  }
  double floor = 1e9, loadSave = 1e9;
  // The best of three of each, taking turns, so that the page cache treats both alike.
  for (int run = 0; run < 3; ++run) {
    auto t = std::chrono::steady_clock::now();
    Floor(argv[1], argv[2]);
    floor = std::min(floor, Seconds(t));
    t = std::chrono::steady_clock::now();
    auto root = std::make_unique<TTallix>();
    UseStoreCodec(*root);
    LoadFromFile(*root, argv[1], true);
    SaveToFile(*root, argv[2], true);
    // Freeing the tree is no part of it: the console commands leave that to the process's end.
    loadSave = std::min(loadSave, Seconds(t));
  }
  std::printf("load+save: floor %.3f s, %.3f s, ratio %.2f\n", floor, loadSave, loadSave / floor);
  if (argc < 4) return 0;
  double importFloor = 1e9, import = 1e9;
  for (int run = 0; run < 3; ++run) {
    auto t = std::chrono::steady_clock::now();
    Floor(argv[1], argv[2], argv[3]);
    importFloor = std::min(importFloor, Seconds(t));
    std::remove(argv[2]);
    t = std::chrono::steady_clock::now();
    // As tallixctl import does it into a new store: the text's stream written host by host.
    TTallix root;
    UseStoreCodec(root);
    std::string stream;
    ReadTextFileAsStream(root, argv[3], false, stream);
    ReplaceFileStreaming(argv[2], [&](ByteSink& file) {
      (*root.OnCode().StreamingEncoder())(
          [&](ByteSink& plain) { WriteImportedStream(root, stream, plain); }, file);
    });
    import = std::min(import, Seconds(t));
  }
  std::printf("import: floor %.3f s, %.3f s, ratio %.2f\n", importFloor, import,
              import / importFloor);
  return 0;
}
