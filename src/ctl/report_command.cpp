// tallixctl report STORE --html OUT.htm | --csv OUT.csv | --word TEMPLATE BASE [--formats
// LIST] [--against OLD]: the reports that need no office program, made from a store file, and
// the Word report (Windows, through Word's automation). Several outputs may be asked for at
// once; the HTML and CSV files are each written in one step, so a failed write leaves the file
// that was there. A store keeps no marks; --against marks the lines against an older store.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ctl/command_tree.h"
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "ctl/word_output.h"
#include "files/replacing_file.h"
#include "history/tree_changes.h"
#include "report/csv_report.h"
#include "report/own_reports.h"
#include "text/datetime.h"

#ifdef _WIN32
#include "backends/locale_win.h"
#endif

namespace tallix {

namespace {

// The report's date: the user's short date on Windows, as the window shows dates; the ISO
// form elsewhere, where no such setting is read.
std::string ReportDate() {
  const CivilTime now = DecodeDateTime(NowDateTime());
#ifdef _WIN32
  SetUserLocale(platform::ReadUserLocale());
  return FormatPattern(now, UserLocale().shortDate);
#else
  return FormatPattern(now, "yyyy-MM-dd");
#endif
}

// One kind of output: its option and how it is made from the option's file names.
struct ReportOutput {
  std::string_view option;
  std::function<void(TTallix& root, const std::vector<std::string>& operands,
                     report::TReportFormats wordFormats)>
      make;
};

const std::vector<ReportOutput>& Outputs() {
  static const std::vector<ReportOutput> outputs = [] {
    std::vector<ReportOutput> list;
    for (const report::OwnReportInfo& own : report::kOwnReports)
      list.push_back(
          {own.option, [format = own.format](TTallix& root, const std::vector<std::string>& files,
                                             report::TReportFormats) {
             report::SaveOwnReport(format, root, ReportDate(), files[0]);
           }});
    list.push_back({"--word", [](TTallix& root, const std::vector<std::string>& files,
                                 report::TReportFormats formats) {
                      WordReport(root, files[0], files[1], formats);
                    }});
    return list;
  }();
  return outputs;
}

// "doc,rtf,mht,htm" (any of them, in any order) -> the set of Word formats.
report::TReportFormats ParseFormats(const std::string& list) {
  report::TReportFormats formats = 0;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, comma - start);
    bool known = false;
    for (const auto& f : report::kSavingOrder) {
      if (name == f.extension + 1) {
        formats |= f.format;
        known = true;
      }
    }
    if (!known) throw UsageError("неизвестный формат \"" + name + "\" (doc, rtf, mht, htm)");
    start = comma + 1;
  }
  return formats;
}

// The files an output writes: the HTML or CSV file, or each format's file of a Word report.
std::vector<std::string> OutputFiles(const ReportOutput& output,
                                     const std::vector<std::string>& files,
                                     report::TReportFormats wordFormats) {
  if (output.option != "--word") return {files[0]};
  std::vector<std::string> saved;
  for (const auto& f : report::kSavingOrder)
    if (wordFormats & f.format) saved.push_back(files[1] + f.extension);
  return saved;
}

// The CSV report of `store` without marks, written as the store is read a host at a time.
void WriteCsvByHosts(const std::string& store, const std::string& path) {
  RequireStore(store);
  TTallix root;
  ReplaceFileStreaming(path, [&](ByteSink& csv) {
    WriteCsvHead(csv);
    LoadStoreByHosts(root, store, [] {}, [&] { WriteCsvRows(root, csv); });
  });
}

}  // namespace

int ReportCommand(const Arguments& args) {
  report::TReportFormats formats = report::rfDoc;
  if (args.Has("--formats")) formats = ParseFormats(*args.Text("--formats"));
  // The outputs in the order given.
  std::vector<const ReportOutput*> requests;
  for (const std::string& option : args.Order())
    for (const ReportOutput& o : Outputs())
      if (o.option == option) requests.push_back(&o);
  if (requests.empty())
    throw UsageError("нужен хотя бы один отчет: --html FILE, --csv FILE или --word TEMPLATE BASE");
  const std::optional<std::string> against = args.Text("--against");
  if (against && !args.Has("--html") && !args.Has("--csv"))
    throw UsageError("--against отмечает изменения в --html и --csv, отчет Word их не показывает");
  // No report replaces a store it is made from.
  for (const ReportOutput* r : requests)
    for (const std::string& output : OutputFiles(*r, args.Values(r->option), formats)) {
      RefuseOutputOverInput(args.Operand(0), output);
      if (against) RefuseOutputOverInput(*against, output);
    }
  if (!against && requests.size() == 1 && requests[0]->option == "--csv") {
    // A CSV report alone needs one host at a time.
    WriteCsvByHosts(args.Operand(0), args.Values("--csv")[0]);
    return 0;
  }
  CommandTree tree;
  TTallix& root = *tree;
  LoadStore(root, args.Operand(0));
  if (against) {
    // Both stores are read before any output is written: an older store that cannot be read
    // leaves every output as it was.
    CommandTree older;
    TTallix& before = *older;
    LoadStore(before, *against);
    MarkAgainst(root, before);
  }
  for (const ReportOutput* r : requests) r->make(root, args.Values(r->option), formats);
  return 0;
}

}  // namespace tallix
