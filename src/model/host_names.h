#pragma once
// When two host names name the same computer. Every command that adds hosts to a store
// skips the names the store already has by this one rule, whatever the names' source.
#include <string>
#include <string_view>
#include <unordered_set>

namespace tallix {

// The same host: equal with Latin letters in any case (as DNS compares names), or one is a
// short name (no dot) and the other a DNS name whose first label it is, so that "PC01" from
// the neighbourhood matches "pc01.corp.test" from the directory. A numeric IPv4 address has
// no labels: "10" never matches "10.0.0.1". Other letters compare byte for byte.
bool SameHostName(std::string_view a, std::string_view b);

// A set of host names, asked by the rule above in constant time (a store of 10,000 hosts
// against a directory of 10,000 computers).
class HostNameSet {
 public:
  void Add(std::string_view name);
  // Whether a name of the set is the same host as `name`.
  bool Contains(std::string_view name) const;

 private:
  std::unordered_set<std::string> names_;        // every name, Latin letters lowered
  std::unordered_set<std::string> firstLabels_;  // the first label of each DNS name, lowered
};

}  // namespace tallix
