// tallixctl export STORE TEXT: the store file in the open text form.
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "store/store.h"

namespace tallix {

int ExportCommand(const Arguments& args) {
  RefuseOutputOverInput(args.Operand(0), args.Operand(1));
  TTallix root;
  LoadStore(root, args.Operand(0));
  ExportToFile(root, args.Operand(1), false);
  return 0;
}

}  // namespace tallix
