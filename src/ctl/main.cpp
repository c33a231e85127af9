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

#include "ctl/arguments.h"
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/version.h"
#ifdef _WIN32
#include "net/tcp_sweep.h"
#include "survey/survey_body.h"
#endif

namespace tallix {

namespace {

struct Command {
  CommandRule grammar;
  std::string_view synopsis;
  std::string_view summary;
  int (*run)(const Arguments& args);
};

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {{"export", 2, 2, "STORE TEXT", {}},
       "export STORE TEXT",
       "файл базы -> открытый текстовый вид",
       ExportCommand},
      {{"import", 2, 2, "TEXT STORE", {}},
       "import TEXT STORE",
       "открытый текстовый вид -> файл базы; STORE, если он есть, читается сначала",
       ImportCommand},
      {{"list", 2, 2, "STORE LISTING", {}},
       "list STORE LISTING",
       "список дерева, как его пишет \"Сохранить дерево\"",
       ListCommand},
      {{"add", 2, 3, "STORE NAME [CAPTION]", {TextOption("--catalogue")}},
       "add STORE NAME [CAPTION] [--catalogue FILE]",
       "новый включенный компьютер со всеми классами каталога (по умолчанию WMI.lst рядом с\n"
       "      программой); STORE создается, если его нет",
       AddCommand},
      {{"report",
        1,
        1,
        "STORE",
        {TextOption("--html"), TextOption("--csv"), TextOption("--word", {}, 2),
         TextOption("--formats", "--word"), TextOption("--against")}},
       "report STORE --html OUT.htm | --csv OUT.csv | --word TEMPLATE BASE [--formats "
       "doc,rtf,mht,htm] [--against OLD]",
       "отчет HTML (по таблице на класс WMI), выгрузка CSV всех строк значений или (Windows)\n"
       "      отчет Word по шаблону TEMPLATE, сохраненный как BASE с расширением каждого формата\n"
       "      (по умолчанию doc); параметры можно указывать вместе; с --against OLD в HTML и CSV\n"
       "      отмечено, что добавлено и изменено по сравнению с базой OLD",
       ReportCommand},
      {{"changes", 2, 2, "OLD NEW", {Flag("--csv")}},
       "changes OLD NEW [--csv]",
       "чем различаются две базы: добавленные и удаленные компьютеры и добавленные, удаленные\n"
       "      и измененные строки значений каждого компьютера, класса и свойства; текстом или CSV",
       ChangesCommand},
#ifdef _WIN32
      {{"survey",
        1,
        1,
        "STORE",
        {NumberOption("--parallel", 1, kMaxParallelHosts),
         NumberOption("--class-timeout", kMinTimeoutSeconds, kMaxTimeoutSeconds),
         NumberOption("--host-timeout", kMinTimeoutSeconds, kMaxTimeoutSeconds),
         TextOption("--history"), NumberOption("--keep", 1, 100000, "--history"),
         TextOption("--log"), Flag("--timings"), TextOption("--publish"),
         TextOption("--site", "--publish"), NumberOption("--keep-runs", 1, 1000000, "--publish")}},
       "survey STORE [--parallel N] [--class-timeout S] [--host-timeout S] [--history DIR\n"
       "      [--keep K]] [--log FILE] [--timings] [--publish CONNECTION [--site NAME]\n"
       "      [--keep-runs K]]",
       "опросить все включенные компьютеры STORE, как это делает окно, по N сразу (от 1 до 64,\n"
       "      по умолчанию 8); класс, не ответивший за S секунд (по умолчанию 60), и компьютер,\n"
       "      не опрошенный за S секунд (по умолчанию 300), пропускаются; сохранить прежнюю базу\n"
       "      в DIR как db-YYYYMMDD-HHMMSS.dat (K самых новых, по умолчанию 30); записать STORE;\n"
       "      дописать строку о прогоне в FILE; опубликовать записанное дерево с его отметками\n"
       "      в базу данных ODBC (как publish)",
       SurveyCommand},
      {{"publish",
        1,
        1,
        "STORE",
        {TextOption("--odbc"), TextOption("--site"), NumberOption("--keep-runs", 1, 1000000),
         TextOption("--against")}},
       "publish STORE --odbc CONNECTION [--site NAME] [--keep-runs K] [--against OLD]",
       "записать дерево STORE одним прогоном в базу данных SQL по строке подключения ODBC\n"
       "      (@FILE: первая строка файла); --site: имя площадки (по умолчанию имя компьютера);\n"
       "      --keep-runs: оставить K новейших прогонов площадки; --against: отметки против OLD",
       PublishCommand},
      {{"discover",
        1,
        1,
        "RANGE",
        {NumberOption("--port", 1, 65535), NumberOption("--timeout", 1, 60000),
         NumberOption("--parallel", 1, net::kMaxSweepParallel), Flag("--no-names"),
         TextOption("--add"), TextOption("--catalogue", "--add")}},
       "discover RANGE [--port N] [--timeout MS] [--parallel N] [--no-names] [--add STORE "
       "[--catalogue FILE]]",
       "вывести адреса RANGE, отвечающие на порт TCP N (135), в порядке диапазона, с DNS-именем\n"
       "      (его ждут не дольше 2 с; --no-names: без имён); --add добавляет их в STORE со\n"
       "      всеми классами каталога, пропуская имена, которые в STORE уже есть",
       DiscoverCommand},
      {{"directory",
        0,
        0,
        "",
        {TextOption("--server"), NumberOption("--port", 1, 65535), Flag("--ldaps"),
         TextOption("--base"), TextOption("--user"), TextOption("--password-file", "--user"),
         NumberOption("--max-age", 1, 36500), Flag("--include-disabled"), TextOption("--add"),
         TextOption("--catalogue", "--add")}},
       "directory [--server HOST] [--port N] [--ldaps] [--base DN] [--user NAME --password-file "
       "FILE]\n"
       "            [--max-age DAYS] [--include-disabled] [--add STORE [--catalogue FILE]]",
       "компьютеры домена Active Directory, по одному в строке по имени: имя, система, последний\n"
       "      вход (дата UTC), описание через табуляцию. Без --server - контроллер домена этого\n"
       "      компьютера; порт 389 (вход Negotiate с подписью и шифрованием) или 636 с --ldaps;\n"
       "      без --user - учетная запись текущего пользователя; пароль - первая строка FILE.\n"
       "      --max-age: входившие за DAYS дней (lastLogonTimestamp отстает до 14 дней);\n"
       "      --include-disabled: и отключенные; --add: новые компьютеры в STORE со всеми\n"
       "      классами каталога, пропуская имена, которые в STORE уже есть",
       DirectoryCommand},
      {{"import-scheme", 2, 2, "SCHEME STORE", {TextOption("--catalogue"), Flag("--allow-empty")}},
       "import-scheme SCHEME STORE [--catalogue FILE] [--allow-empty]",
       "заменить компьютеры STORE узлами файла схемы Hopvane и вывести их число; схема без\n"
       "      узлов, которая очистила бы STORE, не принимается без --allow-empty",
       ImportSchemeCommand},
      {{"neighbourhood", 0, 0, "", {}},
       "neighbourhood",
       "обойти сетевое окружение и вывести его домены и серверы, по одному в строке:\n"
       "      имя, комментарий, поставщик, вид (domain или server) через табуляцию",
       NeighbourhoodCommand},
#endif
  };
  return commands;
}

