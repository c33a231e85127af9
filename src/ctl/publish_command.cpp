// tallixctl publish STORE --odbc CONNECTION [--site NAME] [--keep-runs K] [--against OLD]:
// writes the store's tree as one run into an SQL database over ODBC. A saved store keeps no
// marks, so the marks are those against OLD when it is given, and 0 otherwise.
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/publish_store.h"
#include "ctl/store_io.h"
#include "publish/against.h"

namespace tallix {

int PublishCommand(const Arguments& args) {
  if (!args.Has("--odbc")) throw UsageError("не указан --odbc CONNECTION");
  PublishRequest request;
  request.connection = *args.Text("--odbc");
  request.site = args.Text("--site", "");
  request.keepRuns = static_cast<int>(args.Number("--keep-runs", 0));
  if (args.Has("--site") && request.site.empty()) throw UsageError("--site: пустое имя");
  const std::string store = args.Operand(0);
  TTallix root;
  LoadStore(root, store);
  if (const auto old = args.Text("--against")) {
    TTallix before;
    LoadStore(before, *old);
    publish::MarkAgainst(root, before);
  }
  WriteText(stdout, PublishSummaryText(PublishStore(root, store, request)));
  return 0;
}

}  // namespace tallix
