// tallixctl import TEXT STORE: the open text form into the store file.
#include "ctl/command_tree.h"
#include "ctl/commands.h"
#include "ctl/store_io.h"
#include "files/file_errors.h"
#include "files/files.h"
#include "files/replacing_file.h"
#include "store/store.h"

namespace tallix {

namespace {

// Errors of the text (its syntax, or a stream that does not read) name the text file.
template <class Read>
void NamingTheText(const std::string& text, Read&& read) {
  try {
    read();
  } catch (const EFOpenError&) {
    throw;
  } catch (const EFCreateError&) {
    throw;  // the store's own, naming it
  } catch (const EWriteError&) {
    throw;
  } catch (const std::exception& e) {
    throw Exception(Format("Текстовый файл \"%s\": %s", {text, e.what()}));
  }
}

}  // namespace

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
  std::string stream;
  NamingTheText(text, [&] { ReadTextFileAsStream(root, text, false, stream); });
  // The whole text has converted; its stream is read host by host and each host written to the
  // store as the tree's writer writes it, so the tree is never held whole. A stream that fails
  // to read part of the way leaves the store as it was, as a failed write does.
  const TCodeProc::Encoder& encode = *root.OnCode().StreamingEncoder();
  NamingTheText(text, [&] {
    ReplaceFileStreaming(store, [&](ByteSink& file) {
      encode([&](ByteSink& plain) { WriteImportedStream(root, stream, plain); }, file);
    });
  });
  return 0;
}

}  // namespace tallix
