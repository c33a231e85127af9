// The walk through the real mpr.dll and the test network provider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/neighbourhood_walk.h"
#include "test_network.h"

namespace tallix::net {
namespace {

using test::TestNetwork;

constexpr char kProvider[] = "Tallix Test Network";

struct Row {
  std::string name, comment;
  bool domain;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << (r.domain ? "domain " : "server ") << r.name << " [" << r.comment << "]";
}

std::vector<Row> Walk(unsigned long* top = nullptr) {
  std::vector<Row> rows;
  const unsigned long opened = WalkNeighbourhood(
      [&](NetResource&& r) {
        EXPECT_EQ(r.Provider, kProvider);
        rows.push_back({r.Name, r.Comment, r.IsDomain});
      },
      nullptr);
  if (top) *top = opened;
  return rows;
}

TEST(Walk, NoNetworkFileIsAnEmptyNeighbourhood) {
  unsigned long top = 99;
  EXPECT_TRUE(Walk(&top).empty());
  // The root lists the providers; ours answers "no network" (1222), and so does the walk.
  EXPECT_EQ(top, 1222ul);
}

TEST(Walk, ReportsServersBeforeTheirDomainAndSkipsShares) {
  TestNetwork net("order");
  net.Add(0, "domain", "WORKGROUP", "Рабочая группа")
      .Add(1, "server", "\\\\ALPHA", "first")
      .Add(2, "share", "\\\\ALPHA\\C$", "disk")
      .Add(2, "share", "\\\\ALPHA\\print")
      .Add(1, "server", "\\\\BETA")
      .Add(0, "group", "NOT-REPORTED")
      .Add(1, "server", "\\\\INSIDE-GROUP")
      .Add(0, "domain", "OFFICE")
      .Add(1, "server", "\\\\GAMMA", "  padded  ")
      .Add(0, "domain", "EMPTY");
  net.Write();
  const std::vector<Row> expected{
      {"\\\\ALPHA", "first", false},
      {"\\\\BETA", "", false},
      {"WORKGROUP", "Рабочая группа", true},
      {"\\\\INSIDE-GROUP", "", false},
      {"\\\\GAMMA", "  padded  ", false},
      {"OFFICE", "", true},
      {"EMPTY", "", true},
  };
  EXPECT_EQ(Walk(), expected);
  // Every server's share list was walked, and every enumeration closed.
  EXPECT_EQ(net.LogOf("NPOpenEnum\t\\\\ALPHA\t0").size(), 1u);
  EXPECT_EQ(net.LogOf("NPOpenEnum\t\\\\ALPHA\\").size(), 0u);  // shares are not containers
  EXPECT_EQ(net.OpenedCount(), 9u);
  EXPECT_EQ(net.ClosedCount(), net.OpenedCount());
}

// Each container misbehaves in one way; its siblings and the rest of the walk go on.
TEST(Walk, AContainerThatFailsEndsOnlyItself) {
  struct Case {
    const char* flags;
    std::vector<std::string> reported;  // of SICK's servers A, B, C, before SICK itself
  };
  const Case cases[] = {
      {"denied", {}},
      {"fail-after=2", {"\\\\A", "\\\\B"}},
      {"fail-after=0", {}},
      {"no-entry", {}},  // "success, no entry" for ever: the buffer grows to the cap, then gives up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    TestNetwork net("fail");
    net.Add(0, "domain", "SICK", "", c.flags)
        .Add(1, "server", "\\\\A")
        .Add(1, "server", "\\\\B")
        .Add(1, "server", "\\\\C")
        .Add(0, "domain", "WELL")
        .Add(1, "server", "\\\\D", "", "denied");  // its shares are denied: itself is reported
    net.Write();
    std::vector<Row> expected;
    for (const std::string& s : c.reported) expected.push_back({s, "", false});
    expected.push_back({"SICK", "", true});
    expected.push_back({"\\\\D", "", false});
    expected.push_back({"WELL", "", true});
    EXPECT_EQ(Walk(), expected);
    EXPECT_EQ(net.ClosedCount(), net.OpenedCount());
    if (std::string(c.flags) == "no-entry") {
      // Doubling from 1,600 bytes to the 1 MiB cap, then one last try: no endless loop.
      const size_t calls = net.LogOf("NPEnumResource\tSICK\t").size();
      EXPECT_GE(calls, 10u);
      EXPECT_LE(calls, 12u);
    }
  }
}

TEST(Walk, AnEntryLargerThanTheFirstBufferIsReadWhole) {
  std::string comment;
  for (int i = 0; i < 1000; ++i) comment += i % 10 == 9 ? " " : "Ж";  // 1,000 characters
  TestNetwork net("large");
  net.Add(0, "domain", "D")
      .Add(1, "server", "\\\\SMALL-BEFORE")
      .Add(1, "server", "\\\\LARGE", comment)
      .Add(1, "server", "\\\\SMALL-AFTER", "after");
  net.Write();
  const std::vector<Row> expected{{"\\\\SMALL-BEFORE", "", false},
                                  {"\\\\LARGE", comment, false},
                                  {"\\\\SMALL-AFTER", "after", false},
                                  {"D", "", true}};
  EXPECT_EQ(Walk(), expected);
  // The provider was told the buffer is too small, once, and then got one large enough.
  EXPECT_EQ(net.LogOf("NPEnumResource\tD\t234").size(), 1u);
}

TEST(Walk, StopsBetweenEntriesWhenAsked) {
  TestNetwork net("stop");
  net.Add(0, "domain", "D");
  for (int i = 0; i < 10; ++i) net.Add(1, "server", "\\\\S" + std::to_string(i));
  net.Write();
  std::vector<std::string> names;
  WalkNeighbourhood([&](NetResource&& r) { names.push_back(r.Name); },
                    [&] { return names.size() >= 3; });
  EXPECT_EQ(names, (std::vector<std::string>{"\\\\S0", "\\\\S1", "\\\\S2"}));
  EXPECT_EQ(net.ClosedCount(), net.OpenedCount());
}

TEST(Walk, ContainersThatContainThemselvesEndAtTheDepthLimit) {
  TestNetwork net("loop");
  // The inner LOOP resolves to the outer one, so each open lists LOOP again.
  net.Add(0, "domain", "LOOP").Add(1, "domain", "LOOP").Add(0, "domain", "AFTER");
  net.Write();
  const std::vector<Row> rows = Walk();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), (Row{"AFTER", "", true}));
  EXPECT_EQ(net.LogOf("NPOpenEnum\tLOOP\t0").size(), static_cast<size_t>(kMaxWalkDepth - 2));
  EXPECT_EQ(net.ClosedCount(), net.OpenedCount());
}

}  // namespace
}  // namespace tallix::net
