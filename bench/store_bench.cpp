// Store file and text form on a generated tree of hosts x 10 classes x 10 properties x 4
// lines (1,000 hosts: 400,000 lines), and the after-loading step on 100,000 equal lines.
// The 10,000-host runs show that the cost grows linearly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "generated_tree.h"
#include "model/tallix.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix {
namespace {

// The fourth line of each property carries Cyrillic text, so the benchmarks on this tree handle
// non-ASCII lines as well as plain ones.
std::unique_ptr<TTallix> MakeTree(int hosts) {
  auto root = std::make_unique<TTallix>();
  UseStoreCodec(*root);
  root->User = "admin";
  bench::AddGeneratedHosts(*root, hosts, [](int p, int l) {
    return "value " + std::to_string(l) + " of property " + std::to_string(p) +
           (l == 3 ? " в кириллице" : "");
  });
  return root;
}

const TTallix& Tree(int hosts) {
  // The library may call a benchmark several times while it settles the number of rounds, so a
  // tree is built once per host count and kept until the program ends. Map nodes don't move, so a
  // reference handed out stays valid when another size is added.
  static std::map<int, std::unique_ptr<TTallix>> trees;
  auto& t = trees[hosts];
  if (!t) t = MakeTree(hosts);
  return *t;
}

std::string BenchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void BM_StoreSave(benchmark::State& state) {
  const TTallix& tree = Tree(static_cast<int>(state.range(0)));
  const std::string file = BenchFile("tallix_bench_db.dat");
  for (auto _ : state) SaveToFile(tree, file, true);
  // Taken after the loop, when the last round's file is complete.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

void BM_StoreLoad(benchmark::State& state) {
  const std::string file = BenchFile("tallix_bench_db.dat");
  // Writing the file here, outside the timed loop, lets this benchmark run alone under a filter
  // and replaces a file left by a run of another size.
  SaveToFile(Tree(static_cast<int>(state.range(0))), file, true);
  for (auto _ : state) {
    TTallix root;
    UseStoreCodec(root);
    LoadFromFile(root, file, true);
    benchmark::DoNotOptimize(root.ChildCount());
    state.PauseTiming();  // freeing the tree is not part of the load
    // The destructor runs after timing resumes, so the tree has to be emptied here or its freeing
    // would count as loading.
    root.Clear();
    state.ResumeTiming();
  }
}

void BM_TextExport(benchmark::State& state) {
  const TTallix& tree = Tree(static_cast<int>(state.range(0)));
  const std::string file = BenchFile("tallix_bench_tree.txt");
  for (auto _ : state) ExportToFile(tree, file, false);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

void BM_TextImport(benchmark::State& state) {
  const std::string file = BenchFile("tallix_bench_tree.txt");
  // As in the load benchmark, the input is made afresh and untimed.
  ExportToFile(Tree(static_cast<int>(state.range(0))), file, false);
  for (auto _ : state) {
    TTallix root;
    ImportFromFile(root, file, false);
    benchmark::DoNotOptimize(root.ChildCount());
    state.PauseTiming();
    root.Clear();
    state.ResumeTiming();
  }
}

// Each round needs a new value, since the step under test works on lines just added; filling it is
// kept out of the time.
void BM_AfterLoadingEqualLines(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TValue value;
    for (int i = 0; i < state.range(0); ++i) value.Values.Add("same line");
    state.ResumeTiming();
    value.AfterLoading();
    benchmark::DoNotOptimize(value.Values.Hash(0));
  }
}

BENCHMARK(BM_StoreSave)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreLoad)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextExport)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextImport)->Arg(1000)->Unit(benchmark::kMillisecond);
// Ten times the lines should take about ten times as long; a step comparing each line with all
// others would take about a hundred times.
BENCHMARK(BM_AfterLoadingEqualLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Ten times the tree, a few rounds only.
BENCHMARK(BM_StoreSave)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);
// The fixed count replaces the library's own search for enough rounds: 10,000 hosts already mean
// 4,000,000 lines a load.
BENCHMARK(BM_StoreLoad)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextExport)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextImport)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallix
