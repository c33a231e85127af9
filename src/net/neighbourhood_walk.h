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

// Walks the whole network on the calling thread. `stop` is asked before every entry and ends
// the walk early when it says so. A container that cannot be opened is skipped, and an error
// in the middle of one ends that container. Returns the answer to opening the top of the
// network (0 when it opened): the one failure a caller may want to tell about.
unsigned long WalkNeighbourhood(const std::function<void(NetResource&&)>& report,
                                const std::function<bool()>& stop);

}  // namespace tallix::net
