// The run archive over the headless object database and zlib: keeping a run
// (its summary, gzip, one batch over both stores) into an archive of 1,000
// runs, and listing the 1,000 summaries. The browser's figures come from the
// save lab: node tests/bench/archive_bench.mjs
#include <benchmark/benchmark.h>

#include "../rules/archive_fixture.hpp"
#include "../rules/played_run.hpp"
#include "rules/run/run_json.hpp"

namespace {

using namespace jamboree::rules;

constexpr int kArchived = 1000;

struct Filled : testing::ArchiveBench {
  Filled() {
    for (int i = 0; i < kArchived; ++i) archive->keepRun(testing::playedRun(*catalog, i), false, {});
    settle();
  }
};

void BM_KeepRun(benchmark::State& state) {
  Filled f;
  int next = kArchived;
  for (auto _ : state) {
    Run run = testing::playedRun(*f.catalog, next++);
    bool kept = false;
    f.archive->keepRun(run, false, [&] { kept = true; });
    f.settle();
    benchmark::DoNotOptimize(kept);
  }
  state.counters["runBytes"] = static_cast<double>(runToJson(testing::playedRun(*f.catalog, 1)).dump().size());
  state.counters["gzipBytes"] = static_cast<double>(f.store(kRunsStore).begin()->second.size());
}
BENCHMARK(BM_KeepRun)->Unit(benchmark::kMicrosecond);

void BM_ListRuns1000(benchmark::State& state) {
  Filled f;
  for (auto _ : state) {
    std::size_t listed = 0;
    f.archive->listRuns([&](std::vector<Json> s) { listed = s.size(); });
    f.settle();
    if (listed != kArchived) state.SkipWithError("not every run listed");
  }
}
BENCHMARK(BM_ListRuns1000)->Unit(benchmark::kMillisecond);

}  // namespace
