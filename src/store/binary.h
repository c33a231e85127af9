#pragma once
// Byte-level pieces of the component stream. Layout of a stream:
//   "TPF0", then one object:
//   [flags byte 0xF?, child position if flag 2]  class name  object name   (short strings)
//   properties: name (short string) + value ... 00
//   children: objects ... 00
// A value starts with a type byte (ValueType); integers are little-endian.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tallix::store {

inline constexpr std::string_view kStreamSignature = "TPF0";
// An object header that begins with a byte whose high four bits are all set begins with
// flags (the low four bits); otherwise that byte is the length of the class name.
inline constexpr uint8_t kFlagsMark = 0xF0;
// Objects and lists deeper than this are refused: the tree has four levels, and a hostile
// stream must not run the readers (or the tree's destructor) out of stack.
inline constexpr int kMaxNesting = 64;

enum class ValueType : uint8_t {
  Null = 0x00,
  List = 0x01,
  Int8 = 0x02,
  Int16 = 0x03,
  Int32 = 0x04,
  Extended = 0x05,
  String = 0x06,
  Ident = 0x07,
  False = 0x08,
  True = 0x09,
  Binary = 0x0A,
  Set = 0x0B,
  LString = 0x0C,
  Nil = 0x0D,
  Collection = 0x0E,
  Single = 0x0F,
  Currency = 0x10,
  Date = 0x11,
  WString = 0x12,
  Int64 = 0x13,
  Utf8String = 0x14,
};

// A stream of known length that is not held whole: its bytes come in pieces from `fill` (which
// writes up to `room` bytes to `dest` and returns how many, fewer only at the end) into a
// buffer that keeps what its readers may still ask for, from the last Release on.
class StreamWindow {
 public:
  using Fill = std::function<size_t(char* dest, size_t room)>;
  // `piece`: the fewest bytes asked of `fill` at a time, when the stream has them.
  StreamWindow(uint64_t size, Fill fill, size_t piece = size_t{1} << 20)
      : size_(size), fill_(std::move(fill)), piece_(piece) {}

  uint64_t Size() const { return size_; }
  // Makes stream bytes [pos, pos + n) present, within Size(); what a reader saw before may
  // move. A stream that ends short of its size raises "Stream read error".
  const char* At(size_t pos, size_t n) {
    if (pos < origin_ || pos + n > origin_ + buffer_.size()) Bring(pos, n);
    return buffer_.data() + (pos - origin_);
  }
  // Bytes before `pos` will not be asked for again.
  void Release(size_t pos) { kept_ = std::max(kept_, pos); }

 private:
  void Bring(size_t pos, size_t n);
  uint64_t size_;
  Fill fill_;
  size_t piece_;
  std::string buffer_;  // stream bytes from origin_ on
  size_t origin_ = 0;
  size_t kept_ = 0;
};

// Reads a byte buffer, or a StreamWindow; running past its end raises EReadError "Stream read
// error". A view it gives stays valid until the next read from the same window (a buffer: for
// the buffer's life).
class ByteReader {
 public:
  explicit ByteReader(std::string_view data) : data_(data), size_(data.size()) {}
  explicit ByteReader(StreamWindow& window)
      : window_(&window), size_(static_cast<size_t>(window.Size())) {}

  size_t Position() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  // A window's bytes before the reader's position are no longer needed.
  void ReleaseBehind() {
    if (window_) window_->Release(pos_);
  }

  uint8_t Peek() const {
    if (pos_ >= size_) ThrowReadError();
    return static_cast<uint8_t>(window_ ? *window_->At(pos_, 1) : data_[pos_]);
  }
  uint8_t U8() { return static_cast<uint8_t>(*Take(1)); }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  int16_t I16() { return static_cast<int16_t>(Le(2)); }
  int32_t I32() { return static_cast<int32_t>(Le(4)); }
  uint32_t U32() { return static_cast<uint32_t>(Le(4)); }
  int64_t I64() { return static_cast<int64_t>(Le(8)); }
  uint64_t U64() { return Le(8); }
  std::string_view Bytes(size_t n) { return {Take(n), n}; }
  // One length byte, then that many bytes.
  std::string_view ShortString() { return Bytes(U8()); }

