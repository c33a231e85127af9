// Converts the text notation back into a component stream. The tokens are identifiers,
// numbers, strings (quoted runs and #codes written next to each other) and single-character
// symbols; errors carry the line of the token ("%s on line %d").
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "base/byte_sink.h"
#include "base/error.h"
#include "files/file_errors.h"
#include "files/file_reader.h"
#include "store/binary.h"
#include "store/names.h"
#include "store/store.h"
#include "text/cp1251.h"
#include "text/utf.h"

namespace tallix {

using store::ByteWriter;
using store::ValueType;

namespace {

enum class Tok { Eof, Ident, Integer, Float, String, Symbol };

struct Token {
  Tok kind = Tok::Eof;
  int line = 1;
  std::string_view text;  // identifier, number without its suffix, symbol
  char floatSuffix = 0;   // 's', 'c', 'd' or 0
};

constexpr bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What may follow the first letter of an identifier, by byte.
struct IdentTable {
  bool part[256] = {};
  constexpr IdentTable() {
    for (int c = 0; c < 256; ++c)
      part[c] = IsLetter(static_cast<char>(c)) || IsDigit(static_cast<char>(c));
  }
};
constexpr IdentTable kIdent;
bool IsIdentPart(char c) { return kIdent.part[static_cast<unsigned char>(c)]; }

// The text's UTF-8 in pieces: appends the next piece to `buffer`, false at the end.
using TextFill = std::function<bool(std::string& buffer)>;

class Tokenizer {
 public:
  // `text` is UTF-8.
  explicit Tokenizer(std::string_view text) : s_(text) {}
  // The text comes from `fill`, and only what the token being read needs is held.
  explicit Tokenizer(TextFill fill) : fill_(std::move(fill)) {}

  [[noreturn]] void Error(std::string_view reason, int line) const {
    throw EParserError(Format("%s on line %s", {reason, std::to_string(line)}));
  }

  // The value of the last string token: valid until the next one, which fills it again.
  std::u16string& Str() { return str_; }

  // The token's text is valid until the next call.
  Token Next() {
    Drop();
    SkipBlanks();
    Token t;
    t.line = line_;
    if (!Has(p_)) return t;
    const char c = s_[p_];
    const size_t start = p_;
    if (IsLetter(c)) {
      ++p_;
      while (Has(p_) && IsIdentPart(s_[p_])) ++p_;
      t.kind = Tok::Ident;
      t.text = s_.substr(start, p_ - start);
    } else if (IsDigit(c) || (c == '-' && Has(p_ + 1) && IsDigit(s_[p_ + 1]))) {
      Number(t);
    } else if (c == '\'' || c == '#') {
      String(t);
    } else {
      ++p_;
      t.kind = Tok::Symbol;
      t.text = s_.substr(start, 1);
    }
    return t;
  }

 private:
  // Whether s_[i] is there, bringing the next piece when the buffer ends before it.
  bool Has(size_t i) {
    if (i < s_.size()) [[likely]]
      return true;
    return Fill(i);
  }
  [[gnu::noinline]] bool Fill(size_t i) {
    while (i >= s_.size()) {
      if (!fill_ || !fill_(buffer_)) return false;
      s_ = buffer_;
    }
    return true;
  }
  // What lies before the token about to be read is needed no more.
  void Drop() {
    if (!fill_ || p_ < kDropAfter) return;
    buffer_.erase(0, p_);
    s_ = buffer_;
    p_ = 0;
  }
  static constexpr size_t kDropAfter = size_t{1} << 20;

  void SkipBlanks() {
    while (Has(p_)) {
      const char c = s_[p_];
      if (c == ' ') {  // the indentation: most blanks
        ++p_;
        continue;
      }
      if (c == '\n') {
        ++line_;
      } else if (c == '\r') {
        if (!Has(p_ + 1) || s_[p_ + 1] != '\n') ++line_;
      } else if (c != '\t' && c != '\f' && c != '\v' && c != '\0') {
        break;
      }
      ++p_;
    }
  }

  void Digits() {
    while (Has(p_) && IsDigit(s_[p_])) ++p_;
  }

