// tallixctl discover RANGE [--port N] [--timeout MS] [--parallel N] [--no-names]
//                          [--add STORE [--catalogue FILE]]
// Probes every address of RANGE on one TCP port (135, which WMI needs) and prints those that
// answer, one a line in the order of the range: the address, then a tab and its DNS name when
// it has one within 2 s (none is asked with --no-names). With --add the
// answering hosts join STORE with the catalogue's classes, all enabled, unless STORE already
// has a host of that name or address. Ctrl+C stops the probes; what was found still counts.
#include <windows.h>

#include <map>
#include <optional>

#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/console_stop.h"
#include "ctl/store_io.h"
#include "model/catalogue.h"
#include "model/host_names.h"
#include "net/address_range.h"
#include "net/tcp_sweep.h"
#include "store/store.h"

namespace tallix {

namespace {

struct DiscoverArguments {
  std::string range;
  net::SweepOptions options;
  std::optional<std::string> store;
  std::optional<std::string> catalogue;
};

DiscoverArguments ReadDiscoverArguments(const Arguments& args) {
  DiscoverArguments out;
  out.range = args.Operand(0);
  out.options.port = static_cast<uint16_t>(args.Number("--port", out.options.port));
  out.options.timeoutMs = static_cast<int>(args.Number("--timeout", out.options.timeoutMs));
  // A console run may use every slot.
  out.options.parallel = static_cast<int>(args.Number("--parallel", net::kMaxSweepParallel));
  out.options.reverseNames = !args.Has("--no-names");
  out.store = args.Text("--add");
  out.catalogue = args.Text("--catalogue");
  return out;
}

}  // namespace

int DiscoverCommand(const Arguments& args) {
  const DiscoverArguments a = ReadDiscoverArguments(args);
  std::vector<std::string> targets;
  try {
    targets = net::ParseAddressRange(a.range);
  } catch (const net::EAddressRangeError& e) {
    throw UsageError(e.what());
  }

  // The store and the catalogue are read before the probes, so that either stops at once;
  // the store is held from then until it is written, so that no other writer's tree is lost.
  FileLock lock;
  TTallix root;
  std::string classes;
  if (a.store) {
    lock = LockStore(*a.store);
    LoadStoreIfExists(root, *a.store);
    classes = ReadCatalogue(a.catalogue ? *a.catalogue : ProgramCatalogueFile(), true);
  }

  // The sweep reports in the order of the range, each hit once its name has come or its
  // time is up.
  std::vector<net::SweepHit> hits;
  ConsoleStop stop;
  net::TcpSweep(
      targets, a.options, [&] { return stop.Requested(); }, nullptr,
      [&](const net::SweepHit& hit) {
        WriteText(stdout, hit.address + (hit.dnsName.empty() ? "" : "\t" + hit.dnsName) + "\n");
        std::fflush(stdout);
        hits.push_back(hit);
      });
  stop.Remove();
  WriteText(stderr, std::to_string(hits.size()) + " of " + std::to_string(targets.size()) +
                        " answered on TCP " + std::to_string(a.options.port) +
                        (stop.Requested() ? " (stopped)" : "") + "\n");
  if (!a.store) return 0;

  HostNameSet known;
  for (const TContainer* host : root.Children()) known.Add(host->Name);
  size_t added = 0;
  size_t skipped = 0;
  for (const net::SweepHit& hit : hits) {
    const std::string& name = hit.dnsName.empty() ? hit.address : hit.dnsName;
    if (known.Contains(name) || known.Contains(hit.address)) {
      ++skipped;
      continue;
    }
    AddCatalogueHost(root, {name, name, hit.address, true}, classes);
    known.Add(name);
    ++added;
  }
  // Nothing new: the store stays as it was, byte for byte.
  if (added > 0) SaveStore(root, *a.store);
  WriteText(stderr, "Добавлено в \"" + *a.store + "\": " + std::to_string(added) +
                        ", пропущено (уже есть): " + std::to_string(skipped) + "\n");
  return 0;
}

}  // namespace tallix
