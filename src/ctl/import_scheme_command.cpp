// tallixctl import-scheme SCHEME STORE [--catalogue FILE]: replaces the hosts of STORE by the
// units of a Hopvane scheme file, as the window's "Импорт схемы из Hopvane" does. A scheme
// that cannot be read leaves STORE untouched.
#include "ctl/commands.h"
#include "ctl/store_file.h"
#include "files/program_folder.h"
#include "ini/private_profile.h"
#include "ini/scheme_import.h"

namespace tallix {

int ImportSchemeCommand(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string catalogue;
  bool hasCatalogue = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    if (a == "--catalogue") {
      if (i + 1 == args.size()) throw UsageError("--catalogue needs a file name");
      value = args[++i];
    } else if (a.rfind("--catalogue=", 0) == 0) {
      value = a.substr(12);
    } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
      throw UsageError("unknown option " + a);
    } else {
      positional.push_back(a);
      continue;
    }
    if (hasCatalogue) throw UsageError("--catalogue given twice");
    if (value.empty()) throw UsageError("--catalogue needs a file name");
    catalogue = value;
    hasCatalogue = true;
  }
  if (positional.size() != 2) throw UsageError("import-scheme takes SCHEME STORE");
  if (!hasCatalogue) catalogue = ProgramFolder() + "WMI.lst";

  TTallix root;
  LoadStoreIfExists(root, positional[1]);
  PrivateProfile profile;
  ImportScheme(root, profile, positional[0], catalogue);
  SaveStore(root, positional[1]);
  return 0;
}

}  // namespace tallix
