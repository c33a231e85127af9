#pragma once
// The addresses a discovery sweep probes, from the text an administrator types.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tallix::net {

TALLIX_EXCEPTION(EAddressRangeError, Exception);

// The most addresses one text may stand for.
inline constexpr size_t kMaxRangeAddresses = 65536;

// Accepted forms (blanks around the whole text and around "-" are ignored):
//   "192.168.1.1-192.168.1.254"  every address from the first to the last, both included;
//   "192.168.1.1-254"            the same, the last octet only on the right;
//   "192.168.1.0/24"             a CIDR block from /16 to /32; the address may have host bits
//                                set (they are dropped). Blocks up to /30 leave out their
//                                network and broadcast addresses (a /24 gives .1 to .254);
//                                /31 gives both of its addresses, /32 its one address;
//   "192.168.1.7", "srv-01", "srv-01.example.org", "fe80::1"   a single address or name,
//                                returned as it is.
// Addresses are four decimal octets 0-255 without leading zeros (a leading zero reads as
// octal to some tools, so it is refused rather than guessed). Anything else, a reversed
// range, or more than kMaxRangeAddresses addresses throws EAddressRangeError with a message
// for the user.
std::vector<std::string> ParseAddressRange(std::string_view text);

}  // namespace tallix::net
