// The store file's scrambling: a 40-byte header, then the stream cut into blocks of B
// bytes, byte i of every block XORed with i. The last block is written whole from a
// buffer that is reused between blocks, so its tail repeats the block before (or holds
// 0 ^ i when the whole input fits in one block); readers stop at the end of the root
// object and never look at it.
#include "store/codec.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "base/error.h"
#include "store/store_header.h"
#include "text/cp1251.h"
#include "text/datetime.h"

namespace tallix {

namespace {

constexpr int32_t kFallbackBlockSize = 15;

int32_t DrawDefaultBlockSize() {
  std::mt19937 gen(
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                            std::chrono::system_clock::now().time_since_epoch().count()));
  const int r1 = std::uniform_int_distribution<int>(0, 127)(gen);
  const int r2 = std::uniform_int_distribution<int>(0, 49)(gen);
  const int b = r1 - r2;
  return b < 3 || b > 128 ? kFallbackBlockSize : b;
}

std::string UpToNul(const char* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != '\0') ++len;
  return std::string(p, len);
}

void Scramble(const std::string& source, size_t from, int32_t blockSize, std::string& dest) {
  const size_t b = static_cast<size_t>(blockSize);
  std::string buffer(b, '\0');
  const size_t body = source.size() - from;
  dest.reserve(dest.size() + (body + b - 1) / b * b);
  for (size_t pos = from; pos < source.size(); pos += b) {
    const size_t n = std::min(b, source.size() - pos);
    source.copy(buffer.data(), n, pos);
    for (size_t i = 0; i < b; ++i) buffer[i] = static_cast<char>(buffer[i] ^ static_cast<char>(i));
    dest += buffer;
  }
}

// Byte j of a run that begins at a block's start XORed with j mod the block length, eight bytes
// at a time for any length: the pattern 0, 1, ... b - 1 is repeated to a multiple of b of at
// least 4 KiB, so that a word never straddles two repetitions but at the pattern's own end.
class BlockPattern {
 public:
  explicit BlockPattern(size_t b) {
    const size_t length = (4096 + b - 1) / b * b;
    pattern_.resize(length);
    for (size_t i = 0; i < length; ++i) pattern_[i] = static_cast<char>(i % b);
  }

  void Apply(char* p, size_t n) const {
    const char* pattern = pattern_.data();
    const size_t length = pattern_.size();
    for (size_t at = 0; at < n; at += length) {
      const size_t run = std::min(length, n - at);
      char* q = p + at;
      size_t i = 0;
      for (; i + 8 <= run; i += 8) {
        uint64_t x, m;
        std::memcpy(&x, q + i, 8);
        std::memcpy(&m, pattern + i, 8);
        x ^= m;
        std::memcpy(q + i, &x, 8);
      }
      for (; i < run; ++i) q[i] = static_cast<char>(q[i] ^ pattern[i]);
    }
  }

 private:
  std::string pattern_;
};

// Scramble's bytes as the plain bytes come: whole blocks as soon as they are there, the last one
// at End(), written whole from the same reused buffer, so the same last block.
class ScramblingSink final : public ByteSink {
 public:
  ScramblingSink(int32_t blockSize, ByteSink& dest)
      : ByteSink(kStreamChunk),
        b_(static_cast<size_t>(blockSize)),
        block_(b_, '\0'),
        pattern_(b_),
        dest_(dest) {}

  void End() {
    Drain();
    if (!buffer_.empty()) Block(buffer_.data(), buffer_.size());
    buffer_.clear();
    dest_.Finish();
  }

 private:
  // Whole blocks only; the rest waits for more. They are XORed in the destination itself, and
  // the last of them is kept in block_, where a last block cut short takes its tail from.
  void Drain() override {
    const size_t whole = buffer_.size() / b_ * b_;
    if (whole == 0) return;
    std::string& out = dest_.Buffer();
    const size_t at = out.size();
    out.append(buffer_.data(), whole);
    char* p = out.data() + at;
    pattern_.Apply(p, whole);
    std::memcpy(block_.data(), p + whole - b_, b_);
    buffer_.erase(0, whole);
    dest_.Written();
  }
  // The last block: its n bytes over the block before as it went out, XORed whole.
  void Block(const char* p, size_t n) {
    std::memcpy(block_.data(), p, n);
    pattern_.Apply(block_.data(), b_);
    dest_.Buffer() += block_;
    dest_.Written();
  }
  size_t b_;
  std::string block_;
  BlockPattern pattern_;
  ByteSink& dest_;
};

// Scramble(data, kStoreHeaderSize, blockSize, ...) into `data` itself: each block lands
// kStoreHeaderSize bytes before where it was read, so it is read before it is overwritten.
void UnscrambleInPlace(std::string& data, int32_t blockSize) {
  const size_t b = static_cast<size_t>(blockSize);
  const size_t body = data.size() - kStoreHeaderSize;
  const size_t full = body / b;
  char* p = data.data();
  // Eight bytes at a time against the block's pattern 0, 1, 2 ...; reads stay ahead of writes.
  // (A file may carry any block length up to its own size.)
  std::string patternBytes(b, '\0');
  for (size_t i = 0; i < b; ++i) patternBytes[i] = static_cast<char>(i);
  const char* pattern = patternBytes.data();
  for (size_t k = 0; k < full; ++k) {
    const char* from = p + kStoreHeaderSize + k * b;
    char* to = p + k * b;
    size_t i = 0;
    for (; i + 8 <= b; i += 8) {
      uint64_t x, m;
      std::memcpy(&x, from + i, 8);
      std::memcpy(&m, pattern + i, 8);
      x ^= m;
      std::memcpy(to + i, &x, 8);
    }
    for (; i < b; ++i) to[i] = static_cast<char>(from[i] ^ pattern[i]);
  }
  const size_t n = body - full * b;
  if (n == 0) {
    data.resize(full * b);
    return;
  }
  // The last block as Scramble makes it: its bytes past the end are those its reused buffer
  // still holds, the block before as it came out, or 0 when there is none.
  std::string last(b, '\0');
  if (full > 0) last.assign(p + (full - 1) * b, b);
  data.copy(last.data(), n, kStoreHeaderSize + full * b);
  for (size_t i = 0; i < b; ++i) last[i] = static_cast<char>(last[i] ^ static_cast<char>(i));
  data.resize(full * b);
  data += last;
}

