// tallixctl add STORE NAME [CAPTION] [--catalogue FILE]: a new host with the catalogue's
// classes, everything enabled so that the next survey finds something.
#include "base/error.h"
#include "ctl/commands.h"
#include "ctl/store_file.h"
#include "files/files.h"
#include "files/program_folder.h"
#include "model/catalogue.h"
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

// Any file reads as a catalogue, but a host without classes surveys nothing: a file with no
// section, or with NUL bytes (a store, say), was given by mistake.
void CheckIsCatalogue(const TContainer& host, const std::string& file) {
  std::string bytes;
  if (ReadWholeFile(file, bytes) && bytes.find('\0') != std::string::npos)
    throw Exception("Файл WMI свойств не текстовый (в нем есть нулевые байты):\n\r" + file);
  if (host.ChildCount() == 0)
    throw Exception("В файле WMI свойств нет ни одного раздела [класс]:\n\r" + file);
}

}  // namespace

int AddCommand(const std::vector<std::string>& args) {
  const AddArguments a = ParseAddArguments(args);
  const std::string& store = a.positional[0];
  const std::string& name = a.positional[1];
  const std::string catalogue = a.hasCatalogue ? a.catalogue : ProgramFolder() + "WMI.lst";

  const FileLock lock = LockStore(store);
  TTallix root;
  LoadStoreIfExists(root, store);
  auto* host = root.Add<THost>();
  host->Name = name;
  host->Caption = a.positional.size() == 3 ? a.positional[2] : name;
  host->Enabled = true;
  // A catalogue that cannot be read, or that is no catalogue, stops here, before the store is
  // touched.
  LoadPropertyList(*host, catalogue);
  CheckIsCatalogue(*host, catalogue);
  for (TContainer* item : host->Children()) item->Enabled = true;
  SaveStore(root, store);
  return 0;
}

}  // namespace tallix
