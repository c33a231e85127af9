// The store file's reader on any bytes: the codec, then the component stream, as
// LoadFromFile reads "db.dat".
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <string>

#include "base/error.h"
#include "fuzz_checks.h"
#include "model/tallix.h"
#include "store/binary.h"
#include "store/codec.h"
#include "store/store.h"

namespace {

using namespace tallix;

// The stream read a child of the root at a time, in pieces of `piece` bytes, as the console
// commands read a store, and written again as it is read; "" and the error when it fails.
std::string ReadByChildren(const std::string& plain, size_t piece, std::string& error) {
  TTallix root;
  size_t given = 0;
  store::StreamWindow window(
      plain.size(),
      [&](char* dest, size_t room) {
        const size_t n = std::min({room, piece, plain.size() - given});
        std::memcpy(dest, plain.data() + given, n);
        given += n;
        return n;
      },
      piece);
  try {
    return WrittenToString([&](ByteSink& sink) {
      ReadComponentStreamByChildren(
          root, window, [&] { WriteStreamOpening(root, sink); },
          [&] {
            WriteStreamChildren(root, sink);
            root.DestroyChildren();
          },
          true);
      WriteStreamEnd(sink);
    });
  } catch (const Exception& e) {
    error = e.what();
    return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TTallix root;
  const std::string file(reinterpret_cast<const char*>(data), size);
  std::string plain;
  try {
    CodeStream(root, file, plain, 1);
  } catch (const Exception&) {
    return 0;
  }
  std::string error, errorByChildren;
  const std::string byChildren = ReadByChildren(plain, 1 + size % 13, errorByChildren);
  try {
    ReadComponentStream(root, plain);
  } catch (const Exception& e) {
    // What was read before the error stays and must still write out.
    WriteComponentStream(root);
    error = e.what();
  }
  // Reading a child at a time fails where the whole read fails, and writes what it writes.
  if (errorByChildren != error) fuzz::Fail("a read by children fails otherwise");
  if (!error.empty()) return 0;
  if (byChildren != WriteComponentStream(root)) fuzz::Fail("a read by children writes otherwise");
  fuzz::CheckRoundTrips(root);
  return 0;
}
