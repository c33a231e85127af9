// tallixctl add STORE NAME [CAPTION] [--catalogue FILE]: a new host with the catalogue's
// classes, everything enabled so that the next survey finds something.
#include "base/error.h"
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "files/files.h"
#include "files/program_folder.h"
#include "model/catalogue.h"
#include "store/store.h"

namespace tallix {

namespace {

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

int AddCommand(const Arguments& args) {
  const std::string& store = args.Operand(0);
  const std::string& name = args.Operand(1);
  const std::string catalogue = args.Text("--catalogue", ProgramFolder() + "WMI.lst");

  const FileLock lock = LockStore(store);
  TTallix root;
  LoadStoreIfExists(root, store);
  auto* host = root.Add<THost>();
  host->Name = name;
  host->Caption = args.OperandCount() == 3 ? args.Operand(2) : name;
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
