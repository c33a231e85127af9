// tallixctl add STORE NAME [CAPTION] [--catalogue FILE]: a new host with the catalogue's
// classes, everything enabled so that the next survey finds something. A name that STORE
// already has (SameHostName) is skipped.
#include "base/error.h"
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/store_file.h"
#include "model/catalogue.h"
#include "model/host_names.h"
#include "store/store.h"

namespace tallix {

namespace {

struct AddArguments {
  std::vector<std::string> positional;  // STORE NAME [CAPTION]
  std::string catalogue;
  bool hasCatalogue = false;
};

AddArguments ParseAddArguments(const std::vector<std::string>& args) {
  AddArguments out;
  const std::string option = "--catalogue";
  auto setCatalogue = [&](const std::string& file) {
    if (out.hasCatalogue) throw UsageError("--catalogue given twice");
    out.catalogue = file;
    out.hasCatalogue = true;
  };
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a == option) {
      if (i + 1 == args.size()) throw UsageError("--catalogue needs a file name");
      setCatalogue(args[++i]);
    } else if (options && a.rfind(option + "=", 0) == 0) {
      setCatalogue(a.substr(option.size() + 1));
    } else if (options && a.size() > 2 && a.rfind("--", 0) == 0) {
      throw UsageError("unknown option " + a);
    } else {
      out.positional.push_back(a);
    }
  }
  if (out.positional.size() < 2 || out.positional.size() > 3)
    throw UsageError("add takes STORE NAME [CAPTION]");
  if (out.hasCatalogue && out.catalogue.empty()) throw UsageError("--catalogue needs a file name");
  return out;
}

}  // namespace

int AddCommand(const std::vector<std::string>& args) {
  const AddArguments a = ParseAddArguments(args);
  const std::string& store = a.positional[0];
  const std::string& name = a.positional[1];
  const std::string catalogue = a.hasCatalogue ? a.catalogue : ProgramCatalogueFile();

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
  AddCatalogueHost(root, {name, a.positional.size() == 3 ? a.positional[2] : name, "", true},
                   classes);
  SaveStore(root, store);
  WriteText(stderr, "Добавлено: 1, пропущено: 0\n");
  return 0;
}

}  // namespace tallix
