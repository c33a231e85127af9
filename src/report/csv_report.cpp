#include "report/csv_report.h"

#include "model/hash.h"

namespace tallix {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHeader = "Сетевое имя;Компьютер;Класс;Свойство;Значение;Состояние\r\n";

std::string_view StateText(int mark) {
  switch (mark) {
    case kAdded:
      return "добавлено";
    case kChanged:
      return "изменено";
    default:
      return "без изменений";
  }
}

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
  const bool quoted = text.find_first_of(";\"\r\n") != std::string_view::npos;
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

std::string CsvReport(const TTallix& root) {
  std::string out;
  out += kBom;
  out += kHeader;
  for (const TContainer* host : root.Children()) {
    for (const TContainer* item : host->Children()) {
      for (const TContainer* property : item->Children()) {
        const TValue* value = property->Kind() == ContainerKind::Value
                                  ? static_cast<const TValue*>(property)
                                  : nullptr;
        const TStrings& lines = property->Values;
        for (int i = 0; i < lines.Count(); ++i) {
          AppendField(out, host->Name);
          out += ';';
          AppendField(out, host->Caption);
          out += ';';
          AppendField(out, item->Name);
          out += ';';
          AppendField(out, property->Name);
          out += ';';
          AppendField(out, lines[i]);
          out += ';';
          out += StateText(value ? LineMark(i, *value) : kUnchanged);
          out += "\r\n";
        }
      }
    }
  }
  return out;
}

}  // namespace tallix