// UnscrambleInPlace piece by piece: the body's bytes come in pieces of whole blocks (the last
// one may end in a block cut short), and End() completes that block as UnscrambleInPlace does,
// from the last whole block, kept from the piece it came in.
class StoreBodyDecoder final : public TCodeProc::PieceDecoder {
 public:
  StoreBodyDecoder(int32_t blockSize, uint64_t fileSize)
      : b_(static_cast<size_t>(blockSize)), body_(fileSize - kStoreHeaderSize), pattern_(b_) {}

  size_t Unit() const override { return b_; }
  uint64_t StreamSize() const override { return (body_ + b_ - 1) / b_ * b_; }

  void Decode(char* p, size_t n) override {
    pattern_.Apply(p, n);
    const size_t whole = n / b_ * b_;
    if (whole > 0) lastWhole_.assign(p + whole - b_, b_);
    cut_ = n - whole;
  }

  std::string End() override {
    if (cut_ == 0) return {};
    // Past its end, a block cut short holds the block before as it came out, or 0, ^ i.
    std::string rest(b_ - cut_, '\0');
    for (size_t i = cut_; i < b_; ++i)
      rest[i - cut_] = static_cast<char>((lastWhole_.empty() ? 0 : lastWhole_[i]) ^ static_cast<char>(i));
    return rest;
  }

 private:
  size_t b_;
  uint64_t body_;
  BlockPattern pattern_;
  std::string lastWhole_;
  size_t cut_ = 0;
};

}  // namespace

void CheckStoreFileStart(std::string_view start, uint64_t fileSize) {
  if (start.size() < kStoreHeaderSize || fileSize < kStoreHeaderSize)
    throw Exception("Файл базы поврежден: заголовок короче " + std::to_string(kStoreHeaderSize) +
                    " байт");
  const TStoreHeader h = ReadStoreHeader(reinterpret_cast<const unsigned char*>(start.data()));
  if (h.Version != 1) {
    // Version 2 has no block length of its own; it is refused like any other version.
    throw Exception(
        "Error: Not support\n\rSignature: " + Cp1251ToUtf8(UpToNul(h.Signature.data(), 4)) +
        "\n\rVersion: " + std::to_string(h.Version) +
        "\n\rComment: " + Cp1251ToUtf8(UpToNul(h.Comment.data(), 16)) +
        "\n\rDate: " + DateTimeToStr(h.Date) + "\n\r");
  }
  // A block longer than the whole file cannot come from this codec, and would make the
  // decoder allocate more than the file holds.
  if (h.BlockSize <= 0 || static_cast<uint64_t>(h.BlockSize) > fileSize)
    throw Exception("Файл базы поврежден: недопустимый размер блока " +
                    std::to_string(h.BlockSize));
}

void CodeStream(TTallix& root, const std::string& source, std::string& dest, uint8_t mode,
                const BlockSizeSource& drawBlockSize) {
  TStoreHeader& header = root.Header;
  dest.clear();
  if (mode == 0) {
    header.Date = NowDateTime();
    header.BlockSize = drawBlockSize ? drawBlockSize() : DrawDefaultBlockSize();
    const auto bytes = StoreHeaderBytes(header);
    dest.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Scramble(source, 0, header.BlockSize, dest);
    return;
  }
  CheckStoreFileStart(source, source.size());
  const TStoreHeader h = ReadStoreHeader(reinterpret_cast<const unsigned char*>(source.data()));
  Scramble(source, kStoreHeaderSize, h.BlockSize, dest);
}

void UseStoreCodec(TTallix& root, BlockSizeSource drawBlockSize) {
  BlockSizeSource drawCopy = drawBlockSize;
  TCodeProc code = [&root, draw = std::move(drawBlockSize)](const std::string& source,
                                                            std::string& dest, uint8_t mode) {
    CodeStream(root, source, dest, mode, draw);
  };
  code.SetStartCheck(kStoreHeaderSize, CheckStoreFileStart);
  code.SetStreamingForms(
      [&root, draw = std::move(drawCopy)](const TCodeProc::PlainWriter& writePlain,
                                          ByteSink& dest) {
        TStoreHeader& header = root.Header;
        header.Date = NowDateTime();
        header.BlockSize = draw ? draw() : DrawDefaultBlockSize();
        const auto bytes = StoreHeaderBytes(header);
        dest.Buffer().append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ScramblingSink plain(header.BlockSize, dest);
        writePlain(plain);
        plain.End();
      },
      [](std::string& data) {
        CheckStoreFileStart(data, data.size());
        const TStoreHeader h = ReadStoreHeader(reinterpret_cast<const unsigned char*>(data.data()));
        UnscrambleInPlace(data, h.BlockSize);
      });
  code.SetPieceDecoder([](std::string_view start, uint64_t fileSize) {
    CheckStoreFileStart(start, fileSize);
    const TStoreHeader h = ReadStoreHeader(reinterpret_cast<const unsigned char*>(start.data()));
    return std::make_unique<StoreBodyDecoder>(h.BlockSize, fileSize);
  });
  root.SetOnCode(std::move(code));
}

}  // namespace tallix
