// tallixctl add STORE NAME [CAPTION] [--catalogue FILE]: a new host with the catalogue's
// classes, everything enabled so that the next survey finds something. A name that STORE
// already has (SameHostName) is skipped.
#include "base/error.h"
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/store_io.h"
#include "model/catalogue.h"
#include "model/host_names.h"
#include "store/store.h"

namespace tallix {

int AddCommand(const Arguments& args) {
  const std::string& store = args.Operand(0);
  const std::string& name = args.Operand(1);
  const std::string catalogue = args.Text("--catalogue", ProgramCatalogueFile());

  const FileLock lock = LockStore(store);
  TTallix root;
  LoadStoreIfExists(root, store);
  // A catalogue that cannot be read, or that is no catalogue, stops here, before the store is
  // touched.
  const std::string classes = ReadCatalogue(catalogue, true);
  for (const TContainer* host : root.Children()) {
    if (!SameHostName(host->Name, name)) continue;
    // Not an error: a script that adds its list of names again changes nothing.
    WriteText(stderr, "Узел \"" + host->Name + "\" уже есть в \"" + store +
                          "\", пропущен.\nДобавлено: 0, пропущено: 1\n");
    return 0;
  }
  AddCatalogueHost(root, {name, args.OperandCount() == 3 ? args.Operand(2) : name, "", true},
                   classes);
  SaveStore(root, store);
  WriteText(stderr, "Добавлено: 1, пропущено: 0\n");
  return 0;
}

}  // namespace tallix
