#include "report/word_report.h"

#include <exception>

#include "report/report_text.h"
#include "text/datetime.h"

namespace tallix::report {

namespace {

using automation::Call;
using automation::Get;
using automation::GetObject;
using automation::Object;
using automation::ObjectPtr;
using automation::Put;
using automation::Value;

constexpr int32_t kUnitParagraph = 4;
constexpr int32_t kUnitLine = 5;
constexpr int32_t kMove = 0;

int32_t Count(Object& collection) { return Get(collection, "Count").AsInt(); }

// The table's rows, read afresh at every use as the running table changes.
ObjectPtr RowsOf(Object& table) { return GetObject(*GetObject(table, "Range"), "Rows"); }

std::string ValuesText(const TContainer& value) {
  std::string text;
  for (int i = 0; i < value.Values.Count(); ++i) {
    text += value.Values[i];
    text += "\r\n";
  }
  return text;
}

}  // namespace

std::vector<const THost*> HostsOf(const TTallix& root) {
  std::vector<const THost*> hosts;
  for (TContainer* child : root.Children()) {
    if (const THost* host = As<THost>(child)) hosts.push_back(host);
  }
  return hosts;
}

TReport::TReport(ReportServices services) : services_(std::move(services)) {
  if (!services_.now) services_.now = NowDateTime;
}

bool TReport::CheckApplication(TTemplateKind kind) {
  if (kind != TTemplateKind::tkWord || !services_.launcher) return false;
  try {
    return services_.launcher->IsRegistered(services_.wordProgId);
  } catch (const std::exception&) {
    return false;
  }
}

void TReport::FillCell(Object& cell, const std::string& text, int32_t hostIndex) {
  if (!Tree) return;
  const auto hosts = HostsOf(*Tree);
  if (hostIndex < 0 || hostIndex >= static_cast<int32_t>(hosts.size())) return;
  FillHostCell(cell, text, hosts[hostIndex]);
}

void TReport::FillHostCell(Object& cell, const std::string& text, const THost* host) {
  std::string s = ReplaceAllIgnoreCase(text, "[Host]", host->Name);
  s = ReplaceAllIgnoreCase(s, "[Caption]", host->Caption);
  s = ReplaceAllIgnoreCase(s, "[Description]", host->Description());
  Put(cell, "Range", Value::Str(TrimControl(s)));

  const std::string trimmed = TrimControl(text);
  const std::string key = UpperLatin(trimmed);
  for (const TContainer* item : host->Children()) {
    for (const TContainer* value : item->Children()) {
      const std::string pattern = UpperLatin("[" + item->Name + "." + value->Name + "]");
      if (pattern != key) continue;
      s = ReplaceAllIgnoreCase(s, trimmed, ValuesText(*value));
      Put(cell, "Range", Value::Str(TrimControl(s)));
    }
  }
}

void TReport::FillTable(Object& word, Object& table) {
  const int32_t templateRow = Count(*RowsOf(table));
  auto rowRange = [&] {
    auto row = Call(*RowsOf(table), "Item", {Value::Int(templateRow, true)}).AsObject();
    return GetObject(*row, "Range");
  };
  Call(*rowRange(), "Copy");
  for (size_t i = 1; i < hosts_.size(); ++i) Call(*rowRange(), "Paste");

  const int32_t rows = Count(*RowsOf(table));
  for (int32_t r = templateRow; r <= rows; ++r) {
    auto row = Call(*RowsOf(table), "Item", {Value::Int(r)}).AsObject();
    const int32_t cells = Count(*GetObject(*row, "Cells"));
    for (int32_t c = 1; c <= cells; ++c) {
      auto cell = Call(*GetObject(*row, "Cells"), "Item", {Value::Int(c)}).AsObject();
      const std::string text = Get(*cell, "Range").AsText();
      // With no hosts the template row stays as written.
      const size_t host = static_cast<size_t>(r - templateRow);
      if (host < hosts_.size()) FillHostCell(*cell, text, hosts_[host]);
    }
  }
  SplitCells(word, table);
}

void TReport::SplitCells(Object& word, Object& table) {
  auto paragraphs = [](Object& cell) {
    return Count(*GetObject(*GetObject(cell, "Range"), "Paragraphs"));
  };
  ObjectPtr cell = Call(table, "Cell", {Value::Int(1), Value::Int(1)}).AsObject();
  // The count grows with every split, so the new cells are walked too; the last cell of the
  // table is never reached and so never split.
  for (int32_t counter = 1; counter < Count(*GetObject(*GetObject(table, "Range"), "Cells"));
       ++counter) {
    if (Get(*cell, "RowIndex").AsInt() > 1 && paragraphs(*cell) > 1) {
      Call(*cell, "Split", {Value::Int(paragraphs(*cell)), Value::Int(1)});
      Call(*cell, "Select");
      const auto lines = SplitLines(TrimControl(Get(*cell, "Range").AsText()));
      for (const std::string& line : lines) {
        Put(*GetObject(word, "Selection"), "Range", Value::Str(TrimControl(line)));
        Call(*GetObject(word, "Selection"), "MoveEnd", {Value::Int(kUnitParagraph), Value::Int(1)});
        Call(*GetObject(word, "Selection"), "MoveDown",
             {Value::Int(kUnitLine), Value::Int(1), Value::Int(kMove)});
      }
    }
    cell = GetObject(*cell, "Next");
  }
}

void TReport::SaveFormats(Object& document, const std::string& reportBase, TReportFormats formats) {
  // The first failing save ends the saving: the later formats are not attempted.
  for (const auto& f : kSavingOrder) {
    if (!(formats & f.format)) continue;
    const std::string path = reportBase + f.extension;
    try {
      Call(document, "SaveAs", {Value::Str(path), Value::Int(f.wordFormat)});
    } catch (const std::exception& e) {
      saveError_ = e.what();
      return;
    }
    savedFiles_.push_back(path);
  }
}

bool TReport::CreateWordReport(const std::string& templatePath, const std::string& reportBase,
                               TReportFormats formats) {
  if (!Tree) return false;
  // The report reads the values without a lock, so it must not overlap a survey.
  if (Tree->Active()) {
    throw EReportError("Идет опрос оборудования.\n\rОтчет можно создать после окончания опроса.");
  }
  if (!services_.launcher) throw EReportError("No application launcher is set.");
  savedFiles_.clear();
  saveError_.clear();
  hosts_ = HostsOf(*Tree);

  ObjectPtr word, document;
  std::exception_ptr error;
  bool filled = false;
  try {
    word = services_.launcher->Create(services_.wordProgId);
    auto options = GetObject(*word, "Options");
    Put(*options, "CheckSpellingAsYouType", Value::Bool(false));
    Put(*options, "CheckGrammarAsYouType", Value::Bool(false));
    document =
        Call(*GetObject(*word, "Documents"), "Open", {Value::Str(templatePath, true)}).AsObject();
    Call(*document, "SaveAs", {Value::Str(templatePath + kWorkingCopySuffix)});
    Put(*word, "Visible", Value::Bool(ShowProcess));
    ReplaceDates(*document, services_.now);
    const int32_t tables = Count(*GetObject(*GetObject(*document, "Range"), "Tables"));
    for (int32_t t = 1; t <= tables; ++t) {
      auto table =
          Call(*GetObject(*GetObject(*document, "Range"), "Tables"), "Item", {Value::Int(t)})
              .AsObject();
      FillTable(*word, *table);
    }
    filled = true;
  } catch (...) {
    error = std::current_exception();
  }

  // Close and quit run whatever failed before them; the first error is the one passed on.
  auto guarded = [&error](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  };
  if (document) {
    SaveFormats(*document, reportBase, formats);
    guarded([&] { Call(*document, "Close"); });
  }
  if (word) guarded([&] { Call(*word, "Quit"); });
  document.reset();
  word.reset();
  hosts_.clear();

  // Only what this report saved is opened: after a failed save an older file of the same
  // name would otherwise be shown as the new report.
  if (OpenReport && services_.openFile) {
    for (const std::string& path : savedFiles_) services_.openFile(path);
  }
  if (error) std::rethrow_exception(error);
  return filled;
}

}  // namespace tallix::report
