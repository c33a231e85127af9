/*
 * Feeds texts to ParseAddressRange and checks what comes back. An accepted text gives a vector of
 * strings, and most of these checks look at its size and two ends. A refused text must throw
 * EAddressRangeError, and a fragment of its message is looked up in what(). One test compares a
 * whole expanded list, and another builds names around the length limits. The tables keep no state
 * between rows, so a new form needs just a new row.
 */
#include "net/address_range.h"

#include <gtest/gtest.h>

namespace tallix::net {
namespace {

// The count and the two ends stand for the whole list, so even a row of 65536 addresses stays one
// line. A wrong address in the middle would pass here if the size were right.
struct Good {
  const char* text;
  size_t count;
  const char* first;
  const char* last;
};

TEST(AddressRange, AcceptedForms) {
  const Good cases[] = {
      {"192.168.1.1-192.168.1.254", 254, "192.168.1.1", "192.168.1.254"},
      {"  10.0.0.250 - 10.0.1.2 ", 9, "10.0.0.250", "10.0.1.2"},  // across an octet
      {"10.0.0.7-10.0.0.7", 1, "10.0.0.7", "10.0.0.7"},
      {"192.168.1.10-20", 11, "192.168.1.10", "192.168.1.20"},
      {"0.0.0.0-0.0.255.255", 65536, "0.0.0.0", "0.0.255.255"},  // exactly the cap
      {"192.168.1.0/24", 254, "192.168.1.1", "192.168.1.254"},   // no network, no broadcast
      {"192.168.1.77/24", 254, "192.168.1.1", "192.168.1.254"},  // host bits dropped
      {"10.1.0.0/16", 65534, "10.1.0.1", "10.1.255.254"},
      {"10.0.0.8/30", 2, "10.0.0.9", "10.0.0.10"},
      {"10.0.0.8/31", 2, "10.0.0.8", "10.0.0.9"},
      {"10.0.0.9/32", 1, "10.0.0.9", "10.0.0.9"},
      {"255.255.255.0/24", 254, "255.255.255.1", "255.255.255.254"},
      {"192.168.1.7", 1, "192.168.1.7", "192.168.1.7"},
      {" srv-01 ", 1, "srv-01", "srv-01"},
      {"2019-srv.example.org.", 1, "2019-srv.example.org.", "2019-srv.example.org."},
      {"БУХГАЛТЕРИЯ", 1, "БУХГАЛТЕРИЯ", "БУХГАЛТЕРИЯ"},
      {"fe80::1", 1, "fe80::1", "fe80::1"},
      {"::ffff:10.0.0.1", 1, "::ffff:10.0.0.1", "::ffff:10.0.0.1"},
      {"1:2:3:4:5:6:7:8", 1, "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> got = ParseAddressRange(c.text);
    // Fatal on purpose: with an empty result, front() and back() below would be undefined
    // behaviour.
    ASSERT_EQ(got.size(), c.count);
    EXPECT_EQ(got.front(), c.first);
    EXPECT_EQ(got.back(), c.last);
  }
}

TEST(AddressRange, RangesComeInAscendingOrderWithoutGaps) {
  const std::vector<std::string> got = ParseAddressRange("10.0.0.254-10.0.1.1");
  EXPECT_EQ(got, (std::vector<std::string>{"10.0.0.254", "10.0.0.255", "10.0.1.0", "10.0.1.1"}));
}

struct Bad {
  const char* text;
  const char* message;  // part of the message the user sees
};

TEST(AddressRange, RefusedTextsSayWhy) {
  const Bad cases[] = {
      {"", "Не задан диапазон"},
      {"   ", "Не задан диапазон"},
      {"192.168.1.20-192.168.1.10", "перевёрнут"},
      {"192.168.1.20-10", "перевёрнут"},
      {"0.0.0.0-0.1.0.0", "65537 адресов"},
      {"10.0.0.0/15", "131072 адресов"},
      {"10.0.0.0/0", "4294967296 адресов"},
      {"10.0.0.0/33", "префикса"},
      {"10.0.0.0/", "префикса"},
      {"10.0.0.0/024", "префикса"},
      {"10.0.0.0/x", "префикса"},
      {"10.0.0/24", "Неверный адрес \"10.0.0\""},
      {"256.1.1.1", "Неверный адрес"},
      {"1.2.3", "Неверный адрес"},
      {"1.2.3.4.5", "Неверный адрес"},
      {"1..3.4", "Неверный адрес"},
      {"010.1.1.1", "Неверный адрес"},
      {"4294967295", "Неверный адрес"},
      {"192.168.1.1-", "Неверный адрес"},
      {"192.168.1.1-256", "Неверный конец диапазона"},
      {"192.168.1.1-192.168.1", "Неверный адрес"},
      {"-192.168.1.1", "Неверный диапазон"},
      {"srv 01", "Неверный диапазон"},
      {"srv;01", "Неверный диапазон"},
      {"srv..example", "Неверный диапазон"},
      {".srv", "Неверный диапазон"},
      {"srv-", "Неверный диапазон"},
      {"a.-b", "Неверный диапазон"},
      {"fe80::1::2", "IPv6"},
      {"fe80:::1", "IPv6"},
      {"1:2:3:4:5:6:7:8:9", "IPv6"},
      {"fe80::12345", "IPv6"},
      {"fe80::g", "IPv6"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseAddressRange(c.text);
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below, and gtest reports it as a failure.
      ADD_FAILURE() << "accepted";
    } catch (const EAddressRangeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(AddressRange, OverlongNamesAreRefused) {
  EXPECT_NO_THROW(ParseAddressRange(std::string(63, 'a') + ".example"));
  EXPECT_THROW(ParseAddressRange(std::string(64, 'a') + ".example"), EAddressRangeError);
  // Grows by five characters up to exactly 250, so with the last "abcd" the name has 254. Its
  // labels are four characters long, which leaves the total length as the reason for the refusal.
  std::string name;
  while (name.size() < 250) name += "abcd.";
  EXPECT_THROW(ParseAddressRange(name + "abcd"), EAddressRangeError);
}

}  // namespace
}  // namespace tallix::net
