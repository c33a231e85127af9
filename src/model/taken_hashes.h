#pragma once
// The set of change hashes already given in one list, with a fast answer to "the first hash
// at or after h that is still free". Open addressing over the hashes alone (4 bytes a slot, at
// most half of them used, as many slots as that needs: a list of a million lines must not pay
// for two million more). A taken value's successor is the next value up unless a jump says
// otherwise: lookups leave jumps over the runs of taken values they cross (path compression),
// so a long run is crossed in a few steps, and only the starts of such searches keep one.
// 0 counts as taken and is never stored: it marks an empty slot.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tallix {

class TakenHashes {
 public:
  bool Contains(uint32_t h) const { return h == 0 || Stored(h); }
  // Marks h as taken (nothing happens for 0 or a value already taken).
  void Take(uint32_t h);
  // The first value from h upwards, wrapping past 2^32 - 1 to 1, that is not taken.
  uint32_t FirstFreeFrom(uint32_t h);
  size_t Count() const { return count_; }
  void Reserve(size_t n);

 private:
  size_t Home(uint32_t h) const;
  size_t Following(size_t slot) const { return slot + 1 == slots_.size() ? 0 : slot + 1; }
  bool Stored(uint32_t h) const;
  void Grow(size_t capacity);
  // A value above the taken value h; every value from h up to it is taken.
  uint32_t Successor(uint32_t h) const;
  void SetSuccessor(uint32_t h, uint32_t successor);

  std::vector<uint32_t> slots_;  // 0: empty
  size_t count_ = 0;
  std::unordered_map<uint32_t, uint32_t> jumps_;  // successors other than the next value
};

}  // namespace tallix
