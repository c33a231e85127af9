// tallixctl export STORE TEXT: the store file in the open text form.
#include "ctl/commands.h"
#include "ctl/store_file.h"
#include "store/store.h"

namespace tallix {

int ExportCommand(const std::vector<std::string>& args) {
  ExpectArgumentCount(args, 2);
  RefuseOutputOverInput(args[0], args[1]);
  TTallix root;
  LoadStore(root, args[0]);
  ExportToFile(root, args[1], false);
  return 0;
}

}  // namespace tallix
