// The UI engine on a screen of about 500 nodes (a scrolling list of cards):
// the first render, a render where one text changed, and a still tick.
#include <benchmark/benchmark.h>

#include <chrono>

#include "content/registry.hpp"
#include "decl/css/tokens.hpp"
#include "decl/engine/card_list.hpp"
#include "decl/engine/ui.hpp"
#include "platform/headless/headless.hpp"
#include "screens/shared/elements.hpp"
#include "view/render/renderer.hpp"

namespace {

using namespace jamboree;

// One platform, layer and pair of documents serve all the benchmarks here, and each benchmark
// makes its own UI on that shared layer. The documents are registered before a UI is made, because
// the UI finds them by key. A render brings new card data and a tick brings passing time; two
// benchmarks compare the UI's counters from before and after their loops, so setup work is left
// out. The last one also hangs the layer under a stage to time the drawing.
struct Bench {
  platform::headless::HeadlessPlatform platform;
  std::shared_ptr<render::Node> layer = std::make_shared<render::Node>();
  std::string doc;

  Bench() {
    content::registerEmbeddedDocuments();
    screens::registerSharedElements({});
    kdl::Document d = kdl::parse(decl::kCardListDocument);
    content::registerDocument("kdl:bench\\list.kdl", content::DocumentEntry{d.output, d.errors});
    // Both keys stand back to back in one string, the shared document first; the second must match
    // the key registered above.
    doc = std::string("kdl:src\\screens\\shared.kdl") + "kdl:bench\\list.kdl";
  }
  std::unique_ptr<decl::Ui> make() {
    decl::UiOptions o;
    // The UI gets a pointer into this object's platform, so the Bench must outlive each UI it
    // makes.
    o.raster = &platform.text();
    o.texture = [](const std::string&) { return std::make_shared<render::Texture>(64.0f, 64.0f); };
    o.viewport = [] { return decl::Viewport{390, 844, 44, {}}; };
    return std::make_unique<decl::Ui>(layer, doc, std::string(css::sharedSheetText()) + decl::kCardListSheet, o);
  }
};

// Built on the first call, which the benchmarks make before their loops, so registration runs once
// and is never timed.
Bench& bench() {
  static Bench b;
  return b;
}

int countNodes(const decl::UiNode& n) {
  int c = 1;
  for (auto& ch : n.children) c += countNodes(*ch);
  return c;
}

void BM_UiFirstRender(benchmark::State& state) {
  Bench& b = bench();
  int nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ui = b.make();
    state.ResumeTiming();
    ui->render(decl::cardList(40, -1, 0));
    state.PauseTiming();
    nodes = countNodes(*ui->root());
    // Destroys the UI while the clock is stopped; left to the end of the scope, its destructor
    // would run after timing resumes and be counted.
    ui.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_UiFirstRender)->Unit(benchmark::kMillisecond);

void BM_UiOneTextChanged(benchmark::State& state) {
  Bench& b = bench();
  auto ui = b.make();
  ui->render(decl::cardList(40, 5, 0));
  int version = 0;
  // A copy, so the renders that follow cannot change the baseline.
  const auto before = ui->stats();
  // The rising version makes the data differ from the previous render, so there is a text to
  // change on each pass.
  for (auto _ : state) ui->render(decl::cardList(40, 5, ++version));
  const auto after = ui->stats();
  state.counters["painted/render"] = double(after.painted - before.painted) / double(state.iterations());
  state.counters["layouts/render"] = double(after.layouts - before.layouts) / double(state.iterations());
}
BENCHMARK(BM_UiOneTextChanged)->Unit(benchmark::kMicrosecond);

void BM_UiStillTick(benchmark::State& state) {
  Bench& b = bench();
  auto ui = b.make();
  ui->render(decl::cardList(40, -1, 0));
  for (int i = 0; i < 60; ++i) ui->tick(1.0 / 60);  // entrance animations play out
  const auto before = ui->stats();
  for (auto _ : state) ui->tick(1.0 / 60);
  const auto after = ui->stats();
  // Totals over the whole loop, not per tick: a value above zero means that ticks on a still
  // screen did work.
  state.counters["layouts"] = after.layouts - before.layouts;
  state.counters["painted"] = after.painted - before.painted;
}
BENCHMARK(BM_UiStillTick)->Unit(benchmark::kNanosecond);

// A frame of the card list where one text changes: the UI's share (its
// render and tick) against the renderer's drawing of the whole scene, and
// against a 60 Hz frame.
void BM_UiShareOfAFrame(benchmark::State& state) {
  Bench& b = bench();
  render::Renderer renderer(b.platform.gpu(), b.platform.text());
  // Twice the 390 by 844 viewport in each direction, to match the scale of 2 given to the
  // renderer.
  renderer.resize(780, 1688);
  auto stage = std::make_shared<render::Node>();
  stage->addChild(b.layer);
  auto ui = b.make();
  ui->render(decl::cardList(40, 5, 0));
  for (int i = 0; i < 60; ++i) ui->tick(1.0 / 60);
  // One draw before the loop keeps first-draw work out of the measured frames.
  renderer.render(*stage, render::Matrix::scale(2, 2));
  using clock = std::chrono::steady_clock;
  double uiS = 0, drawS = 0;
  int version = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    ui->render(decl::cardList(40, 5, ++version));
    ui->tick(1.0 / 60);
    const auto t1 = clock::now();
    renderer.render(*stage, render::Matrix::scale(2, 2));
    const auto t2 = clock::now();
    uiS += std::chrono::duration<double>(t1 - t0).count();
    drawS += std::chrono::duration<double>(t2 - t1).count();
  }
  // For 1000 passes with 0.5 s of UI work and 1.5 s of drawing, the UI takes 500 microseconds a
  // frame, a quarter of the work and 3% of a 60 Hz frame.
  const double n = static_cast<double>(state.iterations());
  state.counters["uiUs"] = uiS / n * 1e6;
  state.counters["drawUs"] = drawS / n * 1e6;
  state.counters["uiShareOfWork"] = uiS / (uiS + drawS);
  state.counters["uiShareOf60Hz"] = uiS / n / (1.0 / 60);
  // The layer belongs to the shared Bench and outlives this local stage, so it is detached before
  // the stage goes.
  b.layer->removeFromParent();
}
BENCHMARK(BM_UiShareOfAFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
