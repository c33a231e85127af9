#include "model/host_names.h"

#include <gtest/gtest.h>

namespace tallix {
namespace {

TEST(HostNames, OneRuleForEveryCommandThatAddsHosts) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"pc01", "pc01", true},
      {"PC01", "pc01", true},
      {"PC01.Corp.TEST", "pc01.corp.test", true},
      {"PC01", "pc01.corp.test", true},  // a short name is the DNS name's first label
      {"pc01.corp.test", "PC01", true},
      {"pc01", "pc010.corp.test", false},
      {"pc0", "pc01.corp.test", false},
      {"corp", "pc01.corp.test", false},  // only the first label counts
      {"pc01.a.test", "pc01.b.test", false},
      {"pc01.corp", "pc01.corp.test", false},  // neither is short
      {"10", "10.0.0.1", false},               // an address has no labels
      {"10.0.0.1", "10.0.0.1", true},
      {"10.0.0.1", "10.0.0.2", false},
      {"fe80::1", "FE80::1", true},
      {"", "", true},
      {"", ".corp.test", false},
      {"pc", "", false},
      {"ПК01", "пк01", false},  // other letters byte for byte, as DNS does
      {"ПК01", "ПК01.corp.test", true},
      {"pc01 ", "pc01", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameHostName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameHostName(c.b, c.a), c.same) << c.b << " / " << c.a;
    // The set answers as the rule does, whichever side it holds.
    HostNameSet set;
    set.Add(c.a);
    EXPECT_EQ(set.Contains(c.b), c.same) << "set of " << c.a << " asked " << c.b;
    HostNameSet other;
    other.Add(c.b);
    EXPECT_EQ(other.Contains(c.a), c.same) << "set of " << c.b << " asked " << c.a;
  }
}

TEST(HostNames, SetOfManyNames) {
  HostNameSet set;
  for (const char* name : {"srv-01", "pc01.corp.test", "10.1.2.3", "Laptop.Home.Lan"})
    set.Add(name);
  for (const char* name : {"SRV-01", "srv-01.corp.test", "PC01", "pc01.CORP.test", "10.1.2.3",
                           "laptop", "LAPTOP.home.lan"})
    EXPECT_TRUE(set.Contains(name)) << name;
  for (const char* name : {"srv-02", "pc01.other.test", "10", "10.1.2.4", "home", "corp.test", ""})
    EXPECT_FALSE(set.Contains(name)) << name;
}

}  // namespace
}  // namespace tallix
