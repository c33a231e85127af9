#include "report/placeholders.h"

#include "text/datetime.h"

namespace tallix::report {

namespace {

using automation::Value;

void ReplaceOnce(automation::Object& document, const char* findText, const std::string& with) {
  auto range = automation::GetObject(document, "Range");
  auto find = automation::GetObject(*range, "Find");
  std::vector<Value> args;
  args.push_back(Value::Str(findText));
  // MatchCase, MatchWholeWord, MatchWildcards, MatchSoundsLike, MatchAllWordForms, Forward,
  // Wrap, Format: all off, so the search runs backwards and stops at the start.
  for (int i = 0; i < 8; ++i) args.push_back(Value::Int(0));
  args.push_back(Value::Str(with));
  args.push_back(Value::Int(1));  // replace one occurrence
  automation::Call(*find, "Execute", std::move(args));
}

}  // namespace

void ReplaceDates(automation::Object& document, const Clock& now) {
  ReplaceOnce(document, "[DateTime]", DateTimeToStr(now()));
  ReplaceOnce(document, "[Date]", FormatPattern(DecodeDateTime(now()), UserLocale().shortDate));
}

}  // namespace tallix::report
