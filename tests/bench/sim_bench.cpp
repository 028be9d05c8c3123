// Whole runs played by the bot, natively: the cost of a run from the
// gunslinger choice to its end, fights, bonus games and all.
//   build/native/tests/bench/sim_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/flow/run_rules.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/sim/simulation.hpp"

namespace {

using namespace jamboree;

rules::CatalogPtr shipped() {
  static rules::CatalogPtr catalog = [] {
    content::clearRegistry();
    content::registerEmbeddedDocuments();
    return rules::catalogFromContent(content::loadContent());
  }();
  return catalog;
}

void WholeRuns(benchmark::State& state) {
  auto catalog = shipped();
  rules::FightRules fight = rules::gameFightRules();
  rules::RunRules runRules = rules::gameRunRules();
  std::int32_t seed = 1;
  long long spins = 0;
  for (auto _ : state) {
    rules::SimOptions options;
    options.runs = 1;
    options.seed = seed++;
    rules::SimSummary summary = rules::simulate(options, catalog, fight, runRules);
    spins += summary.spins;
    benchmark::DoNotOptimize(summary);
  }
  state.counters["runs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["spins/run"] = static_cast<double>(spins) / static_cast<double>(state.iterations());
}
BENCHMARK(WholeRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
