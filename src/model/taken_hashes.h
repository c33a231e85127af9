#pragma once
// The set of change hashes already given in one list, with a fast answer to "the first hash
// at or after h that is still free". Open addressing; every taken value keeps a pointer to a
// value above it that was free when last looked at, and lookups shorten these chains as they
// follow them (path compression), so a long run of taken values is crossed in a few steps.
// 0 counts as taken and is never stored: it marks an empty slot.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tallix {

class TakenHashes {
 public:
  bool Contains(uint32_t h) const { return h == 0 || SlotOf(h) != kNoSlot; }
  // Marks h as taken (nothing happens for 0 or a value already taken).
  void Take(uint32_t h);
  // The first value from h upwards, wrapping past 2^32 - 1 to 1, that is not taken.
  uint32_t FirstFreeFrom(uint32_t h);
  size_t Count() const { return count_; }
  void Reserve(size_t n);

 private:
  struct Slot {
    uint32_t key = 0;   // 0: empty
    uint32_t next = 0;  // a value above key; every value from key up to it was taken
  };
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);

  size_t Home(uint32_t h) const;
  size_t SlotOf(uint32_t h) const;
  void Grow(size_t capacity);

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace tallix
