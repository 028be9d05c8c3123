// Whole fights played by the simple scripted player, from the first spin to
// the outlaw's fall or the player's bust, with the shipped content.
//   build/native/tests/bench/fight_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "rules/fight/fight.hpp"
#include "rules/fight/scripted_player.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/run/first_fight.hpp"

namespace {

using namespace jamboree::rules;

CatalogPtr shipped() {
  static CatalogPtr catalog = [] {
    jamboree::content::clearRegistry();
    jamboree::content::registerEmbeddedDocuments();
    return catalogFromContent(jamboree::content::loadContent());
  }();
  return catalog;
}

// Fights against outlaw `range(0)` with the starting bag, a new seed each.
void WholeFights(benchmark::State& state) {
  CatalogPtr catalog = shipped();
  int outlaw = static_cast<int>(state.range(0));
  std::int32_t seed = 1;
  long steps = 0, won = 0;
  for (auto _ : state) {
    RunPtr run = startFight(std::make_shared<const Run>(firstFightRun(seed++, *catalog)), outlaw, Omen{}, *catalog);
    for (int i = 0; i < 5000 && inFight(*run); ++i) {
      RunPtr next = scriptedStep(run, *catalog);
      if (next == run) break;
      run = next;
      ++steps;
    }
    won += run->phase == "map" || run->phase == "won";
    benchmark::DoNotOptimize(run);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
  state.counters["won"] = benchmark::Counter(static_cast<double>(won), benchmark::Counter::kAvgIterations);
}
BENCHMARK(WholeFights)->Arg(0)->Arg(3)->ArgNames({"outlaw"})->Unit(benchmark::kMicrosecond);

}  // namespace
