#include "model/strings.h"

#include <memory>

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

const std::vector<TStrings::Line>& TStrings::Lines() const {
  static const std::vector<Line> kNone;
  return data_ ? data_->lines : kNone;
}

void TStrings::Release() {
  if (data_ && --data_->refs == 0) {
    delete data_->indexes;
    delete data_;
  }
  data_ = nullptr;
}

TStrings::Data& TStrings::Own(bool keepIndexes) {
  if (!data_) {
    data_ = new Data;
  } else if (data_->refs > 1) {
    auto* copy = new Data;
    copy->lines = data_->lines;
    Release();
    data_ = copy;
  } else if (!keepIndexes) {
    delete data_->indexes;
    data_->indexes = nullptr;
  }
  return *data_;
}

TStrings::Indexes& TStrings::Caches() const {
  // A list without lines has nothing to index, but a search may still ask.
  if (!data_) const_cast<TStrings*>(this)->data_ = new Data;
  if (!data_->indexes) data_->indexes = new Indexes;
  return *data_->indexes;
}

TStrings::Indexes& TStrings::Built() const {
  Indexes& x = Caches();
  if (x.heads.empty()) x.BuildChains(data_->lines);
  return x;
}

void TStrings::Add(std::string text, uint32_t hash) {
  Data& d = Own(true);
  d.lines.push_back({std::move(text), hash});
  if (!d.indexes) return;
  Indexes& x = *d.indexes;
  const auto line = static_cast<uint32_t>(d.lines.size() - 1);
  if (!x.heads.empty()) {
    if (d.lines.size() > x.heads.size()) {
      x.BuildChains(d.lines);
    } else {
      x.next.push_back(0);
      x.Link(d.lines, line);
    }
  }
  if (x.taken) x.taken->Take(hash);
}

void TStrings::SetHashes(const std::vector<uint32_t>& hashes) {
  if (Empty()) return;
  Data& d = Own(false);
  for (size_t i = 0; i < d.lines.size(); ++i) d.lines[i].hash = hashes[i];
}

void TStrings::Assign(const TStrings& other) {
  if (data_ == other.data_) return;
  Release();
  if (other.Empty()) return;
  data_ = other.data_;
  ++data_->refs;
}

void TStrings::SetTexts(std::vector<std::string> texts) {
  Release();
  if (texts.empty()) return;
  Data& d = Own(false);
  d.lines.reserve(texts.size());
  for (auto& t : texts) d.lines.push_back({std::move(t), 0});
}

void TStrings::Reserve(size_t lines) { Own(true).lines.reserve(lines); }

bool TStrings::ContainsHash(uint32_t hash) const {
  if (Empty()) return false;
  const Indexes& x = Built();
  for (uint32_t i = x.heads[x.Bucket(hash)]; i != 0; i = x.next[i - 1])
    if (data_->lines[i - 1].hash == hash) return true;
  return false;
}

bool TStrings::ContainsLine(uint32_t hash, std::string_view text) const {
  if (Empty()) return false;
  const Indexes& x = Built();
  for (uint32_t i = x.heads[x.Bucket(hash)]; i != 0; i = x.next[i - 1])
    if (data_->lines[i - 1].hash == hash && data_->lines[i - 1].text == text) return true;
  return false;
}

TakenHashes& TStrings::Taken() const {
  Indexes& x = Caches();
  if (!x.taken) {
    x.taken = std::make_unique<TakenHashes>();
    x.taken->Reserve(data_->lines.size());
    for (const Line& l : data_->lines) x.taken->Take(l.hash);
  }
  return *x.taken;
}

std::unordered_map<std::string, int64_t>& TStrings::ProbeMemo() const { return Caches().memo; }

}  // namespace tallix
