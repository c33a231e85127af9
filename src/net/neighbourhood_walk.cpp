#include "net/neighbourhood_walk.h"

#include "net/net_enumeration.h"
#include "text/utf.h"

namespace tallix::net {
namespace {

std::string Utf8(const std::wstring& wide) {
  return Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

class Walker {
 public:
  Walker(const std::function<void(NetResource&&)>& report, const std::function<bool()>& stop)
      : report_(report), stop_(stop) {}

  DWORD Enumerate(const NetEntry* container, int depth) {
    NetEnumeration level;
    const DWORD opened = level.Open(container);
    if (opened != NO_ERROR) return opened;
    NetEntry entry;
    while (!(stop_ && stop_()) && level.Next(entry) == NO_ERROR) {
      if (entry.IsContainer() && depth < kMaxWalkDepth) Enumerate(&entry, depth + 1);
      if (stop_ && stop_()) break;
      if (entry.displayType == RESOURCEDISPLAYTYPE_DOMAIN ||
          entry.displayType == RESOURCEDISPLAYTYPE_SERVER) {
        if (report_)
          report_(NetResource{Utf8(entry.remoteName), Utf8(entry.comment), Utf8(entry.provider),
                              entry.displayType == RESOURCEDISPLAYTYPE_DOMAIN});
      }
    }
    return NO_ERROR;
  }

 private:
  const std::function<void(NetResource&&)>& report_;
  const std::function<bool()>& stop_;
};

}  // namespace

std::string RowCaption(const std::string& name) {
  std::string caption = name;
  if (const size_t at = caption.find("\\\\"); at != std::string::npos) caption.erase(at, 2);
  return caption;
}

unsigned long WalkNeighbourhood(const std::function<void(NetResource&&)>& report,
                                const std::function<bool()>& stop) {
  return Walker(report, stop).Enumerate(nullptr, 1);
}

}  // namespace tallix::net
