// Whole runs per second in the web build, under node (Google Benchmark does
// not build for the web; this plays the same runs as sim_bench's WholeRuns,
// one run a seed from seed 1):
//   node --no-experimental-fetch build/web/tools/fightbench/sim_bench_web.js [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/flow/run_rules.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/sim/simulation.hpp"

int main(int argc, char** argv) {
  using namespace jamboree::rules;
  int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  if (runs < 1) {
    std::fprintf(stderr, "usage: sim_bench_web [runs, at least 1]\n");
    return 2;
  }
  jamboree::content::registerEmbeddedDocuments();
  CatalogPtr catalog = catalogFromContent(jamboree::content::loadContent());
  FightRules fight = gameFightRules();
  RunRules rules = gameRunRules();
  long long spins = 0;
  auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < runs; ++n) {
    SimOptions options;
    options.runs = 1;
    options.seed = n + 1;
    spins += simulate(options, catalog, fight, rules).spins;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d runs in %.3f s: %.1f runs/s, %.0f us a run, %.1f spins a run\n", runs, seconds, runs / seconds,
              seconds * 1e6 / runs, static_cast<double>(spins) / runs);
  return 0;
}
