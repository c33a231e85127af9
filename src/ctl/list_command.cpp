// tallixctl list STORE LISTING: the tree listing, as the window's "Сохранить дерево" writes it.
#include "ctl/command_tree.h"
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "files/replacing_file.h"
#include "model/tree_listing.h"

namespace tallix {

int ListCommand(const Arguments& args) {
  RefuseOutputOverInput(args.Operand(0), args.Operand(1));
  CommandTree tree;
  TTallix& root = *tree;
  LoadStore(root, args.Operand(0));
  ReplaceFileStreaming(args.Operand(1), [&](ByteSink& out) { WriteTreeListing(root, out); });
  return 0;
}

}  // namespace tallix
