#include "net/directory_source.h"

namespace tallix::net {

void DirectorySource::Run(HostSink& sink) {
  const std::unique_ptr<DirectorySession> session = makeSession_();
  std::vector<DirectoryComputer> computers;
  DirectoryProgress progress;
  progress.stopRequested = [&sink] { return sink.StopRequested(); };
  progress.onRows = [&computers](std::vector<DirectoryComputer>&& rows) {
    computers.insert(computers.end(), std::make_move_iterator(rows.begin()),
                     std::make_move_iterator(rows.end()));
  };
  progress.onFound = [&sink](size_t found) { sink.Progress(found, 0); };
  const DirectoryResult result = ReadDirectory(*session, query_, progress);
  if (result.stopped) return;
  SortComputers(computers);
  for (DirectoryComputer& c : computers)
    sink.Row({std::move(c.name), std::move(c.description), kDirectoryProvider, false});
}

}  // namespace tallix::net
