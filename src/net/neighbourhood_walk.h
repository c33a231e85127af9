#pragma once
// The depth-first walk of the network neighbourhood: every domain or workgroup and every
// server, each reported after what it contains (its shares, a domain's servers), in the order
// the providers give them.
#include <functional>
#include <string>

namespace tallix::net {

struct NetResource {
  std::string Name;      // the remote name as given: "\\SERVER", or a domain's bare name
  std::string Comment;   // empty where the provider gives none
  std::string Provider;  // the network provider's name
  bool IsDomain = false;
};

// The caption of a resource's row: its name with the first pair of backslashes taken out.
std::string RowCaption(const std::string& name);

// Containers nested deeper than this are not entered (domain, server and share are three).
constexpr int kMaxWalkDepth = 16;

// A container that could not be opened: its remote name (a provider's own top level goes by
// the provider's name) and the system's answer.
struct NetFailure {
  std::string Name;
  unsigned long Code = 0;
};

// Walks the whole network on the calling thread. `stop` is asked before every entry and ends
// the walk early when it says so. A container that cannot be opened is told to `failed` (when
// given) and skipped, and an error in the middle of one ends that container. Returns the
// answer to opening the top of the network: the root's, or, when the root opened and every
// provider's own top level refused, the first of those (0 when the walk could start; a
// network with nothing in it starts too). ERROR_NO_NETWORK (1222) means no network at all.
unsigned long WalkNeighbourhood(const std::function<void(NetResource&&)>& report,
                                const std::function<bool()>& stop,
                                const std::function<void(const NetFailure&)>& failed = {});

}  // namespace tallix::net
