// Whole fights per second in the web build, under node (Google Benchmark
// does not build for the web; this times the same fights as fight_bench):
//   node --no-experimental-fetch build/web/tools/fightbench/fight_bench_web.js [fights] [outlaw]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "rules/fight/fight.hpp"
#include "rules/fight/scripted_player.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/run/first_fight.hpp"

int main(int argc, char** argv) {
  using namespace jamboree::rules;
  int fights = argc > 1 ? std::atoi(argv[1]) : 2000;
  int outlaw = argc > 2 ? std::atoi(argv[2]) : 0;
  jamboree::content::registerEmbeddedDocuments();
  CatalogPtr catalog = catalogFromContent(jamboree::content::loadContent());
  long steps = 0, won = 0;
  auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < fights; ++n) {
    RunPtr run = startFight(std::make_shared<const Run>(firstFightRun(n + 1, *catalog)), outlaw, Omen{}, *catalog);
    for (int i = 0; i < 5000 && inFight(*run); ++i) {
      RunPtr next = scriptedStep(run, *catalog);
      if (next == run) break;
      run = next;
      ++steps;
    }
    won += run->phase == "map" || run->phase == "won";
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d fights against outlaw %d in %.3f s: %.0f fights/s, %.1f steps and %.0f%% won a fight\n", fights, outlaw,
              seconds, fights / seconds, static_cast<double>(steps) / fights, 100.0 * won / fights);
  return 0;
}
