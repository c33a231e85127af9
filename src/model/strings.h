#pragma once
// A list of text lines, each carrying a 32-bit object: the line's change hash. An index of
// the hashes in use keeps lookups by hash constant-time, so that making every hash of a
// long list unique stays linear in the number of lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallix {

class TStrings {
 public:
  struct Line {
    std::string text;
    uint32_t hash = 0;
  };

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](int i) const { return lines_[i].text; }
  const Line& At(int i) const { return lines_[i]; }
  uint32_t Hash(int i) const { return lines_[i].hash; }
  const std::vector<Line>& Lines() const { return lines_; }

  void Add(std::string text, uint32_t hash = 0);
  // Sets every line's hash at once (hashes.size() == Count()) and rebuilds the index.
  void SetHashes(const std::vector<uint32_t>& hashes);
  void Clear();
  void Assign(const TStrings& other);
  // Replaces the content by these texts, every hash 0.
  void SetTexts(std::vector<std::string> texts);

  bool ContainsHash(uint32_t hash) const { return index_.count(hash) != 0; }
  // Whether some line has this hash and exactly this text.
  bool ContainsLine(uint32_t hash, std::string_view text) const;

  // For UniqueStrHash: per text (code page 1251 bytes), how many of its suffixed candidates
  // are known to be taken. Hashes are only ever added between resets, so a candidate once
  // taken stays taken and the search can resume there instead of starting over each time.
  std::unordered_map<std::string, int64_t>& ProbeMemo() const { return probe_; }

 private:
  std::vector<Line> lines_;
  std::unordered_multimap<uint32_t, int> index_;  // hash -> line number
  mutable std::unordered_map<std::string, int64_t> probe_;
};

}  // namespace tallix
