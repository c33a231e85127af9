// tallixctl: the console companion of the window, working on store files without it.
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
// windows.h first: shellapi.h builds on it.
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include "platform/unique_handle.h"
#include "platform/wide.h"
#endif

#include "ctl/commands.h"
#include "ctl/console.h"

namespace tallix {

namespace {

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  int (*run)(const std::vector<std::string>& args);
};

constexpr Command kCommands[] = {
    {"export", "export STORE TEXT", "store file -> open text form", ExportCommand},
    {"import", "import TEXT STORE",
     "open text form -> store file; STORE is read first when it exists", ImportCommand},
    {"list", "list STORE LISTING", "the tree listing file, as \"Сохранить дерево\" writes it",
     ListCommand},
    {"add", "add STORE NAME [CAPTION] [--catalogue FILE]",
     "a new host with the catalogue's classes, all enabled; the catalogue defaults to WMI.lst\n"
     "      beside the program, and STORE is created when missing",
     AddCommand},
    {"report",
     "report STORE --html OUT.htm | --csv OUT.csv | --word TEMPLATE BASE [--formats "
     "doc,rtf,mht,htm]",
     "the HTML report (one table per WMI class), the CSV export of every value line, or (Windows)\n"
     "      a report filled in Word from TEMPLATE and saved as BASE plus each format's extension\n"
     "      (default: doc); the options may be given together",
     ReportCommand},
    {"changes", "changes OLD NEW [--csv]",
     "what differs between two stores: hosts added and removed, and the value lines added,\n"
     "      removed or changed of every host, class and property; as text, or CSV",
     ChangesCommand},
#ifdef _WIN32
    {"survey", "survey STORE [--parallel N] [--history DIR [--keep K]] [--log FILE] [--timings]",
     "survey every enabled host of STORE as the window does, N hosts at once (1 to 64,\n"
     "      default 8); keep the store as it was in DIR as db-YYYYMMDD-HHMMSS.dat (the newest K,\n"
     "      default 30); write STORE back; append a line about the run to FILE",
     SurveyCommand},
    {"discover",
     "discover RANGE [--port N] [--timeout MS] [--parallel N] [--add STORE [--catalogue FILE]]",
     "print the addresses of RANGE that answer on TCP port N (135); --add puts them into STORE\n"
     "      with the catalogue's classes, all enabled, skipping names STORE already has",
     DiscoverCommand},
    {"import-scheme", "import-scheme SCHEME STORE [--catalogue FILE]",
     "replace the hosts of STORE by the units of a Hopvane scheme file", ImportSchemeCommand},
    {"neighbourhood", "neighbourhood",
     "walk the network neighbourhood and print its domains and servers, one a line:\n"
     "      caption, comment, provider, kind (domain or server), separated by tabs",
     NeighbourhoodCommand},
#endif
};

std::string UsageText() {
  std::string text = "usage: tallixctl COMMAND ARGUMENTS\n";
  for (const Command& c : kCommands) {
    text += "  tallixctl ";
    text += c.synopsis;
    text += "\n      ";
    text += c.summary;
    text += '\n';
  }
  text +=
      "STORE files are read and written through the store codec, as the window keeps \"db.dat\".\n"
      "Commands that write STORE hold STORE.lock while they run: a store that another program\n"
      "(the window, another tallixctl) holds is refused with status 1.\n";
  return text;
}

int RunCommandLine(const std::vector<std::string>& argv) {
  if (argv.empty()) {
    WriteText(stderr, UsageText());
    return 2;
  }
  if (argv[0] == "help" || argv[0] == "--help" || argv[0] == "-h") {
    WriteText(stdout, UsageText());
    return 0;
  }
  const Command* command = nullptr;
  for (const Command& c : kCommands)
    if (c.name == argv[0]) command = &c;
  if (!command) {
    PrintError("unknown command " + argv[0]);
    WriteText(stderr, UsageText());
    return 2;
  }
  const std::vector<std::string> args(argv.begin() + 1, argv.end());
  try {
    return command->run(args);
  } catch (const UsageError& e) {
    PrintError(e.what());
    WriteText(stderr, UsageText());
    return 2;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return 1;
  } catch (...) {
    PrintError("unexpected failure");
    return 1;
  }
}

#ifdef _WIN32
// The wide command line, so that file names outside the ANSI code page arrive intact.
std::vector<std::string> WideArguments() {
  int n = 0;
  const platform::LocalMemory<LPWSTR> argv(CommandLineToArgvW(GetCommandLineW(), &n));
  std::vector<std::string> args;
  for (int i = 1; argv && i < n; ++i) args.push_back(platform::Narrow(argv.get()[i]));
  return args;
}

// The messages are UTF-8 bytes; a console shows them as such only in code page 65001.
class Utf8Console {
 public:
  Utf8Console() : previous_(GetConsoleOutputCP()) {
    if (previous_) SetConsoleOutputCP(CP_UTF8);
  }
  ~Utf8Console() {
    if (previous_) SetConsoleOutputCP(previous_);
  }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  UINT previous_;
};
#endif

}  // namespace

void ExpectArgumentCount(const std::vector<std::string>& args, size_t count) {
  if (args.size() != count)
    throw UsageError("expected " + std::to_string(count) + " arguments, got " +
                     std::to_string(args.size()));
}

}  // namespace tallix

int main(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  tallix::Utf8Console console;
  return tallix::RunCommandLine(tallix::WideArguments());
#else
  return tallix::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
#endif
}
