// tallixctl add STORE NAME [CAPTION] [--catalogue FILE]: a new host with the catalogue's
// classes, everything enabled so that the next survey finds something. A name that STORE
// already has (SameHostName) is skipped.
#include <exception>

#include "base/error.h"
#include "ctl/command_tree.h"
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/store_io.h"
#include "files/files.h"
#include "files/replacing_file.h"
#include "model/catalogue.h"
#include "model/host_names.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix {

namespace {

void ReportSkipped(const std::string& host, const std::string& store) {
  // Not an error: a script that adds its list of names again changes nothing.
  WriteText(stderr, "Узел \"" + host + "\" уже есть в \"" + store +
                        "\", пропущен.\nДобавлено: 0, пропущено: 1\n");
}

// The store does not exist yet: a tree of the one host.
void AddToNewStore(const NewHost& host, const std::string& catalogue, const std::string& store) {
  CommandTree tree;
  TTallix& root = *tree;
  // A missing store is no error; a folder by its name is.
  LoadStoreIfExists(root, store);
  AddCatalogueHost(root, host, ReadCatalogue(catalogue, true));
  SaveStore(root, store);
}

// The store is read a host at a time and written again as it is read, with the new host last:
// no more than one host is held. Returns false, leaving the store as it was, when the store has
// the host already.
bool AddToStore(const NewHost& host, const std::string& catalogue, const std::string& store) {
  // A catalogue that cannot be read, or that is no catalogue, stops the command before the store
  // is touched, but only after the store read: its errors come first, as when the whole tree is
  // read before.
  std::string classes;
  std::exception_ptr badCatalogue;
  try {
    classes = ReadCatalogue(catalogue, true);
  } catch (...) {
    badCatalogue = std::current_exception();
  }
  struct Skipped {};
  bool found = false;
  std::string had;
  TTallix root;
  TTallix coder;  // the codec of the file written (root's is set anew by the read)
  UseStoreCodec(coder);
  try {
    ReplaceFileStreaming(store, [&](ByteSink& file) {
      (*coder.OnCode().StreamingEncoder())(
          [&](ByteSink& plain) {
            LoadStoreByHosts(
                root, store, [&] { WriteStreamOpening(root, plain); },
                [&] {
                  for (const TContainer* c : root.Children())
                    if (!found && SameHostName(c->Name, host.name)) {
                      found = true;
                      had = c->Name;
                    }
                  // The rest of the store is still read: an error in it is still reported.
                  if (!found) WriteStreamChildren(root, plain);
                });
            if (badCatalogue) std::rethrow_exception(badCatalogue);
            if (found) throw Skipped{};
            AddCatalogueHost(root, host, classes);
            WriteStreamChildren(root, plain);
            WriteStreamEnd(plain);
          },
          file);
    });
  } catch (const Skipped&) {
    ReportSkipped(had, store);
    return false;
  }
  return true;
}

}  // namespace

int AddCommand(const Arguments& args) {
  const std::string& store = args.Operand(0);
  const NewHost host{args.Operand(1), args.OperandCount() == 3 ? args.Operand(2) : args.Operand(1),
                       "", true};
  const std::string catalogue = args.Text("--catalogue", ProgramCatalogueFile());

  const FileLock lock = LockStore(store);
  if (!FileExists(store)) {
    AddToNewStore(host, catalogue, store);
  } else if (!AddToStore(host, catalogue, store)) {
    return 0;
  }
  WriteText(stderr, "Добавлено: 1, пропущено: 0\n");
  return 0;
}

}  // namespace tallix
