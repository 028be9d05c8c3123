// The CPU side of a frame with masks: building the draw list for 1,000 atlas
// sprites in 20 groups, unmasked, each group masked by a rounded rectangle,
// inversely by a circle, or by a picture. Run by hand:
//   build/native/tests/bench/render_native_bench
#include <benchmark/benchmark.h>

#include "platform/headless/headless.hpp"
#include "view/render/graphics.hpp"
#include "view/render/renderer.hpp"
#include "view/render/sprite.hpp"

namespace {

using namespace jamboree;
using namespace jamboree::render;

// The kind chooses which mask, if any, each group gets while the scene is built; the timed loop
// then renders that unchanged scene again and again. One function serves all four cases, and the
// captures at the end run it once per kind. The groups hold the same sprites from one texture page
// in each case, so a difference in time comes from the masks.
enum Kind { unmasked, rounded, inverseCircle, picture };

void drawGroups(benchmark::State& state, Kind kind) {
  platform::headless::HeadlessPlatform p;
  Renderer renderer(p.gpu(), p.text());
  renderer.resize(390, 844);
  auto page = std::make_shared<TextureSource>();
  page->id = p.gpu().createTexture(1024, 1024);
  page->pixelWidth = page->pixelHeight = 1024;
  page->bin = renderer.bin();
  auto frame = [&](float x) { return std::make_shared<Texture>(page, Rect{x, 0, 64, 64}); };
  Node stage;
  for (int g = 0; g < 20; g++) {
    auto group = stage.make<Node>();
    // Groups fill four columns and five rows through integer division: g = 7 lands at x = 285, y =
    // 165.
    group->x = float(g % 4) * 95;
    group->y = float(g / 4) * 165;
    for (int i = 0; i < 50; i++) {
      // Sixteen frames of 64 pixels exactly span the 1024-pixel page, then repeat.
      auto s = group->make<Sprite>(frame(float(i % 16) * 64));
      s->x = float(i % 5) * 18;
      s->y = float(i / 5) * 15;
      s->scaleX = s->scaleY = 0.4f;
    }
    if (kind == rounded) {
      auto m = std::make_shared<Graphics>();
      m->roundRect(0, 0, 90, 160, 14).fill(0xffffff);
      group->mask = m;
    } else if (kind == inverseCircle) {
      auto m = std::make_shared<Graphics>();
      m->circle(45, 80, 30).fill(0xffffff);
      group->mask = m;
      group->maskInverse = true;
    } else if (kind == picture) {
      group->mask = std::make_shared<Sprite>(frame(0));
    }
  }
  for (auto _ : state) {
    renderer.render(stage, Matrix{});
    benchmark::DoNotOptimize(p.gpu_.last.commands.size());
  }
  state.counters["drawCalls"] = renderer.stats().drawCalls;
}

// The first name labels the benchmark; the second is the enum value passed as the kind.
BENCHMARK_CAPTURE(drawGroups, unmasked, unmasked);
BENCHMARK_CAPTURE(drawGroups, roundedRectangles, rounded);
BENCHMARK_CAPTURE(drawGroups, inverseCircles, inverseCircle);
BENCHMARK_CAPTURE(drawGroups, pictures, picture);

}  // namespace
