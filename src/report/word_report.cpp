#include "report/word_report.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>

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
constexpr int32_t kAlertsNone = 0;        // wdAlertsNone
constexpr int32_t kDoNotSaveChanges = 0;  // wdDoNotSaveChanges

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

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

// A folder of its own beside a report file, in which Word saves it under its final name.
class TReport::SavingFolder {
 public:
  explicit SavingFolder(const std::string& target) : target_(PathOf(target)) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0;; ++attempt) {
      folder_ = target_.parent_path() /
                PathOf("~" + Utf8Of(target_.filename()) + "." + std::to_string(stamp % 1000000) +
                       "-" + std::to_string(counter++) + ".tmp");
      std::error_code error;
      if (fs::create_directory(folder_, error)) break;
      if (error || attempt == 100)
        throw EReportError(
            Format("Не удалось создать временную папку рядом с файлом отчета "
                   "\"%s\": %s",
                   {Utf8Of(target_), error.message()}));
    }
  }
  ~SavingFolder() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  SavingFolder(const SavingFolder&) = delete;
  SavingFolder& operator=(const SavingFolder&) = delete;

  std::string File() const { return Utf8Of(folder_ / target_.filename()); }

  // The saved file replaces the target; what Word put beside it (an HTML page's folder of
  // pictures) replaces its namesake beside the target.
  void MoveIntoPlace() {
    std::error_code error;
    const fs::path saved = folder_ / target_.filename();
    if (!fs::is_regular_file(saved, error))
      throw EReportError(Format("Word не сохранил файл отчета \"%s\"", {Utf8Of(target_)}));
    // Word refuses to save over a read-only file; the report keeps that rule for the file it
    // moves into place (a file another program holds, the move itself refuses).
    const fs::file_status status = fs::status(target_, error);
    if (fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
      throw EReportError(
          Format("Файл отчета \"%s\" только для чтения: Word не сохраняет "
                 "поверх такого файла",
                 {Utf8Of(target_)}));
    error.clear();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
      if (entry.path().filename() == target_.filename()) continue;
      const fs::path place = target_.parent_path() / entry.path().filename();
      std::error_code gone;
      fs::remove_all(place, gone);
      fs::rename(entry.path(), place, error);
      if (error) break;
    }
    if (!error) fs::rename(saved, target_, error);
    if (error)
      throw EReportError(
          Format("Файл отчета \"%s\" не записан: %s", {Utf8Of(target_), error.message()}));
  }

 private:
  fs::path target_;
  fs::path folder_;
};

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

void TReport::FillTable(Object& word, Object& table, int32_t tableNumber) {
  // Word cannot walk the rows of a table with vertically merged cells: the user is told
  // which table, not only Word's words.
  auto walk = [&](auto&& step) {
    try {
      return step();
    } catch (const automation::EAutomationError& e) {
      throw EReportError(
          Format("Таблица %s шаблона не заполнена: %s", {std::to_string(tableNumber), e.what()}));
    }
  };
  auto row = [&](int32_t r, bool byRef) {
    return walk([&] { return Call(*RowsOf(table), "Item", {Value::Int(r, byRef)}).AsObject(); });
  };
  auto rowCount = [&] { return walk([&] { return Count(*RowsOf(table)); }); };

  const int32_t templateRow = rowCount();
  // The template row's texts, read once: every host's row is filled from them.
  std::vector<std::string> texts;
  {
    auto templ = row(templateRow, true);
    const int32_t cells = Count(*GetObject(*templ, "Cells"));
    for (int32_t c = 1; c <= cells; ++c) {
      auto cell = Call(*GetObject(*templ, "Cells"), "Item", {Value::Int(c)}).AsObject();
      texts.push_back(Get(*cell, "Range").AsText());
    }
  }
  // One row a further host, added after the last row in that row's format. Rows.Add needs no
  // clipboard, which on a desk is shared with the user and other programs.
  for (size_t i = 1; i < hosts_.size(); ++i) walk([&] { return Call(*RowsOf(table), "Add"); });
  const int32_t rows = rowCount();
  const int32_t expected =
      templateRow + static_cast<int32_t>(hosts_.empty() ? 0 : hosts_.size() - 1);
  if (rows != expected)
    throw EReportError(
        Format("Таблица %s шаблона: %s строк, а должно быть %s",
               {std::to_string(tableNumber), std::to_string(rows), std::to_string(expected)}));
  for (int32_t r = templateRow; r <= rows; ++r) {
    // With no hosts the template row stays as written.
    const size_t host = static_cast<size_t>(r - templateRow);
    if (host >= hosts_.size()) break;
    auto filled = row(r, false);
    const int32_t cells = Count(*GetObject(*filled, "Cells"));
    for (int32_t c = 1; c <= cells && c <= static_cast<int32_t>(texts.size()); ++c) {
      auto cell = Call(*GetObject(*filled, "Cells"), "Item", {Value::Int(c)}).AsObject();
      FillHostCell(*cell, texts[c - 1], hosts_[host]);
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
      SaveInPlace(document, path, f.wordFormat);
    } catch (const std::exception& e) {
      saveError_ = e.what();
      return;
    }
    savedFiles_.push_back(path);
  }
}

void TReport::SaveAs(Object& document, const std::string& path, std::optional<int32_t> format) {
  std::vector<Value> args{Value::Str(path)};
  if (format) args.push_back(Value::Int(*format));
  // SaveAs2 since Word 2010; older versions know only SaveAs, with the same arguments.
  if (saveAs2_) {
    try {
      Call(document, "SaveAs2", args);
      return;
    } catch (const automation::EUnknownMember&) {
      saveAs2_ = false;
    }
  }
  Call(document, "SaveAs", std::move(args));
}

void TReport::SaveInPlace(Object& document, const std::string& path, int32_t format) {
  // Word writes its file (and an HTML page's folder of pictures, named after the file) in a
  // folder of its own beside the target, under the target's own name so that the page's links
  // hold; only a complete save is moved into place, so a failed one leaves the old file.
  SavingFolder folder(path);
  SaveAs(document, folder.File(), format);
  folder.MoveIntoPlace();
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
  saveAs2_ = true;
  hosts_ = HostsOf(*Tree);

  ObjectPtr word, document;
  std::exception_ptr error;
  bool filled = false;
  try {
    word = services_.launcher->Create(services_.wordProgId);
    // A hidden Word that asks a question waits for an answer nobody can give.
    Put(*word, "DisplayAlerts", Value::Int(kAlertsNone));
    auto options = GetObject(*word, "Options");
    Put(*options, "CheckSpellingAsYouType", Value::Bool(false));
    Put(*options, "CheckGrammarAsYouType", Value::Bool(false));
    document =
        Call(*GetObject(*word, "Documents"), "Open", {Value::Str(templatePath, true)}).AsObject();
    SaveAs(*document, templatePath + kWorkingCopySuffix, std::nullopt);
    Put(*word, "Visible", Value::Bool(ShowProcess));
    ReplaceDates(*document, services_.now);
    const int32_t tables = Count(*GetObject(*GetObject(*document, "Range"), "Tables"));
    for (int32_t t = 1; t <= tables; ++t) {
      auto table =
          Call(*GetObject(*GetObject(*document, "Range"), "Tables"), "Item", {Value::Int(t)})
              .AsObject();
      FillTable(*word, *table, t);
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
    guarded([&] { Call(*document, "Close", {Value::Int(kDoNotSaveChanges)}); });
  }
  if (word) guarded([&] { Call(*word, "Quit", {Value::Int(kDoNotSaveChanges)}); });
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
