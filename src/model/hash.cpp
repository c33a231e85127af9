#include "model/hash.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "model/container.h"
#include "model/taken_hashes.h"
#include "text/cp1251.h"
#include "text/utf.h"

namespace tallix {

namespace {

uint32_t HashBytes(std::string_view bytes, uint32_t h) {
  for (unsigned char b : bytes) h = h * 4 + b;
  return h;
}

uint32_t Pow4(uint32_t e) { return e >= 16 ? 0 : 1u << (2 * e); }

// Hash1251(Utf8ToCp1251(text)) in one pass and without the string: started from the length
// L, L steps of h * 4 + b give L * 4^L plus the hash of the bytes started from 0.
uint32_t HashUtf8As1251(std::string_view text) {
  uint32_t h = 0, length = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // Four plain bytes in one step: h * 4^4 + their own hash.
    if (text.size() - pos >= 4) {
      uint32_t word;
      std::memcpy(&word, text.data() + pos, 4);
      if ((word & 0x80808080u) == 0) {
        const auto* b = reinterpret_cast<const unsigned char*>(text.data() + pos);
        h = h * 256 + (uint32_t{b[0]} << 6) + (uint32_t{b[1]} << 4) + (uint32_t{b[2]} << 2) + b[3];
        pos += 4;
        length += 4;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      h = h * 4 + c;
      ++pos;
    } else {
      const int b = Cp1251Byte(NextCodePoint(text, pos));
      h = h * 4 + static_cast<unsigned char>(b < 0 ? '?' : b);
    }
    ++length;
  }
  return length * Pow4(length) + h;
}

// StrHash of the text followed by the decimal digits of n, without building the string:
// with T the total length and P the hash of the text's bytes alone (started from 0),
// StrHash = T * 4^T + P * 4^k + digits, k being the number of digits.
class Candidates {
 public:
  explicit Candidates(const std::string& bytes)
      : length_(static_cast<uint32_t>(bytes.size())), prefix_(HashBytes(bytes, 0)) {}

  uint32_t operator()(int64_t n) const {
    uint32_t digits = 0, scale = 1, k = 0;
    do {
      digits += static_cast<uint32_t>('0' + n % 10) * scale;
      scale *= 4;
      n /= 10;
      ++k;
    } while (n > 0);
    const uint32_t total = length_ + k;
    return total * Pow4(total) + prefix_ * scale + digits;
  }

 private:
  uint32_t length_;
  uint32_t prefix_;
};

// The literal rule tries the suffixes 0, 1, 2 ... for as long as it takes, and with many equal
// lines that grows far beyond linear: suffixed candidates of equal length often share a hash
// (the digits overlap at base 4), so the millionth copy needs suffixes in the billions. The
// rule is kept for the first kSuffixedCandidates suffixes, which covers every example and any
// ordinary number of equal values; past them the search goes on upwards, value by value, from
// the next suffixed candidate, which TakenHashes answers in near-constant time.
constexpr int64_t kSuffixedCandidates = 100;

template <class IsTaken, class FirstFree>
uint32_t Unique(std::string_view text, IsTaken&& taken, FirstFree&& firstFree,
                std::unordered_map<std::string, int64_t>& memo) {
  uint32_t h = HashUtf8As1251(text);
  if (!taken(h)) return h;
  // Only a line whose hash is taken needs its bytes, for the suffixed candidates.
  std::string bytes = IsAscii(text) ? std::string(text) : Utf8ToCp1251(text);
  auto [it, fresh] = memo.try_emplace(std::move(bytes), 0);
  const Candidates candidate(it->first);
  for (int64_t& n = it->second; n < kSuffixedCandidates; ++n) {
    h = candidate(n);
    if (!taken(h)) return h;  // counted as taken only once the caller really uses it
  }
  return firstFree(candidate(kSuffixedCandidates));
}

}  // namespace

uint32_t StrHash(std::string_view text) { return HashUtf8As1251(text); }

uint32_t UniqueStrHash(std::string_view text, const TStrings& list) {
  // 0 counts as taken, as it always is while loading (the line itself still carries it):
  // otherwise an empty line would hash differently after every start and show as changed.
  return Unique(
      text, [&](uint32_t h) { return h == 0 || list.ContainsHash(h); },
      [&](uint32_t from) { return list.Taken().FirstFreeFrom(from); }, list.ProbeMemo());
}

void RecomputeHashes(TStrings& list) {
  const int n = list.Count();
  TakenHashes done;
  done.Reserve(n);
  std::unordered_map<std::string, int64_t> memo;
  for (int i = 0; i < n; ++i) {
    // Line i and every line after it still carry 0 at this moment.
    const uint32_t h = Unique(
        list[i], [&](uint32_t h) { return done.Contains(h); },
        [&](uint32_t from) { return done.FirstFreeFrom(from); }, memo);
    done.Take(h);
    list.SetHash(i, h);
  }
}

int LineMark(int index, const TValue& value) {
  // As after loading: nothing changed, and the texts need not be compared.
  if (value.LastValues.SharesLinesWith(value.Values)) return kUnchanged;
  const auto& line = value.Values.At(index);
  if (value.LastValues.ContainsLine(line.hash, line.text)) return kUnchanged;
  if (value.LastValues.Count() > index) return kChanged;
  return kAdded;
}

}  // namespace tallix
