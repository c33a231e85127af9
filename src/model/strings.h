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

  int Count() const { return data_ ? static_cast<int>(data_->count) : 0; }
  bool Empty() const { return Count() == 0; }
  // Valid until the list is changed.
  std::string_view operator[](int i) const { return data_->Text(i); }
  Line At(int i) const { return {data_->Text(i), data_->Hashes()[i]}; }
  uint32_t Hash(int i) const { return data_->Hashes()[i]; }

  // Texts of all lines together are limited to 4 GiB (more throws Exception).
  void Add(std::string_view text, uint32_t hash = 0);
  // Sets every line's hash at once (hashes.size() == Count()).
  void SetHashes(const std::vector<uint32_t>& hashes);
  void SetHash(int i, uint32_t hash);
  void Clear() { Release(); }
  // The same lines and hashes as `other`.
  void Assign(const TStrings& other);
  // Whether the two lists hold the very same lines, as Assign leaves them (not merely equal
  // ones): every line of either is then a line of the other with its hash.
  bool SharesLinesWith(const TStrings& other) const { return data_ && data_ == other.data_; }
  // Asks the processor to fetch the start of the lines' block (a few short lines: all of it)
  // for a read soon after; changes nothing.
  void Prefetch() const {
    if (!data_) return;
    const char* block = reinterpret_cast<const char*>(data_);
    for (int line = 0; line < 4; ++line) __builtin_prefetch(block + 64 * line);
  }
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
  // alone, so they are shared with them. One allocation holds it all: this header, then the
  // ends and the hashes (room for `lineRoom` each), then the texts one after another (room for
  // `charRoom` bytes). A list of a few short lines, the usual value, is one small block.
  struct Data {
    std::atomic<int> refs{1};
    uint32_t count = 0;
    uint32_t lineRoom = 0;
    uint32_t charRoom = 0;
    uint32_t charCount = 0;
    Indexes* indexes = nullptr;

    // Line i is chars[ends[i - 1], ends[i]), ends[-1] being 0.
    uint32_t* Ends() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* Ends() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    uint32_t* Hashes() { return Ends() + lineRoom; }
    const uint32_t* Hashes() const { return Ends() + lineRoom; }
    char* Chars() { return reinterpret_cast<char*>(Hashes() + lineRoom); }
    const char* Chars() const { return reinterpret_cast<const char*>(Hashes() + lineRoom); }

    std::string_view Text(int i) const {
      const uint32_t from = i == 0 ? 0 : Ends()[i - 1];
      return {Chars() + from, Ends()[i] - from};
    }
    // A block with room for this many lines and text bytes, its lines copied from `from`.
    static Data* Make(size_t lines, size_t chars, const Data* from = nullptr);
    static void Free(Data* d);
  };

  void Release();
  // The lines of this list alone, made when missing, copied when shared, with room for at
  // least `lines` lines and `chars` text bytes; indexes dropped unless `keepIndexes` (Add
  // keeps them up to date itself).
  Data& Own(bool keepIndexes, size_t lines = 0, size_t chars = 0);
  Indexes& Built() const;
  Indexes& Caches() const;

  Data* data_ = nullptr;
};

}  // namespace tallix
