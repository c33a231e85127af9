#include "model/strings.h"

#include "model/taken_hashes.h"

namespace tallix {

// Hash -> lines as chains through one array (4 bytes a line and a bucket), the taken set of
// the unique-hash search, and its memo; each part made when first asked for.
struct TStrings::Indexes {
  std::vector<uint32_t> heads;  // bucket -> line + 1 of its first line, 0 none
  std::vector<uint32_t> next;   // line -> line + 1 of the next line in its bucket
  std::unique_ptr<TakenHashes> taken;
  std::unordered_map<std::string, int64_t> memo;

  size_t Bucket(uint32_t hash) const {
    return static_cast<size_t>((uint64_t{hash} * 0x9E3779B97F4A7C15ull) >> 32) & (heads.size() - 1);
  }
  void Link(const std::vector<Line>& lines, uint32_t line) {
    const size_t b = Bucket(lines[line].hash);
    next[line] = heads[b];
    heads[b] = line + 1;
  }
  void BuildChains(const std::vector<Line>& lines) {
    size_t buckets = 16;
    while (buckets < lines.size()) buckets *= 2;
    heads.assign(buckets, 0);
    next.assign(lines.size(), 0);
    for (uint32_t i = 0; i < lines.size(); ++i) Link(lines, i);
  }
};

TStrings::TStrings() = default;
TStrings::~TStrings() = default;

TStrings::Indexes& TStrings::Built() const {
  if (!indexes_) indexes_ = std::make_unique<Indexes>();
  if (indexes_->heads.empty()) indexes_->BuildChains(lines_);
  return *indexes_;
}

void TStrings::DropIndexes() { indexes_.reset(); }

void TStrings::Add(std::string text, uint32_t hash) {
  lines_.push_back({std::move(text), hash});
  if (!indexes_) return;
  Indexes& x = *indexes_;
  const auto line = static_cast<uint32_t>(lines_.size() - 1);
  if (!x.heads.empty()) {
    if (lines_.size() > x.heads.size()) {
      x.BuildChains(lines_);
    } else {
      x.next.push_back(0);
      x.Link(lines_, line);
    }
  }
  if (x.taken) x.taken->Take(hash);
}

void TStrings::SetHashes(const std::vector<uint32_t>& hashes) {
  DropIndexes();
  for (int i = 0; i < Count(); ++i) lines_[i].hash = hashes[i];
}

void TStrings::Clear() {
  lines_.clear();
  DropIndexes();
}

void TStrings::Assign(const TStrings& other) {
  if (this == &other) return;
  lines_ = other.lines_;
  DropIndexes();
}

void TStrings::SetTexts(std::vector<std::string> texts) {
  Clear();
  lines_.reserve(texts.size());
  for (auto& t : texts) lines_.push_back({std::move(t), 0});
}

bool TStrings::ContainsHash(uint32_t hash) const {
  if (lines_.empty()) return false;
  const Indexes& x = Built();
  for (uint32_t i = x.heads[x.Bucket(hash)]; i != 0; i = x.next[i - 1])
    if (lines_[i - 1].hash == hash) return true;
  return false;
}

bool TStrings::ContainsLine(uint32_t hash, std::string_view text) const {
  if (lines_.empty()) return false;
  const Indexes& x = Built();
  for (uint32_t i = x.heads[x.Bucket(hash)]; i != 0; i = x.next[i - 1])
    if (lines_[i - 1].hash == hash && lines_[i - 1].text == text) return true;
  return false;
}

TakenHashes& TStrings::Taken() const {
  if (!indexes_) indexes_ = std::make_unique<Indexes>();
  if (!indexes_->taken) {
    indexes_->taken = std::make_unique<TakenHashes>();
    indexes_->taken->Reserve(lines_.size());
    for (const Line& l : lines_) indexes_->taken->Take(l.hash);
  }
  return *indexes_->taken;
}

std::unordered_map<std::string, int64_t>& TStrings::ProbeMemo() const {
  if (!indexes_) indexes_ = std::make_unique<Indexes>();
  return indexes_->memo;
}

}  // namespace tallix
