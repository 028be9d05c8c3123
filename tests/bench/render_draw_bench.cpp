// The renderer's own side of a frame on the headless platform: the busy
// benchmark scene (sprites, shapes, texts, all moving) turned into a draw
// list, with the texts on shared pages or each on a texture of its own; and
// the text pages' packer under churn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/headless/headless.hpp"
#include "view/render/graphics.hpp"
#include "view/render/renderer.hpp"
#include "view/render/shelf_packer.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace {

using namespace jamboree;
using namespace jamboree::render;

struct Scene {
  platform::headless::HeadlessPlatform platform;
  Renderer renderer;
  std::shared_ptr<Node> stage = std::make_shared<Node>();
  std::vector<std::shared_ptr<Node>> moving;
  std::vector<std::shared_ptr<TextureSource>> pages;

  Scene(int sprites, int shapes, int texts, int textPages) : renderer(platform.gpu(), platform.text(), options(textPages)) {
    renderer.resize(390, 844);
    for (int i = 0; i < 3; i++) {
      auto s = std::make_shared<TextureSource>();
      s->id = platform.gpu().createTexture(1024, 1024);
      s->pixelWidth = s->pixelHeight = 1024;
      pages.push_back(s);
    }
    unsigned seed = 7;
    auto rnd = [&] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) / 16777216.f;
    };
    for (int i = 0; i < sprites; i++) {
      auto t = std::make_shared<Texture>(pages[static_cast<std::size_t>(i % 3)], Rect{float(i % 8) * 96, 0, 96, 96});
      auto s = stage->make<Sprite>(t);
      s->anchorX = s->anchorY = 0.5f;
      s->scaleX = s->scaleY = 0.4f;
      s->x = rnd() * 390;
      s->y = rnd() * 844;
      moving.push_back(s);
    }
    for (int i = 0; i < shapes; i++) {
      auto g = stage->make<Graphics>();
      if (i % 2) g->roundRect(-15, -10, 30, 20, 6).fill(0x3fe6d6).stroke({2, 0x1e0f0a});
      else g->circle(0, 0, 12).fill(0xff5fa8);
      g->x = rnd() * 390;
      g->y = rnd() * 844;
      moving.push_back(g);
    }
    TextStyle st;
    st.fontFamily = "Bungee, Impact, sans-serif";
    st.fontSize = 16;
    st.strokeWidth = 3;
    for (int i = 0; i < texts; i++) {
      auto t = stage->make<Text>("BOUNTY " + std::to_string(i * 25), st);
      t->x = rnd() * 390;
      t->y = rnd() * 844;
      moving.push_back(t);
    }
  }
  static TextAtlasOptions options(int textPages) {
    TextAtlasOptions o;
    o.maxPages = textPages;
    return o;
  }
  void frame(int n) {
    for (std::size_t i = 0; i < moving.size(); i++) {
      moving[i]->rotation = (n + static_cast<int>(i)) * 0.01f;
      moving[i]->x += std::sin((n + static_cast<float>(i)) * 0.05f) * 0.5f;
    }
    renderer.render(*stage, Matrix());
  }
};

// Arguments: sprites, shapes, texts, text pages (0: a texture per text).
void BM_BusySceneFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
              static_cast<int>(state.range(3)));
  int n = 0;
  scene.frame(n++);
  for (auto _ : state) scene.frame(n++);
  state.counters["draw_calls"] = scene.renderer.stats().drawCalls;
  state.counters["textures"] = static_cast<double>(scene.platform.gpu_.textures.size());
}
BENCHMARK(BM_BusySceneFrame)
    ->Args({2000, 300, 100, 4})
    ->Args({2000, 300, 100, 0})
    ->Args({1000, 200, 50, 4})
    ->Args({1000, 200, 50, 0})
    ->Unit(benchmark::kMicrosecond);

// A screen of texts where one counter changes every frame: its old rectangle
// is freed and the space reused.
void BM_CountingTextFrame(benchmark::State& state) {
  Scene scene(0, 0, 100, 4);
  TextStyle st;
  auto counter = scene.stage->make<Text>("0", st);
  int n = 0;
  for (auto _ : state) {
    counter->setText(std::to_string(n * 37));
    scene.frame(n++);
  }
  auto s = scene.renderer.textPages().stats();
  state.counters["pages"] = s.pages;
  state.counters["entries"] = s.entries;
}
BENCHMARK(BM_CountingTextFrame)->Unit(benchmark::kMicrosecond);

// Text-sized rectangles packed into a page until full, then every other one freed and the page filled again.
void BM_ShelfPackerChurn(benchmark::State& state) {
  for (auto _ : state) {
    ShelfPacker p(2048, 2048);
    std::vector<PixelRect> taken;
    unsigned seed = 3;
    auto size = [&](int lo, int span) {
      seed = seed * 1103515245u + 12345u;
      return lo + static_cast<int>((seed >> 8) % static_cast<unsigned>(span));
    };
    for (int round = 0; round < 2; round++) {
      while (auto r = p.allocate(size(20, 200), size(14, 30))) taken.push_back(*r);
      for (std::size_t i = 0; i < taken.size(); i += 2) p.release(taken[i]);
      std::vector<PixelRect> kept;
      for (std::size_t i = 1; i < taken.size(); i += 2) kept.push_back(taken[i]);
      taken = kept;
    }
    benchmark::DoNotOptimize(p.usedArea());
  }
}
BENCHMARK(BM_ShelfPackerChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
