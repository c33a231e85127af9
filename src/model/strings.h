#pragma once
// A list of text lines, each carrying a 32-bit object: the line's change hash.
//
// Memory matters here: a tree has two lists per container, most of them empty, and a value's
// lines before the survey are usually the same as its lines now. So a list is one pointer
// (none while empty), and Assign shares the other list's lines until either is changed.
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
    std::string text;
    uint32_t hash = 0;
  };

  TStrings() = default;
  ~TStrings() { Release(); }
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const { return data_ ? static_cast<int>(data_->lines.size()) : 0; }
  bool Empty() const { return Count() == 0; }
  const std::string& operator[](int i) const { return data_->lines[i].text; }
  const Line& At(int i) const { return data_->lines[i]; }
  uint32_t Hash(int i) const { return data_->lines[i].hash; }
  const std::vector<Line>& Lines() const;

  void Add(std::string text, uint32_t hash = 0);
  // Sets every line's hash at once (hashes.size() == Count()).
  void SetHashes(const std::vector<uint32_t>& hashes);
  void Clear() { Release(); }
  // The same lines and hashes as `other`.
  void Assign(const TStrings& other);
  // Replaces the content by these texts, every hash 0.
  void SetTexts(std::vector<std::string> texts);
  void Reserve(size_t lines);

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
    std::vector<Line> lines;
    Indexes* indexes = nullptr;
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
