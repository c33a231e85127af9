// tallixctl changes OLD NEW [--csv]: what differs between two stores (a store kept in the
// history and the store of today, say), as text or CSV on stdout.
#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/store_io.h"
#include "history/tree_changes.h"

namespace tallix {

int ChangesCommand(const Arguments& args) {
  const std::vector<std::string>& files = args.Operands();
  const bool csv = args.Has("--csv");
  auto before = std::make_unique<TTallix>();
  auto after = std::make_unique<TTallix>();
  LoadStore(*before, files[0]);
  LoadStore(*after, files[1]);
  const TreeChanges changes = CompareTrees(*before, *after);
#ifdef _WIN32
  // The CSV ends its lines in CR LF itself: a text-mode stdout would make them CR CR LF.
  if (csv) _setmode(_fileno(stdout), _O_BINARY);
#endif
  WriteText(stdout, csv ? ChangesCsv(changes) : ChangesText(changes));
#ifdef _WIN32
  // The process ends now, and its heap with it: freeing two trees of a thousand hosts one
  // line at a time would take longer than reading them did.
  (void)before.release();
  (void)after.release();
#endif
  return 0;
}

}  // namespace tallix
