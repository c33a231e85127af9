// The open text form's reader on any text.
#include <cstddef>
#include <cstdint>

#include "base/error.h"
#include "fuzz_checks.h"
#include "model/tallix.h"
#include "store/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallix;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string stream;
  try {
    stream = TextToStream(text);
  } catch (const Exception&) {
    return 0;
  }
  // Whatever the parser writes, the stream-to-text conversion takes and parses again.
  TextToStream(StreamToText(stream));
  TTallix root;
  try {
    ReadComponentStream(root, stream);
  } catch (const Exception&) {
    return 0;
  }
  fuzz::CheckRoundTrips(root);
  return 0;
}
