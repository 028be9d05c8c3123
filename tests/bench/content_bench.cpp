// Loading the shipped content, and folding charm modifiers (read by every
// scoring) with and without the kept results.
#include <benchmark/benchmark.h>

#include "content/catalog.hpp"
#include "content/charm_modifiers.hpp"
#include "content/registry.hpp"

namespace {

using namespace jamboree::content;

// Loading is timed against a registry that is cleared and filled once beforehand, so registration
// stays out of the figure. The other two benchmarks get the modifiers of the same five charms and
// one trophy, one by folding resolved records directly and one by passing ids to charmModifiers,
// so their times compare directly.
void LoadAllContent(benchmark::State& state) {
  clearRegistry();
  registerEmbeddedDocuments();
  for (auto _ : state) benchmark::DoNotOptimize(loadContent());
}
BENCHMARK(LoadAllContent)->Unit(benchmark::kMillisecond);

const std::vector<std::string> kCharms{"adobe-walls", "homestead", "russian-roulette", "dinner-bell", "hall-of-mirrors"};

void FoldCharmModifiers(benchmark::State& state) {
  const Content& c = gameContent();
  std::vector<const Charm*> charms;
  // Ids are resolved before the loop, so only the fold is timed.
  for (const std::string& id : kCharms) charms.push_back(c.charms.find(id));
  // The lookup is dereferenced at once, so this id must exist in the content.
  const Trophy& horn = *c.trophies.find("saddle-horn");
  ModifierSource trophy{&horn.words, horn.suit, horn.pair, std::nullopt};
  for (auto _ : state) benchmark::DoNotOptimize(foldCharmModifiers(charms, &trophy, 1));
}
BENCHMARK(FoldCharmModifiers);

void KeptCharmModifiers(benchmark::State& state) {
  const Content& c = gameContent();
  for (auto _ : state) benchmark::DoNotOptimize(charmModifiers(c, kCharms, std::string("saddle-horn")));
}
BENCHMARK(KeptCharmModifiers);

}  // namespace
