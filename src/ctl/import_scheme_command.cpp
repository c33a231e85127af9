// tallixctl import-scheme SCHEME STORE [--catalogue FILE] [--allow-empty]: replaces the hosts
// of STORE by the units of a Hopvane scheme file, as the window's "Импорт схемы из Hopvane"
// does, and prints how many it imported. A scheme that cannot be read leaves STORE untouched,
// and so does one that would replace the hosts by none, unless --allow-empty.
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/store_io.h"
#include "ini/private_profile.h"
#include "ini/scheme_import.h"
#include "model/catalogue.h"
#include "store/store.h"

namespace tallix {

int ImportSchemeCommand(const Arguments& args) {
  const std::string& scheme = args.Operand(0);
  const std::string& store = args.Operand(1);
  const std::string catalogue = args.Text("--catalogue", ProgramCatalogueFile());
  const EmptyScheme empty = args.Has("--allow-empty") ? EmptyScheme::Allow : EmptyScheme::Refuse;

  // Held from before the read until after the write, so that no other writer's tree is lost.
  const FileLock lock = LockStore(store);
  TTallix root;
  LoadStoreIfExists(root, store);
  PrivateProfile profile;
  size_t imported = 0;
  try {
    imported = ImportScheme(root, profile, scheme, catalogue, empty);
  } catch (const EEmptySchemeError& e) {
    throw Exception(std::string(e.what()) +
                    "\nБаза не изменена. Чтобы все же очистить ее, укажите --allow-empty.");
  }
  SaveStore(root, store);
  WriteText(stdout, "Импортировано узлов: " + std::to_string(imported) + "\n");
  return 0;
}

}  // namespace tallix
