// tallixctl export STORE TEXT: the store file in the open text form.
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "files/replacing_file.h"
#include "store/store.h"

namespace tallix {

int ExportCommand(const Arguments& args) {
  const std::string& store = args.Operand(0);
  RefuseOutputOverInput(store, args.Operand(1));
  RequireStore(store);
  // The text of each host is made from that host alone: the store is read a host at a time,
  // so no more than one host is held.
  TTallix root;
  ReplaceFileStreaming(args.Operand(1), [&](ByteSink& text) {
    LoadStoreByHosts(
        root, store, [&] { WriteTreeTextOpening(root, text); },
        [&] { WriteTreeTextChildren(root, text); });
    WriteTreeTextEnd(text);
  });
  return 0;
}

}  // namespace tallix
