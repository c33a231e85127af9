// tallixctl list STORE LISTING: the tree listing, as the window's "Сохранить дерево" writes it.
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "files/files.h"
#include "model/tree_listing.h"

namespace tallix {

int ListCommand(const Arguments& args) {
  RefuseOutputOverInput(args.Operand(0), args.Operand(1));
  TTallix root;
  LoadStore(root, args.Operand(0));
  ReplaceFileAtomically(args.Operand(1), TreeListing(ListingLines(TreeLines(root))));
  return 0;
}

}  // namespace tallix