std::string CommandUsage(const Command& c) {
  return "  tallixctl " + std::string(c.synopsis) + "\n      " + std::string(c.summary) + "\n";
}

std::string UsageText() {
  std::string text = "Использование: tallixctl КОМАНДА АРГУМЕНТЫ\n";
  for (const Command& c : Commands()) text += CommandUsage(c);
  text +=
      "  tallixctl КОМАНДА --help   справка по команде\n"
      "  tallixctl --version        версия программы\n"
      "Файлы STORE читаются и пишутся через кодек базы, как окно хранит \"db.dat\".\n"
      "Команды, которые пишут STORE, держат STORE.lock, пока работают: база, которую держит\n"
      "другая программа (окно, другой tallixctl), не принимается (код 1).\n";
  return text;
}

int RunCommandLine(const std::vector<std::string>& argv) {
  if (argv.empty()) {
    WriteText(stderr, UsageText());
    return 2;
  }
  if (argv[0] == "help" || argv[0] == "--help" || argv[0] == "-h" || argv[0] == "/?") {
    WriteText(stdout, UsageText());
    return 0;
  }
  if (argv[0] == "--version") {
    WriteText(stdout, "tallixctl " + ProgramVersion() + "\n");
    return 0;
  }
  const Command* command = nullptr;
  for (const Command& c : Commands())
    if (c.grammar.name == argv[0]) command = &c;
  if (!command) {
    PrintError("неизвестная команда \"" + argv[0] + "\" (список команд: tallixctl --help)");
    return 2;
  }
  const std::vector<std::string> words(argv.begin() + 1, argv.end());
  if (AsksForHelp(words)) {
    WriteText(stdout, "Использование:\n" + CommandUsage(*command));
    return 0;
  }
  try {
    return command->run(ParseArguments(command->grammar, words));
  } catch (const UsageError& e) {
    PrintError(std::string(command->grammar.name) + ": " + e.what() + " (справка: tallixctl " +
               std::string(command->grammar.name) + " --help)");
    return 2;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return 1;
  } catch (...) {
    PrintError("непредвиденный сбой");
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
