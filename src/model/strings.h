#pragma once
// A list of text lines, each carrying a 32-bit object: the line's change hash. Lookups by
// hash go through indexes that are built on first use and kept up to date by Add, so that
// making every hash of a long list unique stays linear in the number of lines, while a list
// that is only read and written (most of them, most of the time) costs no more than its lines.
#include <cstdint>
#include <memory>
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

  TStrings();
  ~TStrings();
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](int i) const { return lines_[i].text; }
  const Line& At(int i) const { return lines_[i]; }
  uint32_t Hash(int i) const { return lines_[i].hash; }
  const std::vector<Line>& Lines() const { return lines_; }

  void Add(std::string text, uint32_t hash = 0);
  // Sets every line's hash at once (hashes.size() == Count()).
  void SetHashes(const std::vector<uint32_t>& hashes);
  void Clear();
  void Assign(const TStrings& other);
  // Replaces the content by these texts, every hash 0.
  void SetTexts(std::vector<std::string> texts);
  void Reserve(size_t lines) { lines_.reserve(lines); }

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
  void DropIndexes();
  Indexes& Built() const;

  std::vector<Line> lines_;
  mutable std::unique_ptr<Indexes> indexes_;
};

}  // namespace tallix
