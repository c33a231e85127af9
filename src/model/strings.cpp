#include "model/strings.h"

namespace tallix {

void TStrings::Add(std::string text, uint32_t hash) {
  lines_.push_back({std::move(text), hash});
  index_.emplace(hash, Count() - 1);
}

void TStrings::SetHashes(const std::vector<uint32_t>& hashes) {
  index_.clear();
  probe_.clear();
  index_.reserve(lines_.size());
  for (int i = 0; i < Count(); ++i) {
    lines_[i].hash = hashes[i];
    index_.emplace(hashes[i], i);
  }
}

void TStrings::Clear() {
  lines_.clear();
  index_.clear();
  probe_.clear();
}

void TStrings::Assign(const TStrings& other) {
  if (this == &other) return;
  lines_ = other.lines_;
  index_ = other.index_;
  probe_.clear();
}

void TStrings::SetTexts(std::vector<std::string> texts) {
  Clear();
  lines_.reserve(texts.size());
  index_.reserve(texts.size());
  for (auto& t : texts) Add(std::move(t));
}

bool TStrings::ContainsLine(uint32_t hash, std::string_view text) const {
  auto [first, last] = index_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (lines_[it->second].text == text) return true;
  return false;
}

}  // namespace tallix