 private:
  uint64_t Le(int n);
  const char* Take(size_t n) {
    if (n > Remaining()) ThrowReadError();
    const char* p = window_ ? window_->At(pos_, n) : data_.data() + pos_;
    pos_ += n;
    return p;
  }
  [[noreturn]] static void ThrowReadError();
  std::string_view data_;
  StreamWindow* window_ = nullptr;
  size_t size_;
  size_t pos_ = 0;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::string& out) : out_(out) {}

  void U8(uint8_t v) { out_ += static_cast<char>(v); }
  void Type(ValueType t) { U8(static_cast<uint8_t>(t)); }
  void Le(uint64_t v, int n) {
    char bytes[8];
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(v >> (8 * i));
    out_.append(bytes, static_cast<size_t>(n));
  }
  void Bytes(std::string_view b) { out_.append(b); }
  // What has been written so far, for writing in place.
  std::string& Out() { return out_; }
  // Names are at most 255 bytes; longer ones raise EWriteError.
  void ShortString(std::string_view s);

 private:
  std::string& out_;
};

// A class name as the first item of an object header. A name of 240 bytes or more would have
// its length taken for a flags byte, so an empty flags byte goes before it.
void WriteClassName(ByteWriter& w, std::string_view name);
// Skips the flags of an object header, if any (and the child position they may announce).
void SkipObjectFlags(ByteReader& r);

[[noreturn]] void ThrowReadError();             // "Stream read error"
[[noreturn]] void ThrowInvalidPropertyValue();  // "Invalid property value"

// The smallest of the types 02, 03, 04 (13 beyond 32 bits) that holds v.
void WriteInteger(ByteWriter& w, int64_t v);
// An integer of type 02, 03, 04 or 13 whose type byte has been read.
bool ReadIntegerPayload(ByteReader& r, ValueType t, int64_t& v);

// Strings: property strings choose 06/0C, 14 or 12 by their UTF-8 and UTF-16 lengths; list
// lines never use 12. `utf8` is the program's text.
void WritePropertyString(ByteWriter& w, std::string_view utf8);
// WritePropertyString(w, Utf16ToUtf8(units)), the same bytes, without the round trip.
void WritePropertyUnits(ByteWriter& w, std::u16string_view units);
void WriteLineString(ByteWriter& w, std::string_view utf8);
bool IsStringType(ValueType t);
// The payload of a string whose type byte has been read, as UTF-8 (types 06/0C are code
// page 1251 bytes).
std::string ReadStringPayload(ByteReader& r, ValueType t);
// What ReadStringPayload gives, as a view into the stream where the bytes need no conversion
// (ASCII, well-formed UTF-8: each checked once); otherwise converted into `scratch`.
std::string_view StringPayloadView(ByteReader& r, ValueType t, std::string& scratch);
// Skips the payload of a string whose type byte has been read, adding its length in bytes to
// `bytes`; false (and nothing read) when the payload runs past the end.
bool SkipStringPayload(ByteReader& r, ValueType t, size_t& bytes);
// The same as characters: the bytes of 06/0C, the UTF-16 code units of 12/14.
std::u16string ReadStringUnits(ByteReader& r, ValueType t);
// The same into `units`, whose room is kept from string to string.
void ReadStringUnits(ByteReader& r, ValueType t, std::u16string& units);

// x87 80-bit extended precision: 64-bit significand with explicit integer bit, then 15-bit
// biased exponent and the sign bit, little-endian.
std::array<uint8_t, 10> DoubleToExtended(double v);
double ExtendedToDouble(const uint8_t* bytes);

}  // namespace tallix::store
