// tallixctl report STORE --html OUT.htm | --csv OUT.csv | --word TEMPLATE BASE [--formats
// LIST]: the reports that need no office program, made from a store file, and the Word report
// (Windows, through Word's automation). Several outputs may be asked for at once; the HTML and
// CSV files are each written in one step, so a failed write leaves the file that was there.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/store_file.h"
#include "ctl/word_report.h"
#include "files/files.h"
#include "report/csv_report.h"
#include "report/html_report.h"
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

// One kind of output: its option, how many file names follow it, and how it is made.
struct ReportOutput {
  std::string_view option;
  size_t operands;
  std::function<void(TTallix& root, const std::vector<std::string>& operands,
                     report::TReportFormats wordFormats)>
      make;
};

const std::vector<ReportOutput>& Outputs() {
  static const std::vector<ReportOutput> outputs = {
      {"--html", 1,
       [](TTallix& root, const std::vector<std::string>& files, report::TReportFormats) {
         ReplaceFileAtomically(files[0], HtmlReport(root, ReportDate()));
       }},
      {"--csv", 1,
       [](TTallix& root, const std::vector<std::string>& files, report::TReportFormats) {
         ReplaceFileAtomically(files[0], CsvReport(root));
       }},
      {"--word", 2,
       [](TTallix& root, const std::vector<std::string>& files, report::TReportFormats formats) {
         WordReport(root, files[0], files[1], formats);
       }},
  };
  return outputs;
}

struct Request {
  const ReportOutput* output;
  std::vector<std::string> operands;
};

struct ReportArguments {
  std::string store;
  std::vector<Request> requests;  // in the order given
  report::TReportFormats wordFormats = report::rfDoc;
  bool formatsGiven = false;
};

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
    if (!known) throw UsageError("unknown format \"" + name + "\" (doc, rtf, mht, htm)");
    start = comma + 1;
  }
  return formats;
}

ReportArguments ParseReportArguments(const std::vector<std::string>& args) {
  ReportArguments out;
  std::vector<std::string> positional;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
      continue;
    }
    if (!options || a.size() <= 2 || a.rfind("--", 0) != 0) {
      positional.push_back(a);
      continue;
    }
    if (a == "--formats") {
      if (out.formatsGiven) throw UsageError("--formats given twice");
      if (i + 1 >= args.size()) throw UsageError("--formats needs a list: doc,rtf,mht,htm");
      out.wordFormats = ParseFormats(args[++i]);
      out.formatsGiven = true;
      continue;
    }
    const ReportOutput* output = nullptr;
    for (const ReportOutput& o : Outputs())
      if (o.option == a) output = &o;
    if (!output) throw UsageError("unknown option " + a);
    for (const Request& r : out.requests)
      if (r.output == output) throw UsageError(a + " given twice");
    if (args.size() - i - 1 < output->operands)
      throw UsageError(a + " needs " + std::to_string(output->operands) + " file name(s)");
    Request request{output, {args.begin() + i + 1, args.begin() + i + 1 + output->operands}};
    for (const std::string& file : request.operands)
      if (file.empty()) throw UsageError(a + " needs a file name");
    i += output->operands;
    out.requests.push_back(std::move(request));
  }
  if (positional.size() != 1) throw UsageError("report takes one STORE");
  if (out.requests.empty())
    throw UsageError("report needs an output: --html FILE, --csv FILE or --word TEMPLATE BASE");
  if (out.formatsGiven &&
      std::none_of(out.requests.begin(), out.requests.end(),
                   [](const Request& r) { return r.output->option == "--word"; }))
    throw UsageError("--formats goes with --word");
  out.store = positional[0];
  return out;
}

}  // namespace

int ReportCommand(const std::vector<std::string>& args) {
  const ReportArguments a = ParseReportArguments(args);
  TTallix root;
  LoadStore(root, a.store);
  for (const Request& r : a.requests) r.output->make(root, r.operands, a.wordFormats);
  return 0;
}

}  // namespace tallix
