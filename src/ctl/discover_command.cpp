// tallixctl discover RANGE [--port N] [--timeout MS] [--parallel N] [--add STORE]
//                          [--catalogue FILE]
// Probes every address of RANGE on one TCP port (135, which WMI needs) and prints those that
// answer, one a line: the address, then a tab and its DNS name when it has one. With --add the
// answering hosts join STORE with the catalogue's classes, all enabled, unless STORE already
// has a host of that name or address. Ctrl+C stops the probes; what was found still counts.
#include <windows.h>

#include <map>
#include <optional>

#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/console_stop.h"
#include "ctl/store_file.h"
#include "model/catalogue.h"
#include "model/host_names.h"
#include "net/address_range.h"
#include "net/tcp_sweep.h"

namespace tallix {

namespace {

struct DiscoverArguments {
  std::string range;
  net::SweepOptions options;
  std::optional<std::string> store;
  std::optional<std::string> catalogue;
};

int NumberOption(const std::string& name, const std::string& text, int low, int high) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < low || value > high)
    throw UsageError(name + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\"");
  return value;
}

DiscoverArguments ParseDiscoverArguments(const std::vector<std::string>& args) {
  DiscoverArguments out;
  std::vector<std::string> positional;
  std::map<std::string, std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 2 && a.rfind("--", 0) == 0) {
      const size_t eq = a.find('=');
      const std::string name = a.substr(0, eq);
      if (name != "--port" && name != "--timeout" && name != "--parallel" && name != "--add" &&
          name != "--catalogue")
        throw UsageError("unknown option " + name);
      if (given.count(name)) throw UsageError(name + " given twice");
      if (eq != std::string::npos) {
        given[name] = a.substr(eq + 1);
      } else {
        if (i + 1 == args.size()) throw UsageError(name + " needs a value");
        given[name] = args[++i];
      }
      if (given[name].empty()) throw UsageError(name + " needs a value");
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 1) throw UsageError("discover takes one RANGE");
  out.range = positional[0];
  if (given.count("--port"))
    out.options.port = static_cast<uint16_t>(NumberOption("--port", given["--port"], 1, 65535));
  if (given.count("--timeout"))
    out.options.timeoutMs = NumberOption("--timeout", given["--timeout"], 1, 60000);
  out.options.parallel = net::kMaxSweepParallel;  // a console run may use every slot
  if (given.count("--parallel"))
    out.options.parallel =
        NumberOption("--parallel", given["--parallel"], 1, net::kMaxSweepParallel);
  if (given.count("--add")) out.store = given["--add"];
  if (given.count("--catalogue")) {
    if (!out.store) throw UsageError("--catalogue goes with --add");
    out.catalogue = given["--catalogue"];
  }
  return out;
}

}  // namespace

int DiscoverCommand(const std::vector<std::string>& args) {
  const DiscoverArguments a = ParseDiscoverArguments(args);
  std::vector<std::string> targets;
  try {
    targets = net::ParseAddressRange(a.range);
  } catch (const net::EAddressRangeError& e) {
    throw UsageError(e.what());
  }

  // The store and the catalogue are read before the probes, so that either stops at once.
  TTallix root;
  std::string classes;
  if (a.store) {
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
