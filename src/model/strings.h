#pragma once
// A list of text lines, each carrying a 32-bit object: the line's change hash.
//
// Memory matters here: a tree has two lists per container, most of them empty, and a value's
// lines before the survey are usually the same as its lines now. So a list is one pointer
// (none while empty), and Assign shares the other list's lines until either is changed. The
// texts of a list follow one another in one buffer, so a line costs its text and 8 bytes (a
// value of a million empty lines is a 2 MB file).
// Lookups by hash go through indexes that are built on first use and kept up to date by Add,
// so that making every hash of a long list unique stays linear in the number of lines.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallix {

class TakenHashes;

class TStrings {
 public:
  struct Line {
    std::string_view text;  // valid until the list is changed
    uint32_t hash = 0;
  };

  TStrings() = default;
  ~TStrings() { Release(); }
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const { return data_ ? static_cast<int>(data_->hashes.size()) : 0; }
  bool Empty() const { return Count() == 0; }
  // Valid until the list is changed.
  std::string_view operator[](int i) const { return data_->Text(i); }
  Line At(int i) const { return {data_->Text(i), data_->hashes[i]}; }
  uint32_t Hash(int i) const { return data_->hashes[i]; }

  // Texts of all lines together are limited to 4 GiB (more throws Exception).
  void Add(std::string_view text, uint32_t hash = 0);
  // Sets every line's hash at once (hashes.size() == Count()).
  void SetHashes(const std::vector<uint32_t>& hashes);
  void SetHash(int i, uint32_t hash);
  void Clear() { Release(); }
  // The same lines and hashes as `other`.
  void Assign(const TStrings& other);
  // Replaces the content by these texts, every hash 0.
  void SetTexts(std::vector<std::string> texts);
  // Room for this many lines and text bytes in all.
  void Reserve(size_t lines, size_t textBytes = 0);

  bool ContainsHash(uint32_t hash) const;
  // Whether some line has this hash and exactly this text.
  bool ContainsLine(uint32_t hash, std::string_view text) const;

  // For UniqueStrHash: the hashes of the list as a TakenHashes set.
  TakenHashes& Taken() const;
  // For UniqueStrHash: per text, how many of its suffixed candidates are known to be taken.
  // Hashes are only ever added between resets, so a candidate once taken stays taken and the
  // search can resume there instead of starting over each time.
  std::unordered_map<std::string, int64_t>& ProbeMemo() const;

 private:
  struct Indexes;
  // The lines, shared by the lists that Assign made equal; the indexes depend on the lines
  // alone, so they are shared with them.
  struct Data {
    std::atomic<int> refs{1};
    std::string chars;           // the texts, one after another
    std::vector<uint32_t> ends;  // line i is chars[ends[i - 1], ends[i]), ends[-1] being 0
    std::vector<uint32_t> hashes;
    Indexes* indexes = nullptr;

    std::string_view Text(int i) const {
      const uint32_t from = i == 0 ? 0 : ends[i - 1];
      return std::string_view(chars).substr(from, ends[i] - from);
    }
  };

  void Release();
  // The lines of this list alone, made when missing, copied when shared; indexes dropped
  // unless `keepIndexes` (Add keeps them up to date itself).
  Data& Own(bool keepIndexes);
  Indexes& Built() const;
  Indexes& Caches() const;

  Data* data_ = nullptr;
};

}  // namespace tallix