  // -?digits[.digits][(e|E)[+|-]digits][s|c|d]
  void Number(Token& t) {
    const size_t start = p_;
    t.kind = Tok::Integer;
    if (s_[p_] == '-') ++p_;
    Digits();
    if (Has(p_) && s_[p_] == '.') {
      t.kind = Tok::Float;
      ++p_;
      Digits();
    }
    if (Has(p_) && (s_[p_] == 'e' || s_[p_] == 'E')) {
      size_t q = p_ + 1;
      if (Has(q) && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (Has(q) && IsDigit(s_[q])) {
        t.kind = Tok::Float;
        p_ = q;
        Digits();
      }
    }
    if (Has(p_)) {
      const char c = static_cast<char>(s_[p_] | 0x20);
      if ((c == 's' || c == 'c' || c == 'd') && (!Has(p_ + 1) || !IsIdentPart(s_[p_ + 1]))) {
        t.text = s_.substr(start, p_ - start);
        t.kind = Tok::Float;
        t.floatSuffix = c;
        ++p_;
        return;
      }
    }
    t.text = s_.substr(start, p_ - start);
  }

  void String(Token& t) {
    t.kind = Tok::String;
    str_.clear();
    for (;;) {
      if (Has(p_) && s_[p_] == '\'') {
        ++p_;
        for (;;) {
          if (!Has(p_) || s_[p_] == '\r' || s_[p_] == '\n') Error("Invalid string constant", line_);
          if (s_[p_] == '\'') {
            if (Has(p_ + 1) && s_[p_ + 1] == '\'') {
              str_ += u'\'';
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          const auto b = static_cast<unsigned char>(s_[p_]);
          if (b < 0x80) {
            // A run of plain characters at once: most strings are one.
            size_t end = p_ + 1;
            while (Has(end) && static_cast<unsigned char>(s_[end]) < 0x80 && s_[end] != '\'' &&
                   s_[end] != '\r' && s_[end] != '\n')
              ++end;
            const size_t from = str_.size();
            str_.resize(from + (end - p_));
            for (size_t i = p_; i < end; ++i) str_[from + (i - p_)] = static_cast<char16_t>(s_[i]);
            p_ = end;
          } else {
            Has(p_ + 3);  // a character's bytes may straddle two pieces
            const char32_t cp = NextCodePoint(s_, p_);
            if (cp > 0xFFFF) {
              str_ += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
              str_ += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
              str_ += static_cast<char16_t>(cp);
            }
          }
        }
      } else if (Has(p_) && s_[p_] == '#') {
        ++p_;
        const size_t start = p_;
        unsigned code = 0;
        while (Has(p_) && IsDigit(s_[p_]) && code <= 0xFFFF) code = code * 10 + (s_[p_++] - '0');
        if (p_ == start || code > 0xFFFF) Error("Invalid string constant", line_);
        str_ += static_cast<char16_t>(code);
      } else {
        return;
      }
    }
  }

  std::string_view s_;
  TextFill fill_;
  std::string buffer_;  // the pieces held, when they come from fill_
  std::u16string str_;
  size_t p_ = 0;
  int line_ = 1;
};

class TextParser {
 public:
  explicit TextParser(std::string_view text) : lex_(text), w_(out_) {}
  explicit TextParser(TextFill fill) : lex_(std::move(fill)), w_(out_) {}
  // The stream goes to `sink` object by object instead of being held whole.
  TextParser(TextFill fill, ByteSink& sink)
      : lex_(std::move(fill)), w_(sink.Buffer()), sink_(&sink) {}

  std::string Convert(TextAfterEnd after) {
    w_.Bytes(store::kStreamSignature);
    Advance();
    ConvertObject(1);
    if (after == TextAfterEnd::Refuse) {
      // A second tree or stray text after the root would otherwise be dropped without a word.
      Advance();
      if (tok_.kind != Tok::Eof)
        throw EParserError(
            Format("Лишний текст после последнего end в строке %s", {std::to_string(tok_.line)}));
    }
    if (sink_) sink_->Finish();
    return std::move(out_);
  }

 private:
  void Advance() { tok_ = lex_.Next(); }
  [[noreturn]] void Error(std::string_view reason) const { lex_.Error(reason, tok_.line); }

  bool IsKeyword(std::string_view word) const {
    return tok_.kind == Tok::Ident && store::SameText(tok_.text, word);
  }
  bool IsSymbol(char c) const { return tok_.kind == Tok::Symbol && tok_.text[0] == c; }

  // Its own copy: the token's text goes with the next token.
  struct Ident {
    std::string text;
    int line;
  };

  Ident TakeIdent() {
    if (tok_.kind != Tok::Ident) Error("Identifier expected");
    Ident id{std::string(tok_.text), tok_.line};
    Advance();
    return id;
  }

  // `line` is where the name began: the parser has moved on by the time it writes it.
  void ShortString(std::string_view s, int line) {
    if (s.size() > 255) lex_.Error("Identifier too long", line);
    w_.ShortString(s);
  }

  // The root's "end" is the last token read here (Convert decides about what follows it).
  void ConvertObject(int depth) {
    if (depth > store::kMaxNesting) Error("Objects nested too deeply");
    if (!IsKeyword("object")) Error("'object' expected");
    Advance();
    Ident objectName{{}, tok_.line};
    Ident className = TakeIdent();
    if (IsSymbol(':')) {
      Advance();
      objectName = className;
      className = TakeIdent();
    }
    if (className.text.size() > 255) lex_.Error("Identifier too long", className.line);
    store::WriteClassName(w_, className.text);
    ShortString(objectName.text, objectName.line);
    while (!IsKeyword("end") && !IsKeyword("object")) ConvertProperty(depth);
    w_.Type(ValueType::Null);
    while (IsKeyword("object")) ConvertObject(depth + 1);
    if (!IsKeyword("end")) Error("'end' expected");
    w_.Type(ValueType::Null);
    if (sink_) sink_->Written();
    if (depth > 1) Advance();
  }

  void ConvertProperty(int depth) {
    const Ident first = TakeIdent();
    std::string name(first.text);
    while (IsSymbol('.')) {
      Advance();
      name += '.';
      name += TakeIdent().text;
    }
    ShortString(name, first.line);
    if (!IsSymbol('=')) Error("'=' expected");
    Advance();
    ConvertValue(depth);
  }

  void ConvertValue(int depth) {
    switch (tok_.kind) {
      case Tok::String: {
        // The next string token fills what was the parser's buffer: no string is made anew.
        units_.swap(lex_.Str());
        Advance();
        while (IsSymbol('+')) {
          Advance();
          if (tok_.kind != Tok::String) Error("String expected");
          units_ += lex_.Str();
          Advance();
        }
        store::WritePropertyUnits(w_, units_);
        return;
      }
      case Tok::Integer: {
        int64_t v;
        const auto r = std::from_chars(tok_.text.data(), tok_.text.data() + tok_.text.size(), v);
        if (r.ec != std::errc()) Error("Invalid integer");
        store::WriteInteger(w_, v);
        Advance();
        return;
      }
      case Tok::Float:
        ConvertFloat();
        Advance();
        return;
      case Tok::Ident:
        if (IsKeyword("True")) {
          w_.Type(ValueType::True);
        } else if (IsKeyword("False")) {
          w_.Type(ValueType::False);
        } else if (IsKeyword("nil")) {
          w_.Type(ValueType::Nil);
        } else if (IsKeyword("NAN") || IsKeyword("INF")) {
          // What the text form writes for a date that is no number (a damaged store).
          WriteExtended(IsKeyword("INF") ? std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::quiet_NaN());
        } else {
          w_.Type(ValueType::Ident);
          ShortString(tok_.text, tok_.line);
        }
        Advance();
        return;
      case Tok::Symbol:
        if (IsSymbol('-')) {
          Advance();
          if (!IsKeyword("INF")) Error("Invalid property value");
          WriteExtended(-std::numeric_limits<double>::infinity());
          Advance();
          return;
        }
        if (IsSymbol('(')) {
          if (depth > store::kMaxNesting) Error("Objects nested too deeply");
          Advance();
          w_.Type(ValueType::List);
          while (!IsSymbol(')')) {
            if (tok_.kind == Tok::Eof) Error("')' expected");
            ConvertValue(depth + 1);
          }
          w_.Type(ValueType::Null);
          Advance();
          return;
        }
        break;
      case Tok::Eof:
        break;
    }
    Error("Invalid property value");
  }

  void ConvertFloat() {
    double v;
    const auto r = std::from_chars(tok_.text.data(), tok_.text.data() + tok_.text.size(), v);
    if (r.ec != std::errc() || r.ptr != tok_.text.data() + tok_.text.size())
      Error("Invalid floating point value");
    switch (tok_.floatSuffix) {
      case 's': {
        if (std::fabs(v) > std::numeric_limits<float>::max()) Error("Invalid floating point value");
        w_.Type(ValueType::Single);
        const float f = static_cast<float>(v);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        w_.Le(bits, 4);
        return;
      }
      case 'c': {
        const double scaled = std::round(v * 10000);
        if (!(std::fabs(scaled) < 9.2e18)) Error("Invalid floating point value");
        w_.Type(ValueType::Currency);
        w_.Le(static_cast<uint64_t>(static_cast<int64_t>(scaled)), 8);
        return;
      }
      case 'd': {
        w_.Type(ValueType::Date);
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        w_.Le(bits, 8);
        return;
      }
      default:
        WriteExtended(v);
    }
  }

  void WriteExtended(double v) {
    w_.Type(ValueType::Extended);
    const auto x = store::DoubleToExtended(v);
    w_.Bytes(std::string_view(reinterpret_cast<const char*>(x.data()), x.size()));
  }

  Tokenizer lex_;
  Token tok_;
  std::u16string units_;  // the string value being written
  std::string out_;
  ByteWriter w_;
  ByteSink* sink_ = nullptr;
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

namespace {

// A text file's pieces for the tokenizer, converted from code page 1251 unless the text begins
// with the UTF-8 byte order mark (as TextToStream decides).
class FileTextFill {
 public:
  FileTextFill(FileReader& file, const std::string& fileName) : file_(file), fileName_(fileName) {}

  bool operator()(std::string& buffer) {
    constexpr size_t kPiece = size_t{1} << 20;
    piece_.resize(kPiece);
    size_t got = 0;
    std::string reason;
    if (!file_.Read(piece_.data(), piece_.size(), got, &reason))
      throw EFOpenError(Format("Не удается открыть файл \"%s\". %s", {fileName_, reason}));
    piece_.resize(got);
    std::string_view text = piece_;
    if (first_) {
      first_ = false;
      utf8_ = text.substr(0, kUtf8Bom.size()) == kUtf8Bom;
      if (utf8_) text.remove_prefix(kUtf8Bom.size());
    }
    if (got == 0) return false;
    if (utf8_ || IsAscii(text)) {
      buffer.append(text);
    } else {
      buffer += Cp1251ToUtf8(text);
    }
    return true;
  }

 private:
  FileReader& file_;
  const std::string& fileName_;
  std::string piece_;
  bool first_ = true, utf8_ = false;
};

}  // namespace

std::string TextFileToStream(FileReader& file, const std::string& fileName, TextAfterEnd after) {
  FileTextFill fill(file, fileName);
  return TextParser([&fill](std::string& buffer) { return fill(buffer); }).Convert(after);
}

void TextFileToStream(FileReader& file, const std::string& fileName, ByteSink& sink,
                      TextAfterEnd after) {
  FileTextFill fill(file, fileName);
  TextParser([&fill](std::string& buffer) { return fill(buffer); }, sink).Convert(after);
}

std::string TextToStream(std::string_view text, TextAfterEnd after) {
  // The text is code page 1251 unless it begins with the UTF-8 byte order mark.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) return TextParser(text.substr(3)).Convert(after);
  if (IsAscii(text)) return TextParser(text).Convert(after);
  return TextParser(Cp1251ToUtf8(text)).Convert(after);
}

}  // namespace tallix
