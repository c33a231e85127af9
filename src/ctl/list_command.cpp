// tallixctl list STORE LISTING: the tree listing, as the window's "Сохранить дерево" writes it.
#include "ctl/commands.h"
#include "ctl/store_file.h"
#include "files/files.h"
#include "model/tree_listing.h"

namespace tallix {

int ListCommand(const std::vector<std::string>& args) {
  ExpectArgumentCount(args, 2);
  RefuseOutputOverInput(args[0], args[1]);
  TTallix root;
  LoadStore(root, args[0]);
  ReplaceFileAtomically(args[1], TreeListing(ListingLines(TreeLines(root))));
  return 0;
}

}  // namespace tallix
