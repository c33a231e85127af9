// tallixctl import TEXT STORE: the open text form into the store file.
#include "ctl/command_tree.h"
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "files/file_errors.h"
#include "files/files.h"
#include "store/store.h"

namespace tallix {

int ImportCommand(const Arguments& args) {
  const std::string& text = args.Operand(0);
  const std::string& store = args.Operand(1);
  // The window ignores a missing file; here it would silently rewrite the store unchanged.
  if (!FileExists(text))
    throw EFOpenError(Format("Не удается открыть файл \"%s\". %s", {text, WhyNotAFile(text)}));
  RefuseOutputOverInput(text, store);
  // Held from before the read until after the write, so that no other writer's tree is lost.
  const FileLock lock = LockStore(store);
  CommandTree tree;
  TTallix& root = *tree;
  // The root's own settings (User, Limit) stay as the store has them unless the text names them.
  // Only those are read: the import replaces every host, so the old ones are neither read nor
  // given room while the text is (a failed import leaves the store file as it was).
  LoadStoreSettingsIfExists(root, store);
  try {
    ImportFromFile(root, text, false);
  } catch (const EFOpenError&) {
    throw;
  } catch (const std::exception& e) {
    throw Exception(Format("Текстовый файл \"%s\": %s", {text, e.what()}));
  }
  SaveStore(root, store);
  return 0;
}

}  // namespace tallix
