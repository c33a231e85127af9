// The reports made without an office program, on the generated tree of the report tests:
// hosts x 10 classes x 10 properties x 4 lines (1,000 hosts: 400,000 lines), some lines
// added or changed since the survey before. The 100-host runs show that the cost is linear.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "report/csv_report.h"
#include "report/html_report.h"
#include "report_trees.h"

namespace tallix {
namespace {

const TTallix& ReportTree(int hosts) {
  static std::map<int, std::unique_ptr<TTallix>> trees;
  auto& t = trees[hosts];
  if (!t) t = testing::GeneratedTree(hosts);
  return *t;
}

void BM_HtmlReport(benchmark::State& state) {
  const TTallix& tree = ReportTree(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string html = HtmlReport(tree, "22.12.2026");
    bytes = html.size();
    benchmark::DoNotOptimize(html.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_CsvReport(benchmark::State& state) {
  const TTallix& tree = ReportTree(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string csv = CsvReport(tree);
    bytes = csv.size();
    benchmark::DoNotOptimize(csv.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_HtmlReport)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvReport)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallix
