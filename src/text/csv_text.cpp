#include "text/csv_text.h"

namespace tallix {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A sign, digits and at most one decimal separator with digits after it: what a spreadsheet
// reads as a number, never as a formula.
bool IsPlainNumber(std::string_view s) {
  size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  const size_t intStart = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i == intStart) return false;
  if (i == s.size()) return true;
  if (s[i] != '.' && s[i] != ',') return false;
  const size_t fracStart = ++i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i > fracStart && i == s.size();
}

bool NeedsApostrophe(std::string_view s) {
  if (s.empty()) return false;
  switch (s[0]) {
    case '=':
    case '@':
    case '\t':
    case '\r':
    case '\'':
      return true;
    case '+':
    case '-':
      return !IsPlainNumber(s);
    default:
      return false;
  }
}

void AppendField(std::string& out, std::string_view text) {
  bool quoted = false;
  for (const char c : text) {
    if (c == ';' || c == '"' || c == '\r' || c == '\n') {
      quoted = true;
      break;
    }
  }
  if (quoted) out += '"';
  if (NeedsApostrophe(text)) out += '\'';
  if (!quoted) {
    out += text;
    return;
  }
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string CsvField(std::string_view text) {
  std::string out;
  AppendField(out, text);
  return out;
}

void AppendCsvRecord(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) out += ';';
    first = false;
    AppendField(out, field);
  }
  out += "\r\n";
}

}  // namespace tallix
