// tallixctl directory [--server HOST] [--port N] [--ldaps] [--base DN]
//                    [--user NAME --password-file FILE] [--max-age DAYS] [--include-disabled]
//                    [--add STORE [--catalogue FILE]]
// The computers of the Active Directory domain, one a line sorted by name: host name,
// operating system, last logon (UTC date) and description, separated by tabs. With --add the
// computers STORE does not hold yet join it with the catalogue's classes, all enabled.
#include <windows.h>

#include "backends/ldap/ldap_session.h"
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/console_stop.h"
#include "ctl/store_io.h"
#include "files/files.h"
#include "model/catalogue.h"
#include "model/host_names.h"
#include "net/directory_reader.h"
#include "store/store.h"

namespace tallix {

namespace {

// The first line of the file, UTF-8, without its line break (and without a BOM an editor put
// in front). The password never comes from the command line, where other users of the
// machine could read it.
std::string ReadPassword(const std::string& file) {
  std::string data, reason;
  if (!ReadWholeFile(file, data, &reason))
    throw Exception("Файл пароля \"" + file + "\" не прочитан: " + reason);
  if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
  const size_t end = data.find_first_of("\r\n");
  std::string password = data.substr(0, end);
  std::fill(data.begin(), data.end(), '\0');
  // An empty password would make a simple bind an unauthenticated one, which some servers
  // answer with success and no rights.
  if (password.empty()) throw Exception("Файл пароля \"" + file + "\": первая строка пуста.");
  return password;
}

// Tabs and line breaks inside a field become blanks: one computer, one line.
std::string Field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

net::DirectoryQuery ReadQuery(const Arguments& args) {
  net::DirectoryQuery q;
  q.server = args.Text("--server", "");
  q.ldaps = args.Has("--ldaps");
  q.port = static_cast<uint16_t>(args.Number("--port", 0));
  q.base = args.Text("--base", "");
  if (const auto user = args.Text("--user")) {
    const auto file = args.Text("--password-file");
    if (!file)
      throw UsageError("--user требует --password-file: пароль не принимается в командной строке");
    q.accountText = *user;
    q.account = net::ParseAccount(*user, ReadPassword(*file));
  }
  if (args.Has("--max-age")) q.maxAgeDays = static_cast<int>(args.Number("--max-age", 0));
  q.includeDisabled = args.Has("--include-disabled");
  return q;
}

// The computers STORE does not hold yet, as enabled hosts; returns how many were added.
size_t AddToStore(const std::vector<net::DirectoryComputer>& computers, TTallix& root,
                  const std::string& catalogueFile, size_t& skipped) {
  const std::string catalogue = ReadCatalogue(catalogueFile, true);
  HostNameSet known;
  for (const TContainer* host : root.Children()) known.Add(host->Name);
  size_t added = 0;
  for (const net::DirectoryComputer& c : computers) {
    if (known.Contains(c.name)) {
      ++skipped;
      continue;
    }
    AddCatalogueHost(root, {c.name, c.name, c.description, true}, catalogue);
    known.Add(c.name);
    ++added;
  }
  return added;
}

}  // namespace

int DirectoryCommand(const Arguments& args) {
  const net::DirectoryQuery query = ReadQuery(args);
  const std::optional<std::string> store = args.Text("--add");

  // The store is locked and read before the listing, so that a store that cannot be had
  // stops at once, and nobody writes it between our read and our write.
  std::optional<FileLock> lock;
  TTallix root;
  if (store) {
    lock.emplace(LockStore(*store));
    LoadStoreIfExists(root, *store);
  }

  std::vector<net::DirectoryComputer> computers;
  ConsoleStop stop;
  net::DirectoryProgress progress;
  progress.stopRequested = [&] { return stop.Requested(); };
  progress.onRows = [&](std::vector<net::DirectoryComputer>&& rows) {
    computers.insert(computers.end(), std::make_move_iterator(rows.begin()),
                     std::make_move_iterator(rows.end()));
  };
  const std::unique_ptr<net::DirectorySession> session = backends::MakeLdapSession();
  const net::DirectoryResult result = net::ReadDirectory(*session, query, progress);
  stop.Remove();

  net::SortComputers(computers);
  std::string out;
  for (const net::DirectoryComputer& c : computers)
    out += Field(c.name) + "\t" + Field(c.operatingSystem) + "\t" + c.lastLogon + "\t" +
           Field(c.description) + "\n";
  WriteText(stdout, out);
  std::fflush(stdout);
  WriteText(stderr, "Компьютеров: " + std::to_string(computers.size()) + " (" + result.server +
                        ", " + result.base + ")" + (result.stopped ? ", прервано" : "") + "\n");
  if (!store) return 0;

  size_t skipped = 0;
  const size_t added =
      AddToStore(computers, root, args.Text("--catalogue", ProgramCatalogueFile()), skipped);
  SaveStore(root, *store);
  WriteText(stderr, "Добавлено в " + *store + ": " + std::to_string(added) +
                        ", пропущено (уже есть): " + std::to_string(skipped) + "\n");
  return 0;
}

}  // namespace tallix
