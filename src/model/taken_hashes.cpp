#include "model/taken_hashes.h"

namespace tallix {

namespace {

uint32_t After(uint32_t h) { return h == UINT32_MAX ? 1 : h + 1; }

}  // namespace

size_t TakenHashes::Home(uint32_t h) const {
  // Change hashes of similar texts differ only in their low bits: spread them first.
  return static_cast<size_t>((uint64_t{h} * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

size_t TakenHashes::SlotOf(uint32_t h) const {
  if (slots_.empty()) return kNoSlot;
  for (size_t i = Home(h);; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i].key == h) return i;
    if (slots_[i].key == 0) return kNoSlot;
  }
}

void TakenHashes::Reserve(size_t n) {
  size_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  if (capacity > slots_.size()) Grow(capacity);
}

void TakenHashes::Grow(size_t capacity) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(capacity, Slot{});
  for (const Slot& s : old) {
    if (s.key == 0) continue;
    size_t i = Home(s.key);
    while (slots_[i].key != 0) i = (i + 1) & (capacity - 1);
    slots_[i] = s;
  }
}

void TakenHashes::Take(uint32_t h) {
  if (h == 0) return;
  if (2 * (count_ + 1) > slots_.size()) Grow(slots_.empty() ? 16 : 2 * slots_.size());
  size_t i = Home(h);
  for (; slots_[i].key != 0; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i].key == h) return;
  slots_[i] = {h, After(h)};
  ++count_;
}

uint32_t TakenHashes::FirstFreeFrom(uint32_t h) {
  if (h == 0) h = 1;
  uint32_t free = h;
  for (size_t i; (i = SlotOf(free)) != kNoSlot;) free = slots_[i].next;
  // Everything passed on the way is taken up to `free`: point it there directly.
  for (size_t i; h != free && (i = SlotOf(h)) != kNoSlot;) {
    h = slots_[i].next;
    slots_[i].next = free;
  }
  return free;
}

}  // namespace tallix
