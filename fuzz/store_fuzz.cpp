// The store file's reader on any bytes: the codec, then the component stream, as
// LoadFromFile reads "db.dat".
#include <cstddef>
#include <cstdint>

#include "base/error.h"
#include "fuzz_checks.h"
#include "model/tallix.h"
#include "store/codec.h"
#include "store/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallix;
  TTallix root;
  const std::string file(reinterpret_cast<const char*>(data), size);
  std::string plain;
  try {
    CodeStream(root, file, plain, 1);
  } catch (const Exception&) {
    return 0;
  }
  try {
    ReadComponentStream(root, plain);
  } catch (const Exception&) {
    // What was read before the error stays and must still write out.
    WriteComponentStream(root);
    return 0;
  }
  fuzz::CheckRoundTrips(root);
  return 0;
}
