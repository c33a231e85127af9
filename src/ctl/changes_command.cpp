// tallixctl changes OLD NEW [--csv]: what differs between two stores (a store kept in the
// history and the store of today, say), as text or CSV on stdout.
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "ctl/command_tree.h"
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/store_io.h"
#include "history/tree_changes.h"

namespace tallix {

namespace {

// The changes go to stdout as they are written, a chunk at a time.
class StdoutSink final : public ByteSink {
 public:
  StdoutSink() : ByteSink(kStreamChunk) {}

 private:
  void Drain() override {
    WriteText(stdout, buffer_);
    buffer_.clear();
  }
};

}  // namespace

int ChangesCommand(const Arguments& args) {
  const std::vector<std::string>& files = args.Operands();
  const bool csv = args.Has("--csv");
  CommandTree before;
  LoadStore(*before, files[0]);
  // The new store is compared a host at a time as it is read: one tree is held, not two.
  TreeComparison comparison(*before);
  TTallix after;
  LoadStoreByHosts(after, files[1], [] {}, [&] { comparison.Add(after); });
  const TreeChanges changes = comparison.Finish();
#ifdef _WIN32
  // The CSV ends its lines in CR LF itself: a text-mode stdout would make them CR CR LF.
  if (csv) _setmode(_fileno(stdout), _O_BINARY);
#endif
  StdoutSink out;
  if (csv)
    WriteChangesCsv(changes, out);
  else
    WriteChangesText(changes, out);
  return 0;
}

}  // namespace tallix
