// tallixctl import-scheme SCHEME STORE [--catalogue FILE]: replaces the hosts of STORE by the
// units of a Hopvane scheme file, as the window's "Импорт схемы из Hopvane" does. A scheme
// that cannot be read leaves STORE untouched.
#include "base/error.h"
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "ini/private_profile.h"
#include "ini/scheme_import.h"
#include "model/catalogue.h"

namespace tallix {

int ImportSchemeCommand(const Arguments& args) {
  const std::vector<std::string>& positional = args.Operands();
  const std::string catalogue = args.Text("--catalogue", ProgramCatalogueFile());

  TTallix root;
  LoadStoreIfExists(root, positional[1]);
  PrivateProfile profile;
  try {
    ImportScheme(root, profile, positional[0], catalogue);
  } catch (const ESchemeError&) {
    throw;  // names the file already
  } catch (const EHostError&) {
    throw;  // names the catalogue
  } catch (const std::exception& e) {
    // The conversion error of a count says what is wrong, not in which file.
    throw Exception(Format("Файл схемы \"%s\": %s", {positional[0], e.what()}));
  }
  SaveStore(root, positional[1]);
  return 0;
}

}  // namespace tallix
