#include "model/strings.h"

#include <cstdint>
#include <memory>

#include "base/error.h"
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
  void Link(const std::vector<uint32_t>& hashes, uint32_t line) {
    const size_t b = Bucket(hashes[line]);
    next[line] = heads[b];
    heads[b] = line + 1;
  }
  void BuildChains(const std::vector<uint32_t>& hashes) {
    size_t buckets = 16;
    while (buckets < hashes.size()) buckets *= 2;
    heads.assign(buckets, 0);
    next.assign(hashes.size(), 0);
    for (uint32_t i = 0; i < hashes.size(); ++i) Link(hashes, i);
  }
};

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
    copy->chars = data_->chars;
    copy->ends = data_->ends;
    copy->hashes = data_->hashes;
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
  if (x.heads.empty()) x.BuildChains(data_->hashes);
  return x;
}

void TStrings::Add(std::string_view text, uint32_t hash) {
  Data& d = Own(true);
  if (text.size() > UINT32_MAX - d.chars.size()) throw Exception("Слишком длинный список строк");
  d.chars.append(text);
  d.ends.push_back(static_cast<uint32_t>(d.chars.size()));
  d.hashes.push_back(hash);
  if (!d.indexes) return;
  Indexes& x = *d.indexes;
  const auto line = static_cast<uint32_t>(d.hashes.size() - 1);
  if (!x.heads.empty()) {
    if (d.hashes.size() > x.heads.size()) {
      x.BuildChains(d.hashes);
    } else {
      x.next.push_back(0);
      x.Link(d.hashes, line);
    }
  }
  if (x.taken) x.taken->Take(hash);
}

void TStrings::SetHashes(const std::vector<uint32_t>& hashes) {
  if (Empty()) return;
  Own(false).hashes = hashes;
}

void TStrings::SetHash(int i, uint32_t hash) { Own(false).hashes[i] = hash; }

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
  size_t bytes = 0;
  for (const auto& t : texts) bytes += t.size();
  Reserve(texts.size(), bytes);
  for (const auto& t : texts) Add(t);
}

void TStrings::Reserve(size_t lines, size_t textBytes) {
  Data& d = Own(true);
  d.chars.reserve(textBytes);
  d.ends.reserve(lines);
  d.hashes.reserve(lines);
}

bool TStrings::ContainsHash(uint32_t hash) const {
  if (Empty()) return false;
  const Indexes& x = Built();
  for (uint32_t i = x.heads[x.Bucket(hash)]; i != 0; i = x.next[i - 1])
    if (data_->hashes[i - 1] == hash) return true;
  return false;
}

bool TStrings::ContainsLine(uint32_t hash, std::string_view text) const {
  if (Empty()) return false;
  const Indexes& x = Built();
  for (uint32_t i = x.heads[x.Bucket(hash)]; i != 0; i = x.next[i - 1])
    if (data_->hashes[i - 1] == hash && data_->Text(static_cast<int>(i - 1)) == text) return true;
  return false;
}

TakenHashes& TStrings::Taken() const {
  Indexes& x = Caches();
  if (!x.taken) {
    x.taken = std::make_unique<TakenHashes>();
    x.taken->Reserve(data_->hashes.size());
    for (uint32_t h : data_->hashes) x.taken->Take(h);
  }
  return *x.taken;
}

std::unordered_map<std::string, int64_t>& TStrings::ProbeMemo() const { return Caches().memo; }

}  // namespace tallix
