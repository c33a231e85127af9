// tallixctl report STORE --html OUT.htm | --csv OUT.csv: the reports that need no office
// program, made from a store file. Several outputs may be asked for at once; each is written
// in one step, so a failed write leaves the file that was there.
#include <functional>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/store_file.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "text/datetime.h"
#include "files/files.h"

#ifdef _WIN32
#include "platform/locale_win.h"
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
  std::function<void(const TTallix& root, const std::vector<std::string>& operands)> make;
};

const std::vector<ReportOutput>& Outputs() {
  static const std::vector<ReportOutput> outputs = {
      {"--html", 1,
       [](const TTallix& root, const std::vector<std::string>& files) {
         ReplaceFileAtomically(files[0], HtmlReport(root, ReportDate()));
       }},
      {"--csv", 1,
       [](const TTallix& root, const std::vector<std::string>& files) {
         ReplaceFileAtomically(files[0], CsvReport(root));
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
};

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
  if (out.requests.empty()) throw UsageError("report needs an output: --html FILE or --csv FILE");
  out.store = positional[0];
  return out;
}

}  // namespace

int ReportCommand(const std::vector<std::string>& args) {
  const ReportArguments a = ParseReportArguments(args);
  TTallix root;
  LoadStore(root, a.store);
  for (const Request& r : a.requests) r.output->make(root, r.operands);
  return 0;
}

}  // namespace tallix
