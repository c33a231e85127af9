// Converts a component stream into the text notation: "object" lines, one "name = value"
// line per property, "end" lines; two blanks of indentation per level, CR LF line ends,
// nothing but characters below 128.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "files/file_errors.h"
#include "store/binary.h"
#include "store/store.h"
#include "text/number_text.h"

namespace tallix {

using store::ByteReader;
using store::ValueType;

namespace {

constexpr size_t kLineLength = 64;  // characters of a string per line

class TextWriter {
 public:
  // `level`: the object's indentation, as deep as it is nested in a stream of its own.
  TextWriter(std::string_view stream, ByteSink& sink, int level = 0)
      : in_(stream), sink_(sink), out_(sink.Buffer()), level_(level) {}

  void Convert(bool finish = true) {
    if (in_.Remaining() < store::kStreamSignature.size()) store::ThrowReadError();
    if (in_.Bytes(store::kStreamSignature.size()) != store::kStreamSignature)
      throw EReadError("Invalid stream format");
    ConvertObject(level_ + 1);
    if (finish) sink_.Finish();
  }

 private:
  void Indent() { out_.append(2 * static_cast<size_t>(level_), ' '); }
  void NewLine() {
    out_ += "\r\n";
    Indent();
  }

  void ConvertObject(int depth) {
    if (depth > store::kMaxNesting) throw EReadError("Objects nested too deeply");
    store::SkipObjectFlags(in_);  // as the binary reader does
    const std::string_view className = in_.ShortString();
    const std::string_view objectName = in_.ShortString();
    Indent();
    out_ += "object ";
    if (!objectName.empty()) {
      out_ += objectName;
      out_ += ": ";
    }
    out_ += className;
    out_ += "\r\n";
    ++level_;
    while (in_.Peek() != 0) {
      Indent();
      out_ += in_.ShortString();
      out_ += " = ";
      ConvertValue(depth);
      out_ += "\r\n";
      sink_.Written();
    }
    in_.U8();
    while (in_.Peek() != 0) ConvertObject(depth + 1);
    in_.U8();
    --level_;
    Indent();
    out_ += "end\r\n";
  }

  void ConvertValue(int depth) {
    const auto type = static_cast<ValueType>(in_.U8());
    int64_t integer;
    if (store::ReadIntegerPayload(in_, type, integer)) {
      out_ += std::to_string(integer);
      return;
    }
    if (store::IsStringType(type)) {
      store::ReadStringUnits(in_, type, units_);
      return ConvertString(units_);
    }
    switch (type) {
      case ValueType::List:
        if (depth > store::kMaxNesting) throw EReadError("Objects nested too deeply");
        out_ += '(';
        ++level_;
        while (in_.Peek() != 0) {
          NewLine();
          ConvertValue(depth + 1);
        }
        in_.U8();
        --level_;
        out_ += ')';
        return;
      case ValueType::Extended: {
        const std::string_view b = in_.Bytes(10);
        out_ += ExtendedToText(store::ExtendedToDouble(reinterpret_cast<const uint8_t*>(b.data())));
        return;
      }
      case ValueType::Single: {
        const uint32_t bits = in_.U32();
        float f;
        std::memcpy(&f, &bits, 4);
        out_ += ShortestRoundTripText(f) + "s";
        return;
      }
      case ValueType::Currency:
        out_ += ShortestRoundTripText(static_cast<double>(in_.I64()) / 10000) + "c";
        return;
      case ValueType::Date: {
        const uint64_t bits = in_.U64();
        double d;
        std::memcpy(&d, &bits, 8);
        out_ += ShortestRoundTripText(d) + "d";
        return;
      }
      case ValueType::Ident:
        out_ += in_.ShortString();
        return;
      case ValueType::False:
        out_ += "False";
        return;
      case ValueType::True:
        out_ += "True";
        return;
      case ValueType::Nil:
        out_ += "nil";
        return;
      default:
        store::ThrowInvalidPropertyValue();
    }
  }

  // Runs of printable ASCII in quotes, every other character as "#" and its code; longer
  // than a line: begins on a line of its own and is cut every 64 characters with " +".
  void ConvertString(std::u16string_view s) {
    if (s.empty()) {
      out_ += "''";
      return;
    }
    ++level_;
    if (s.size() > kLineLength) NewLine();
    size_t i = 0, lineStart = 0;
    while (i < s.size()) {
      bool lineBreak = false;
      if (Printable(s[i])) {
        size_t end = i + 1;
        while (end < s.size() && Printable(s[end]) && end - lineStart < kLineLength) ++end;
        const size_t at = out_.size();
        out_.resize(at + (end - i) + 2);
        out_[at] = '\'';
        for (size_t k = i; k < end; ++k) out_[at + 1 + (k - i)] = static_cast<char>(s[k]);
        out_.back() = '\'';
        i = end;
        lineBreak = i - lineStart >= kLineLength;
      } else {
        char code[8] = {'#'};
        const auto made = std::to_chars(code + 1, code + sizeof code, static_cast<unsigned>(s[i]));
        out_.append(code, made.ptr);
        ++i;
        lineBreak = i - lineStart >= kLineLength;
      }
      if (lineBreak && i < s.size()) {
        out_ += " +";
        NewLine();
        lineStart = i;
      }
    }
    --level_;
  }

  static bool Printable(char16_t c) { return c >= 32 && c < 128 && c != '\''; }

  ByteReader in_;
  std::u16string units_;  // the string being written
  ByteSink& sink_;
  std::string& out_;  // the sink's buffer
  int level_;
};

}  // namespace

void WriteStreamAsText(std::string_view stream, ByteSink& sink) {
  TextWriter(stream, sink).Convert();
}

namespace {

constexpr std::string_view kEnd = "end\r\n";

}  // namespace

void WriteTreeTextOpening(const TContainer& root, ByteSink& sink) {
  TextWriter(WriteObjectStream(root, false), sink).Convert(false);
  std::string& out = sink.Buffer();
  out.resize(out.size() - kEnd.size());
}

void WriteTreeTextChildren(const TContainer& root, ByteSink& sink) {
  for (const TContainer* child : root.Children())
    TextWriter(WriteObjectStream(*child, true), sink, 1).Convert(false);
}

void WriteTreeTextEnd(ByteSink& sink) {
  sink.Buffer() += kEnd;
  sink.Finish();
}

void WriteTreeAsText(const TContainer& root, ByteSink& sink) {
  // The root's own lines but its "end", then each child converted from a stream of its own at
  // its level, then that "end": the text of the whole stream, with no more than one host's
  // stream held at a time.
  WriteTreeTextOpening(root, sink);
  WriteTreeTextChildren(root, sink);
  WriteTreeTextEnd(sink);
}

std::string StreamToText(std::string_view stream) {
  return WrittenToString([&](ByteSink& sink) { WriteStreamAsText(stream, sink); });
}

}  // namespace tallix
