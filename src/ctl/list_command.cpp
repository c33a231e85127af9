// tallixctl list STORE LISTING: the tree listing, as the window's "Сохранить дерево" writes it.
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "files/replacing_file.h"
#include "model/tree_listing.h"

namespace tallix {

int ListCommand(const Arguments& args) {
  const std::string& store = args.Operand(0);
  RefuseOutputOverInput(store, args.Operand(1));
  RequireStore(store);
  // The listing of a host needs nothing of the others: the store is read a host at a time,
  // each written and let go, so no more than one host is held.
  TTallix root;
  ReplaceFileStreaming(args.Operand(1), [&](ByteSink& out) {
    LoadStoreByHosts(root, store, [] {}, [&] { WriteTreeListing(root, out); });
  });
  return 0;
}

}  // namespace tallix
