#pragma once
// The 40 bytes at the start of the store file: the root's Header, field for field.
//
//   offset  size  field
//        0     4  Signature (characters)
//        4     4  Version (signed, little-endian)
//        8    16  Comment (characters)
//       24     4  BlockSize (signed, little-endian)
//       28     4  filler, always zero
//       32     8  Date (IEEE double, little-endian)
#include <array>
#include <cstddef>

#include "model/tallix.h"

namespace tallix {

inline constexpr size_t kStoreHeaderSize = 40;

std::array<unsigned char, kStoreHeaderSize> StoreHeaderBytes(const TStoreHeader& header);
// `bytes` holds at least kStoreHeaderSize bytes.
TStoreHeader ReadStoreHeader(const unsigned char* bytes);

}  // namespace tallix
