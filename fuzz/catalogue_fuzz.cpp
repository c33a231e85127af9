// The property catalogue's reader on any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"
#include "model/catalogue.h"
#include "model/container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallix;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  THost host;
  LoadPropertyListFromText(host, text);
  // Classes directly under the host, properties directly under a class.
  for (const TContainer* item : host.Children()) {
    if (item->Kind() != ContainerKind::Item) fuzz::Fail("class of another kind");
    for (const TContainer* value : item->Children())
      if (value->Kind() != ContainerKind::Value || value->ChildCount() != 0)
        fuzz::Fail("property of another kind");
  }
  return 0;
}
