/*
 * Turns the store header into its fixed bytes and back; the two functions mirror each other, so an
 * offset changed in one must change in the other.
 */
#include "store/store_header.h"

#include <cstdint>
#include <cstring>

namespace tallix {

namespace {

// Shifts make the byte order independent of the machine: 0x0102 is stored as 02 01 00 00.
void PutLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t GetLE32(const unsigned char* p) {
  // The top byte is widened first, since 0x80 or more shifted by 24 would not fit a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::array<unsigned char, kStoreHeaderSize> StoreHeaderBytes(const TStoreHeader& header) {
  // Zeroed because nothing below writes bytes 28 to 31.
  std::array<unsigned char, kStoreHeaderSize> b{};
  std::memcpy(&b[0], header.Signature.data(), 4);
  PutLE32(&b[4], static_cast<uint32_t>(header.Version));
  std::memcpy(&b[8], header.Comment.data(), 16);
  PutLE32(&b[24], static_cast<uint32_t>(header.BlockSize));
  uint64_t bits;
  std::memcpy(&bits, &header.Date, 8);
  PutLE32(&b[32], static_cast<uint32_t>(bits));
  PutLE32(&b[36], static_cast<uint32_t>(bits >> 32));
  return b;
}

TStoreHeader ReadStoreHeader(const unsigned char* b) {
  TStoreHeader h;
  std::memcpy(h.Signature.data(), &b[0], 4);
  h.Version = static_cast<int32_t>(GetLE32(&b[4]));
  std::memcpy(h.Comment.data(), &b[8], 16);
  h.BlockSize = static_cast<int32_t>(GetLE32(&b[24]));
  // Low half first, as written; the second half must be 64 bits wide before the shift by 32.
  const uint64_t bits = GetLE32(&b[32]) | (static_cast<uint64_t>(GetLE32(&b[36])) << 32);
  std::memcpy(&h.Date, &bits, 8);
  return h;
}

}  // namespace tallix
