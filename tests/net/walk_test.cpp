// The walk through the real mpr.dll and the test network provider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/neighbourhood_walk.h"
#include "test_network.h"

namespace tallix::net {
namespace {

using test::TestNetwork;

struct Row {
  std::string name, comment, provider;
  bool domain;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << (r.domain ? "domain " : "server ") << r.name << " [" << r.comment << "] "
            << r.provider;
}

std::vector<Row> Walk(unsigned long* top = nullptr) {
  std::vector<Row> rows;
  const unsigned long opened = WalkNeighbourhood(
      [&](NetResource&& r) { rows.push_back({r.Name, r.Comment, r.Provider, r.IsDomain}); },
      nullptr);
  if (top) *top = opened;
  return rows;
}

[[maybe_unused]] std::vector<std::string> Names(const std::vector<Row>& rows) {
  std::vector<std::string> names;
  for (const Row& r : rows) names.push_back(r.name);
  return names;
}

TEST(Walk, Dump) {
  TestNetwork net("dump");
  net.Add(0, "domain", "WORKGROUP", "Рабочая группа")
      .Add(1, "server", "\\\\ALPHA", "first")
      .Add(2, "share", "\\\\ALPHA\\C$")
      .Add(1, "server", "\\\\BETA");
  net.Write();
  unsigned long top = 99;
  const std::vector<Row> rows = Walk(&top);
  EXPECT_EQ(top, 0u);
  for (const Row& r : rows) std::cout << r << "\n";
  for (const std::string& l : net.Log()) std::cout << l << "\n";
}

}  // namespace
}  // namespace tallix::net
