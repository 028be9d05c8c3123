// The sheet language on the render path: reading the shared sheet (cold and
// from the block cache) and styling a screen of a few hundred nodes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "decl/css/css.hpp"
#include "decl/css/tokens.hpp"

namespace {

using namespace jamboree::css;

const Registry& props() {
  static Registry r = [] {
    Registry out;
    defineSharedProps(out);
    return out;
  }();
  return r;
}

const Variables kHost = {{"--touch-size", "44px"}};

// The shared sheet plus a screen sheet of card-list rules.
std::string screenSheet() {
  std::string text(sharedSheetText());
  text += R"(
.list { flex-direction: column; gap: 8; overflow: scroll; }
.list .card { width: 100%; height: 108; flex-direction: row; transition: scale .1s ease-out; }
.card:pressed { scale: .96; }
.card .name { font-size: 18; font-weight: bold; font-color: var(--gold); }
.card .text { font-size: 14; text-wrap: wrap; }
.card.rare .name { font-color: var(--rarity-rare); }
.card.epic .name { font-color: var(--rarity-epic); }
.card .art { width: 64; height: 64; }
)";
  return text;
}

void BM_CompileSharedSheetCold(benchmark::State& state) {
  std::string text = screenSheet();
  for (auto _ : state) {
    clearBlockCache();
    benchmark::DoNotOptimize(compileSheet(text, kHost, props()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CompileSharedSheetCold)->Unit(benchmark::kMicrosecond);

// Every screen UI reads the shared sheet again: the blocks come from the cache.
void BM_CompileSharedSheetCached(benchmark::State& state) {
  std::string text = screenSheet();
  compileSheet(text, kHost, props());
  for (auto _ : state) benchmark::DoNotOptimize(compileSheet(text, kHost, props()));
}
BENCHMARK(BM_CompileSharedSheetCached)->Unit(benchmark::kMicrosecond);

// A scrolling list of cards: root > list > card (art, name, text) per item.
struct Tree {
  struct Level {
    std::string type;
    std::vector<std::string> classes;
    int parent;
  };
  std::vector<Level> nodes;
  explicit Tree(int cards) {
    nodes.push_back({"panel", {"screen"}, -1});
    nodes.push_back({"panel", {"list", "shared-scroll"}, 0});
    const char* rarities[] = {"common", "rare", "epic"};
    for (int i = 0; i < cards; i++) {
      int card = static_cast<int>(nodes.size());
      nodes.push_back({"button", {"card", rarities[i % 3], "shared-card"}, 1});
      nodes.push_back({"sprite", {"art"}, card});
      nodes.push_back({"text", {"name"}, card});
      nodes.push_back({"text", {"text"}, card});
    }
  }
};

// Styles every node from the root down, as a screen's first render does.
void styleAll(const Sheet& sheet, const Tree& tree, std::vector<Computed>& out) {
  out.resize(tree.nodes.size());
  std::vector<Element> path;
  std::vector<int> chain;
  for (std::size_t i = 0; i < tree.nodes.size(); i++) {
    chain.clear();
    for (int at = static_cast<int>(i); at >= 0; at = tree.nodes[at].parent) chain.push_back(at);
    path.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      path.push_back({tree.nodes[*it].type, tree.nodes[*it].classes});
    int parent = tree.nodes[i].parent;
    out[i] = cascade(sheet, path, parent >= 0 ? &out[parent] : nullptr);
  }
}

void BM_CascadeCardList(benchmark::State& state) {
  auto sheet = compileSheet(screenSheet(), kHost, props());
  Tree tree(static_cast<int>(state.range(0)));
  std::vector<Computed> styles;
  styleAll(*sheet, tree, styles);  // own parts cached, as after a first render
  for (auto _ : state) {
    styleAll(*sheet, tree, styles);
    benchmark::DoNotOptimize(styles.data());
  }
  state.counters["nodes"] = static_cast<double>(tree.nodes.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tree.nodes.size()));
}
BENCHMARK(BM_CascadeCardList)->Arg(125)->Unit(benchmark::kMicrosecond);

// The same with cold caches: every distinct path matched against the rules.
void BM_CascadeCardListCold(benchmark::State& state) {
  std::string text = screenSheet();
  Tree tree(static_cast<int>(state.range(0)));
  std::vector<Computed> styles;
  for (auto _ : state) {
    state.PauseTiming();
    clearBlockCache();
    auto sheet = compileSheet(text, kHost, props());
    state.ResumeTiming();
    styleAll(*sheet, tree, styles);
  }
  state.counters["nodes"] = static_cast<double>(tree.nodes.size());
}
BENCHMARK(BM_CascadeCardListCold)->Arg(125)->Unit(benchmark::kMicrosecond);

// A pressed card: one transition started and played out over a second of frames.
void BM_TransitionTicks(benchmark::State& state) {
  auto sheet = compileSheet(screenSheet(), kHost, props());
  Computed before = initialValues(props()), after = before;
  after[Scale] = Value::makePair(.96, .96);
  after[Transition] = Value::makeKeyword("scale .1s ease-out");
  before[Transition] = after[Transition];
  Computed shown;
  for (auto _ : state) {
    Motion m;
    restyleMotion(m, *sheet, before, before, before, false);
    restyleMotion(m, *sheet, before, after, before, false);
    for (int frame = 0; frame < 60; frame++) {
      advanceMotion(m, 1.0 / 60);
      showValues(m, props(), after, shown);
    }
    benchmark::DoNotOptimize(shown.values.data());
  }
}
BENCHMARK(BM_TransitionTicks)->Unit(benchmark::kMicrosecond);

}  // namespace
