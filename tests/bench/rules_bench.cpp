// Spins and scored lines on a grown machine (5 reels, 5 rows) with a full bag.
//   build/native/tests/bench/rules_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include "../rules/fixture_catalog.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/machine.hpp"

namespace {

using namespace jamboree::rules;

// The starting bag and two copies of every other symbol a bag can hold.
Run grownRun(const Catalog& catalog) {
  Run run = testing::fixtureRun(catalog);
  for (const auto& symbol : catalog.symbols) {
    if (symbol.rarity == "token") continue;
    for (int i = 0; i < 2; ++i) run.bag.push_back({run.nextUid++, symbol.id, 0, 0, std::nullopt, std::nullopt});
  }
  run.reels = 5;
  run.rows = 5;
  run.grid.assign(25, std::nullopt);
  run.coins = 999;
  return run;
}

void Spins(benchmark::State& state) {
  auto catalog = testing::fixtureCatalog();
  RunPtr start = std::make_shared<const Run>(grownRun(*catalog));
  std::int32_t seed = 1;
  for (auto _ : state) {
    auto run = std::make_shared<Run>(*start);
    run->seed = seed++;
    benchmark::DoNotOptimize(spin(run, *catalog));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bag"] = static_cast<double>(start->bag.size());
}
BENCHMARK(Spins);

// Every line shape of the 5-by-5 grid (259) scored with the run's random state.
void ScoredLines(benchmark::State& state) {
  auto catalog = testing::fixtureCatalog();
  RunPtr spun = spin(std::make_shared<const Run>(grownRun(*catalog)), *catalog);
  auto lines = allLines({spun->reels, spun->rows});
  ScoreContext ctx = scoreContextOf(*spun, *catalog);
  ctx.explain = state.range(0) != 0;
  RandomHolder rng{spun->seed};
  ctx.rng = &rng;
  for (auto _ : state)
    for (const auto& line : lines) benchmark::DoNotOptimize(scoreLine(spun->grid, line, spun->rows, ctx, *catalog));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(lines.size()));
}
BENCHMARK(ScoredLines)->Arg(0)->Arg(1)->ArgNames({"explain"});

// What the HUD asks for on every change of the run: every line scored twice.
void CellRanges(benchmark::State& state) {
  auto catalog = testing::fixtureCatalog();
  RunPtr spun = spin(std::make_shared<const Run>(grownRun(*catalog)), *catalog);
  for (auto _ : state) benchmark::DoNotOptimize(cellRanges(*spun, *catalog));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CellRanges);

}  // namespace
