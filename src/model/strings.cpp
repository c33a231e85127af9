#include "model/strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>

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
  void Link(const uint32_t* hashes, uint32_t line) {
    const size_t b = Bucket(hashes[line]);
    next[line] = heads[b];
    heads[b] = line + 1;
  }
  void BuildChains(const uint32_t* hashes, uint32_t count) {
    size_t buckets = 16;
    while (buckets < count) buckets *= 2;
    heads.assign(buckets, 0);
    next.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i) Link(hashes, i);
  }
};

// Lists up to this long are searched line by line: an index would cost more memory than the
// lines (a tree holds a million such lists), and save no time.
constexpr int kScanned = 16;

TStrings::Data* TStrings::Data::Make(size_t lines, size_t chars, const Data* from) {
  if (lines > INT32_MAX || chars > UINT32_MAX) throw Exception("Слишком длинный список строк");
  void* block = ::operator new(sizeof(Data) + lines * 2 * sizeof(uint32_t) + chars);
  auto* d = new (block) Data;
  d->lineRoom = static_cast<uint32_t>(lines);
  d->charRoom = static_cast<uint32_t>(chars);
  if (from) {
    d->count = from->count;
    d->charCount = from->charCount;
    std::memcpy(d->Ends(), from->Ends(), from->count * sizeof(uint32_t));
    std::memcpy(d->Hashes(), from->Hashes(), from->count * sizeof(uint32_t));
    std::memcpy(d->Chars(), from->Chars(), from->charCount);
  }
  return d;
}

void TStrings::Data::Free(Data* d) {
  delete d->indexes;
  d->~Data();
  ::operator delete(d);
}

void TStrings::Release() {
  if (data_ && --data_->refs == 0) Data::Free(data_);
  data_ = nullptr;
}

TStrings::Data& TStrings::Own(bool keepIndexes, size_t lines, size_t chars) {
  if (!data_) {
    data_ = Data::Make(lines, chars);
    return *data_;
  }
  const bool shared = data_->refs > 1;
  if (shared || lines > data_->lineRoom || chars > data_->charRoom) {
    Data* made = Data::Make(std::max<size_t>(lines, data_->count),
                            std::max<size_t>(chars, data_->charCount), data_);
    if (shared) {
      Release();
    } else {
      // Grown: the indexes describe the same lines and move with them.
      made->indexes = std::exchange(data_->indexes, nullptr);
      Data::Free(data_);
    }
    data_ = made;
  }
  if (!keepIndexes) {
    delete data_->indexes;
    data_->indexes = nullptr;
  }
  return *data_;
}

TStrings::Indexes& TStrings::Caches() const {
  // A list without lines has nothing to index, but a search may still ask.
  if (!data_) const_cast<TStrings*>(this)->data_ = Data::Make(0, 0);
  if (!data_->indexes) data_->indexes = new Indexes;
  return *data_->indexes;
}

TStrings::Indexes& TStrings::Built() const {
  Indexes& x = Caches();
  if (x.heads.empty()) x.BuildChains(data_->Hashes(), data_->count);
  return x;
}

void TStrings::Add(std::string_view text, uint32_t hash) {
  size_t lines = 0, chars = 0;
  if (data_) {
    if (text.size() > UINT32_MAX - data_->charCount)
      throw Exception("Слишком длинный список строк");
    lines = data_->count;
    chars = data_->charCount;
  }
  std::string own;
  // Room doubles, for lines and texts alike, when either runs out.
  if (!data_ || data_->refs > 1 || lines == data_->lineRoom ||
      text.size() > data_->charRoom - chars) {
    const size_t needLines = lines + 1, needChars = chars + text.size();
    const size_t roomLines = data_ && needLines > data_->lineRoom
                                 ? std::min<size_t>(INT32_MAX, std::max<size_t>(
                                                                   needLines, size_t{data_->lineRoom} * 2))
                                 : std::max<size_t>(needLines, data_ ? data_->lineRoom : 1);
    const size_t roomChars =
        data_ && needChars > data_->charRoom
            ? std::min<size_t>(UINT32_MAX, std::max<size_t>(needChars, size_t{data_->charRoom} * 2))
            : std::max<size_t>(needChars, data_ ? data_->charRoom : 0);
    // A line of this list itself, added again, must not be read from the block that Own lets go.
    if (data_ && !text.empty() && std::less_equal<>()(data_->Chars(), text.data()) &&
        std::less<>()(text.data(), data_->Chars() + data_->charRoom)) {
      own.assign(text);
      text = own;
    }
    Own(true, roomLines, roomChars);
  }
  Data& d = *data_;
  if (!text.empty()) std::memcpy(d.Chars() + d.charCount, text.data(), text.size());
  d.charCount += static_cast<uint32_t>(text.size());
  const uint32_t line = d.count;
  d.Ends()[line] = d.charCount;
  d.Hashes()[line] = hash;
  ++d.count;
  if (!d.indexes) return;
  Indexes& x = *d.indexes;
  if (!x.heads.empty()) {
    if (d.count > x.heads.size()) {
      x.BuildChains(d.Hashes(), d.count);
    } else {
      x.next.push_back(0);
      x.Link(d.Hashes(), line);
    }
  }
  if (x.taken) x.taken->Take(hash);
}

void TStrings::SetHashes(const std::vector<uint32_t>& hashes) {
  if (Empty()) return;
  Data& d = Own(false);
  std::memcpy(d.Hashes(), hashes.data(), d.count * sizeof(uint32_t));
}

void TStrings::SetHash(int i, uint32_t hash) { Own(false).Hashes()[i] = hash; }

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
  Own(true, std::max<size_t>(lines, data_ ? data_->lineRoom : 0),
      std::max<size_t>(textBytes, data_ ? data_->charRoom : 0));
}

bool TStrings::ContainsHash(uint32_t hash) const {
  if (Empty()) return false;
  if (Count() <= kScanned) {
    for (uint32_t i = 0; i < data_->count; ++i)
      if (data_->Hashes()[i] == hash) return true;
    return false;
  }
  const Indexes& x = Built();
  for (uint32_t i = x.heads[x.Bucket(hash)]; i != 0; i = x.next[i - 1])
    if (data_->Hashes()[i - 1] == hash) return true;
  return false;
}

bool TStrings::ContainsLine(uint32_t hash, std::string_view text) const {
  if (Empty()) return false;
  if (Count() <= kScanned) {
    for (uint32_t i = 0; i < data_->count; ++i)
      if (data_->Hashes()[i] == hash && data_->Text(static_cast<int>(i)) == text) return true;
    return false;
  }
  const Indexes& x = Built();
  for (uint32_t i = x.heads[x.Bucket(hash)]; i != 0; i = x.next[i - 1])
    if (data_->Hashes()[i - 1] == hash && data_->Text(static_cast<int>(i - 1)) == text)
      return true;
  return false;
}

TakenHashes& TStrings::Taken() const {
  Indexes& x = Caches();
  if (!x.taken) {
    x.taken = std::make_unique<TakenHashes>();
    x.taken->Reserve(data_->count);
    for (uint32_t i = 0; i < data_->count; ++i) x.taken->Take(data_->Hashes()[i]);
  }
  return *x.taken;
}

std::unordered_map<std::string, int64_t>& TStrings::ProbeMemo() const { return Caches().memo; }

}  // namespace tallix
