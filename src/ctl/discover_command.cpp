// tallixctl discover RANGE [--port N] [--timeout MS] [--parallel N] [--add STORE]
//                          [--catalogue FILE]
// Probes every address of RANGE on one TCP port (135, which WMI needs) and prints those that
// answer, one a line: the address, then a tab and its DNS name when it has one. With --add the
// answering hosts join STORE with the catalogue's classes, all enabled, unless STORE already
// has a host of that name or address. Ctrl+C stops the probes; what was found still counts.
#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>

#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/console_stop.h"
#include "ctl/store_io.h"
#include "files/program_folder.h"
#include "model/catalogue.h"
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

DiscoverArguments ReadDiscoverArguments(const Arguments& args) {
  DiscoverArguments out;
  out.range = args.Operand(0);
  out.options.port = static_cast<uint16_t>(args.Number("--port", out.options.port));
  out.options.timeoutMs = static_cast<int>(args.Number("--timeout", out.options.timeoutMs));
  // A console run may use every slot.
  out.options.parallel = static_cast<int>(args.Number("--parallel", net::kMaxSweepParallel));
  out.store = args.Text("--add");
  out.catalogue = args.Text("--catalogue");
  return out;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Host names are compared as DNS compares them: Latin letters in any case.
bool SameHostName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool StoreHas(const TTallix& root, const std::string& name) {
  for (const TContainer* host : root.Children())
    if (SameHostName(host->Name, name)) return true;
  return false;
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

  // The store is read before the probes, so that a store that cannot be read stops at once.
  TTallix root;
  if (a.store) LoadStoreIfExists(root, *a.store);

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
  WriteText(stderr, "ответили по TCP " + std::to_string(a.options.port) + ": " +
                        std::to_string(hits.size()) + " из " + std::to_string(targets.size()) +
                        (stop.Requested() ? " (прервано)" : "") + "\n");
  if (!a.store) return 0;

  // Added in the order of the range, as the window's rows would be listed.
  std::map<std::string, size_t> order;
  for (size_t i = 0; i < targets.size(); ++i) order.emplace(targets[i], i);
  auto rank = [&](const net::SweepHit& h) {
    const auto it = order.find(h.address);
    return it == order.end() ? targets.size() : it->second;
  };
  std::stable_sort(hits.begin(), hits.end(), [&](const net::SweepHit& x, const net::SweepHit& y) {
    return rank(x) < rank(y);
  });
  const std::string catalogue = a.catalogue ? *a.catalogue : ProgramFolder() + "WMI.lst";
  size_t added = 0;
  for (const net::SweepHit& hit : hits) {
    const std::string& name = hit.dnsName.empty() ? hit.address : hit.dnsName;
    if (StoreHas(root, name) || StoreHas(root, hit.address)) continue;
    auto* host = root.Add<THost>();
    host->Name = name;
    host->Caption = name;
    host->SetDescription(hit.address);
    host->Enabled = true;
    // A catalogue that cannot be read stops here, before the store is touched.
    LoadPropertyList(*host, catalogue);
    for (TContainer* item : host->Children()) item->Enabled = true;
    ++added;
  }
  SaveStore(root, *a.store);
  WriteText(stderr, "добавлено в " + *a.store + ": " + std::to_string(added) + "\n");
  return 0;
}

}  // namespace tallix
