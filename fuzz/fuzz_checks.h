#pragma once
// What the fuzz targets check of a tree they managed to read.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/tallix.h"
#include "store/store.h"

namespace tallix::fuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline std::unique_ptr<TContainer> ReadInto(std::string_view className, const std::string& stream) {
  std::unique_ptr<TContainer> c(CreateContainer(className, nullptr));
  ReadComponentStream(*c, stream);
  return c;
}

// A tree read from any input writes a stream that reads back to the same stream; its text
// holds only characters below 128 and reads back to the same tree, up to the 16 digits of
// LastUpdate (one more round through the text is exact).
inline void CheckRoundTrips(const TContainer& root) {
  const std::string stream = WriteComponentStream(root);
  if (WriteComponentStream(*ReadInto(root.ClassName(), stream)) != stream)
    Fail("binary round trip");

  const std::string text = StreamToText(stream);
  for (unsigned char ch : text)
    if (ch >= 128) Fail("text holds a character of 128 or above");
  const std::string once = WriteComponentStream(*ReadInto(root.ClassName(), TextToStream(text)));
  const std::string twice =
      WriteComponentStream(*ReadInto(root.ClassName(), TextToStream(StreamToText(once))));
  if (once != twice) Fail("text round trip");
}

}  // namespace tallix::fuzz
