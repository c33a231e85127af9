// Loading hostile or unusual store files: time, and the heap's peak while loading as a multiple
// of the file's size (counter "peak_ratio"; the goal is at most 10 plus a constant). Also the
// tree lines of one class whose properties differ wildly in length.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "generated_tree.h"
#include "heap_peak.h"
#include "model/tallix.h"
#include "model/tree_listing.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix {
namespace {

std::string BenchFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("tallix_load_bench_" + name)).string();
}

// Loads `file` once per round; reports the peak heap above what was in use before.
void LoadRounds(benchmark::State& state, const std::string& file) {
  const double size = static_cast<double>(std::filesystem::file_size(file));
  size_t peak = 0;
  for (auto _ : state) {
    auto root = std::make_unique<TTallix>();
    UseStoreCodec(*root);
    const size_t before = bench::HeapInUse();
    bench::ResetHeapPeak();
    LoadFromFile(*root, file, true);
    peak = std::max(peak, bench::HeapPeak() - before);
    benchmark::DoNotOptimize(root->ChildCount());
    state.PauseTiming();  // freeing the tree is not part of the load
    root.reset();
    state.ResumeTiming();
  }
  state.counters["file_MB"] = size / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_ratio"] = static_cast<double>(peak) / size;
}

// One class with one property of `lines` equal lines: a class with that many instances and a
// constant property.
void BM_LoadEqualLines(benchmark::State& state) {
  const std::string file = BenchFile("equal.dat");
  {
    TTallix root;
    UseStoreCodec(root);
    auto* value = root.Add<THost>()->Add<TItem>()->Add<TValue>();
    const std::string text = state.range(1) ? "GenuineIntel" : "";
    for (int64_t i = 0; i < state.range(0); ++i) value->Values.Add(text);
    SaveToFile(root, file, true);
  }
  LoadRounds(state, file);
}

// Objects with nothing in them, the most objects a byte of the file can hold: hosts, or
// values (which are larger: they have a date).
void BM_LoadEmptyObjects(benchmark::State& state) {
  const std::string file = BenchFile("empty.dat");
  {
    TTallix root;
    UseStoreCodec(root);
    for (int64_t i = 0; i < state.range(0); ++i) {
      if (state.range(1)) {
        root.Add<TValue>();
      } else {
        root.Add<THost>();
      }
    }
    SaveToFile(root, file, true);
  }
  LoadRounds(state, file);
}

// An ordinary tree: hosts x 10 classes x 10 properties x 4 lines.
void BM_LoadOrdinaryTree(benchmark::State& state) {
  const std::string file = BenchFile("ordinary.dat");
  {
    TTallix root;
    UseStoreCodec(root);
    bench::AddGeneratedHosts(root, state.range(0),
                             [](int, int l) { return "value " + std::to_string(l); });
    SaveToFile(root, file, true);
  }
  LoadRounds(state, file);
}

// One class of `range(0)` properties, one of them with `range(0)` lines, the rest with one.
void BM_TreeLinesWideClass(benchmark::State& state) {
  TTallix root;
  auto* item = root.Add<THost>()->Add<TItem>();
  for (int64_t p = 0; p < state.range(0); ++p) {
    auto* value = item->Add<TValue>();
    value->Caption = "P" + std::to_string(p);
    value->Values.Add("v");
    if (p == 0)
      for (int64_t l = 1; l < state.range(0); ++l) value->Values.Add("line " + std::to_string(l));
    value->AfterLoading();
  }
  for (auto _ : state) benchmark::DoNotOptimize(TreeLines(root).size());
}

BENCHMARK(BM_LoadEqualLines)
    ->Args({1000000, 0})
    ->Args({1100000, 0})  // just past a power of two: no list may double there
    ->Args({1000000, 1})
    ->Args({4000000, 0})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEmptyObjects)
    ->Args({1000000, 0})
    ->Args({1100000, 0})
    ->Args({1000000, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOrdinaryTree)->Arg(1000)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeLinesWideClass)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallix
