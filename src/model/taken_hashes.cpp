#include "model/taken_hashes.h"

#include <algorithm>

namespace tallix {

namespace {

uint32_t After(uint32_t h) { return h == UINT32_MAX ? 1 : h + 1; }

}  // namespace

size_t TakenHashes::Home(uint32_t h) const {
  // Change hashes of similar texts differ only in their low bits: spread them first, then
  // scale the mixed value to the table, which need not be a power of two.
  const uint64_t mixed = (uint64_t{h} * 0x9E3779B97F4A7C15ull) >> 32;
  return static_cast<size_t>((mixed * slots_.size()) >> 32);
}

bool TakenHashes::Stored(uint32_t h) const {
  if (slots_.empty()) return false;
  for (size_t i = Home(h);; i = Following(i)) {
    if (slots_[i] == h) return true;
    if (slots_[i] == 0) return false;
  }
}

void TakenHashes::Reserve(size_t n) {
  const size_t capacity = std::max<size_t>(16, 2 * n);
  if (capacity > slots_.size()) Grow(capacity);
}

void TakenHashes::Grow(size_t capacity) {
  std::vector<uint32_t> old;
  old.swap(slots_);
  slots_.assign(capacity, 0);
  for (uint32_t key : old) {
    if (key == 0) continue;
    size_t i = Home(key);
    while (slots_[i] != 0) i = Following(i);
    slots_[i] = key;
  }
}

void TakenHashes::Take(uint32_t h) {
  if (h == 0) return;
  if (2 * (count_ + 1) > slots_.size()) Grow(slots_.empty() ? 16 : 2 * slots_.size());
  size_t i = Home(h);
  for (; slots_[i] != 0; i = Following(i))
    if (slots_[i] == h) return;
  slots_[i] = h;
  ++count_;
}

uint32_t TakenHashes::Successor(uint32_t h) const {
  const auto it = jumps_.find(h);
  return it == jumps_.end() ? After(h) : it->second;
}

void TakenHashes::SetSuccessor(uint32_t h, uint32_t successor) {
  if (successor == After(h)) {
    jumps_.erase(h);
  } else {
    jumps_[h] = successor;
  }
}

uint32_t TakenHashes::FirstFreeFrom(uint32_t h) {
  if (h == 0) h = 1;
  uint32_t free = h;
  while (Stored(free)) free = Successor(free);
  // Everything passed on the way is taken up to `free`: point it there directly.
  while (h != free && Stored(h)) {
    const uint32_t next = Successor(h);
    SetSuccessor(h, free);
    h = next;
  }
  return free;
}

}  // namespace tallix
