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
  Walker(const std::function<void(NetResource&&)>& report, const std::function<bool()>& stop,
         const std::function<void(const NetFailure&)>& failed)
      : report_(report), stop_(stop), failed_(failed) {}

  // The answer to opening the top: the root's, or the first provider's refusal when none of
  // the providers' tops opened.
  DWORD Start() {
    const DWORD root = Enumerate(nullptr, 1);
    if (root != NO_ERROR) return root;
    if (providers_ > 0 && providersOpened_ == 0) return firstProviderFailure_;
    return NO_ERROR;
  }

 private:
  DWORD Enumerate(const NetEntry* container, int depth) {
    NetEnumeration level;
    const DWORD opened = level.Open(container);
    if (container) {
      const bool provider = depth == 2 && container->displayType == RESOURCEDISPLAYTYPE_NETWORK;
      if (provider) ++providers_;
      if (opened == NO_ERROR && provider) ++providersOpened_;
      if (opened != NO_ERROR) {
        if (provider && providers_ - providersOpened_ == 1) firstProviderFailure_ = opened;
        if (failed_)
          failed_(NetFailure{Utf8(provider && !container->provider.empty() ? container->provider
                                                                           : container->remoteName),
                             opened});
      }
    }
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

  const std::function<void(NetResource&&)>& report_;
  const std::function<bool()>& stop_;
  const std::function<void(const NetFailure&)>& failed_;
  int providers_ = 0, providersOpened_ = 0;
  DWORD firstProviderFailure_ = NO_ERROR;
};

}  // namespace

std::string RowCaption(const std::string& name) {
  std::string caption = name;
  if (const size_t at = caption.find("\\\\"); at != std::string::npos) caption.erase(at, 2);
  return caption;
}

unsigned long WalkNeighbourhood(const std::function<void(NetResource&&)>& report,
                                const std::function<bool()>& stop,
                                const std::function<void(const NetFailure&)>& failed) {
  return Walker(report, stop, failed).Start();
}

}  // namespace tallix::net
