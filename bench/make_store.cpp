// Writes the generated tree of the store benchmarks as a store file, for the command
// benchmarks of scripts/bench-commands.sh: make_store HOSTS FILE [changed]. With "changed", a
// tenth of the hosts differ in one line, so that `changes` and `--against` have work to show.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generated_tree.h"
#include "model/tallix.h"
#include "store/codec.h"
#include "store/store.h"

int main(int argc, char** argv) {
  using namespace tallix;
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_store HOSTS FILE [changed]\n");
    return 2;
  }
  const long hosts = std::strtol(argv[1], nullptr, 10);
  const bool changed = argc > 3 && std::string(argv[3]) == "changed";
  TTallix root;
  UseStoreCodec(root);
  root.User = "admin";
  long counter = 0;
  bench::AddGeneratedHosts(root, hosts, [&](int p, int l) {
    // Lines come host by host, 400 of them a host.
    const bool differs = changed && (counter++ / 400) % 10 == 0 && p == 0 && l == 0;
    return "value " + std::to_string(l) + " of property " + std::to_string(p) +
           (l == 3 ? " в кириллице" : "") + (differs ? " (new)" : "");
  });
  SaveToFile(root, argv[2], true);
  return 0;
}
