#include "report/report_text.h"

#include "text/utf.h"

namespace tallix::report {

namespace {

bool IsTrimmed(unsigned char c) { return c <= 32; }

// One code point folded to lower case for Latin and Cyrillic (code page 1251's letters).
char32_t FoldCase(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z') return cp + 32;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;  // А..Я
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;  // Ѐ..Џ (Ё, Ђ, Ў, ...)
  if (cp == 0x0490) return 0x0491;                     // Ґ
  return cp;
}

// The folded text with, for each folded code point, the byte offset where it starts in the
// original text (plus one entry for the end), so matches map back to the original bytes.
struct Folded {
  std::u32string text;
  std::vector<size_t> offsets;
};

Folded Fold(std::string_view utf8) {
  Folded f;
  size_t pos = 0;
  while (pos < utf8.size()) {
    f.offsets.push_back(pos);
    f.text.push_back(FoldCase(NextCodePoint(utf8, pos)));
  }
  f.offsets.push_back(utf8.size());
  return f;
}

}  // namespace

std::string TrimControl(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsTrimmed(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsTrimmed(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string UpperLatin(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view find,
                                 std::string_view with) {
  if (find.empty()) return std::string(text);
  const Folded hay = Fold(text);
  const Folded needle = Fold(find);
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;  // bytes of `text` already in `out`
  size_t i = 0;
  while (i + needle.text.size() <= hay.text.size()) {
    if (hay.text.compare(i, needle.text.size(), needle.text) == 0) {
      out.append(text.substr(copied, hay.offsets[i] - copied));
      out.append(with);
      i += needle.text.size();
      copied = hay.offsets[i];
    } else {
      ++i;
    }
  }
  out.append(text.substr(copied));
  return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string FileNameSafe(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '-';
  }
  return out;
}

}  // namespace tallix::report
