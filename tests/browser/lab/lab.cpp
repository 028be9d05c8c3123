// The render lab: the client on the web platform with a test scene that uses
// every kind of node (atlas sprites, nine-slices, vector shapes, canvas and
// bitmap text, filters, a render texture), a mask scene (shape, inverse and
// picture masks, nested and inside filters, caches and render textures), and
// a benchmark scene. Driven by the browser tests in tests/browser.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/web/page.hpp"
#include "view/look.hpp"
#include "view/render/filter.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"
#include "view/web_entry.hpp"

using namespace jamboree;
using namespace jamboree::render;
using jamboree::view::Layer;

namespace {

view::WebClient g_lab;
std::string g_out;
std::shared_ptr<Node> g_scene;
std::vector<std::shared_ptr<Node>> g_moving;
std::shared_ptr<BitmapFont> g_digits;
// Redraws what lives only in GPU memory (render textures) before a frame.
std::function<void()> g_beforeDraw;

TextStyle titleStyle() {
  TextStyle s;
  s.fontFamily = "Bungee, Impact, sans-serif";
  s.fontSize = 40;
  s.fontWeight = 400;
  s.fill = 0xffcf3a;
  s.strokeWidth = 6;
  s.stroke = 0x1e0f0a;
  s.dropShadow = true;
  s.shadowColor = 0x000000;
  s.shadowAlpha = 0.6f;
  s.shadowDistance = 4;
  s.shadowAngle = 1.2f;
  s.align = TextAlign::center;
  return s;
}

void buildTestScene() {
  auto& client = *g_lab.client;
  auto& art = client.art();
  g_scene = std::make_shared<Node>();
  client.layer(Layer::ui).addChild(g_scene);

  auto sky = g_scene->make<Sprite>(art.picture("ui-backdrop-far-center-0"));
  (void)sky;

  auto plaque = g_scene->make<NineSlice>(art.picture("ui-plaque"), 16, 16, 16, 16);
  plaque->x = 20;
  plaque->y = 215;
  plaque->width = 350;
  plaque->height = 110;
  auto title = g_scene->make<Text>("WANTED", titleStyle());
  title->anchorX = 0.5f;
  title->x = 195;
  title->y = 238;

  TextStyle body;
  body.fontFamily = "Barlow Semi Condensed, Arial Narrow, sans-serif";
  body.fontSize = 22;
  body.fontWeight = 700;
  body.fill = 0x1e0f0a;
  body.tagStyles["gold"] = TagStyle::colour(0xc26a00, 700);
  body.tagStyles["red"] = TagStyle::colour(0xd92a1f, 700);
  auto line = g_scene->make<Text>("Pay <gold>12</gold> coins, win <red>3</red> lines", body);
  line->anchorX = 0.5f;
  line->x = 195;
  line->y = 290;

  const char* symbols[3] = {"symbol-dust", "symbol-dynamite", "symbol-gold-nugget"};
  for (int i = 0; i < 3; i++) {
    auto socket = g_scene->make<Sprite>(art.picture("tile-socket"));
    socket->x = 28 + i * 116.f;
    socket->y = 345;
    auto sym = g_scene->make<Sprite>(art.picture(symbols[i]));
    sym->anchorX = sym->anchorY = 0.5f;
    sym->x = socket->x + 53;
    sym->y = 398;
    sym->scaleX = sym->scaleY = 0.8f;
    if (i == 1) {
      auto grey = std::make_shared<ColorMatrixFilter>();
      grey->greyscale(0.33f);
      sym->filters = {grey};
    }
  }

  auto shapes = g_scene->make<Graphics>();
  shapes->roundRect(20, 470, 160, 90, 18)
      .fill(FillStyle::linear(0, 470, 0, 560, {{0, 0x43d63a}, {1, 0x13792a}}))
      .stroke({4, 0xffcf3a});
  shapes->circle(250, 515, 40).fill(0x3fe6d6).stroke({3, 0x1e0f0a, 1, 0});
  std::vector<float> star;
  for (int k = 0; k < 10; k++) {
    float r = k % 2 ? 18 : 42, a = -1.5708f + k * 0.6283185f;
    star.push_back(335 + std::cos(a) * r);
    star.push_back(515 + std::sin(a) * r);
  }
  shapes->poly(star).fill(0xff5fa8).stroke({2, 0x1e0f0a});
  shapes->moveTo(40, 640).arc(100, 640, 60, 3.14159f, 6.28318f).stroke({8, 0xff4a3a});

  auto glow = g_scene->make<Graphics>();
  glow->circle(230, 640, 30).fill(0xffcf3a);
  glow->filters = {std::make_shared<BlurFilter>(8, 2)};

  auto charm = g_scene->make<Sprite>(art.picture("symbol-lucky-horseshoe"));
  charm->x = 290;
  charm->y = 605;
  charm->filters = {std::make_shared<OutlineFilter>(3, 0xffffff)};

  TextStyle digits;
  digits.fontFamily = "Bungee, Impact, sans-serif";
  digits.fontSize = 30;
  digits.fontWeight = 400;
  digits.fill = 0xffffff;
  digits.strokeWidth = 4;
  digits.stroke = 0x1e0f0a;
  g_digits = std::make_shared<BitmapFont>("digits", digits, "0123456789,");
  auto count = g_scene->make<BitmapText>(g_digits, "1,250");
  count->x = 30;
  count->y = 700;

  // A little scene drawn into a texture and shown twice.
  Node small;
  auto coin = std::make_shared<Sprite>(art.picture("ui-coin"));
  small.addChild(coin);
  auto rt = client.renderer().createRenderTexture(48, 48, 2);
  client.renderer().renderTo(small, rt, Matrix::scale(2, 2));
  for (int i = 0; i < 2; i++) {
    auto copy = g_scene->make<Sprite>(rt.texture);
    copy->x = 220 + i * 60.f;
    copy->y = 700;
    copy->rotation = i * 0.3f;
  }
  client.draw();
}


// Vertical stripes in five colours over a rectangle: easy to see through a mask.
std::shared_ptr<Graphics> stripes(float x, float y, float w, float h) {
  const std::uint32_t colours[5] = {0xd92a1f, 0xffcf3a, 0x43d63a, 0x3fe6d6, 0xff5fa8};
  auto g = std::make_shared<Graphics>();
  int i = 0;
  for (float sx = x; sx < x + w; sx += 18, i++) g->rect(sx, y, std::min(18.f, x + w - sx), h).fill(colours[i % 5]);
  return g;
}

std::shared_ptr<Graphics> shape(const std::function<void(Graphics&)>& draw) {
  auto g = std::make_shared<Graphics>();
  draw(*g);
  return g;
}

void buildMaskScene() {
  auto& client = *g_lab.client;
  auto& art = client.art();
  if (g_scene) g_scene->removeFromParent();
  g_scene = std::make_shared<Node>();
  client.layer(Layer::ui).addChild(g_scene);
  g_scene->make<Graphics>()->rect(0, 0, 390, 844).fill(0x2b2a29);

  // A card: the sky in a rounded rectangle, and inside it a sun masked by a
  // circle that runs past the card's edge (the two masks overlap).
  auto card = g_scene->make<Node>();
  card->x = 20;
  card->y = 20;
  card->mask = shape([](Graphics& g) { g.roundRect(0, 0, 350, 180, 28).fill(0xffffff); });
  auto sky = card->make<Sprite>(art.picture("ui-backdrop-far-center-0"));
  sky->x = -20;
  sky->y = -20;
  auto sun = card->make<Node>();
  sun->mask = shape([](Graphics& g) { g.circle(320, 90, 70).fill(0xffffff); });
  sun->make<Graphics>()->rect(0, 0, 400, 200).fill(0xffcf3a, 0.85f);

  // Irises: covers with a hole, a circle on the left, a picture on the right.
  g_scene->addChild(stripes(0, 220, 390, 240));
  auto leftCover = g_scene->make<Graphics>();
  leftCover->rect(0, 220, 195, 240).fill(0x1e0f0a);
  leftCover->mask = shape([](Graphics& g) { g.circle(97, 340, 80).fill(0xffffff); });
  leftCover->maskInverse = true;
  auto rightCover = g_scene->make<Graphics>();
  rightCover->rect(195, 220, 195, 240).fill(0x1e0f0a);
  auto hole = std::make_shared<Sprite>(art.picture("symbol-lucky-horseshoe"));
  hole->anchorX = hole->anchorY = 0.5f;
  hole->x = 292;
  hole->y = 340;
  hole->scaleX = hole->scaleY = 2.2f;
  rightCover->mask = hole;
  rightCover->maskInverse = true;

  // A picture mask: stripes in the shape of the bomb.
  auto bombStripes = g_scene->make<Node>();
  bombStripes->addChild(stripes(20, 480, 160, 160));
  auto bomb = std::make_shared<Sprite>(art.picture("symbol-dynamite"));
  bomb->anchorX = bomb->anchorY = 0.5f;
  bomb->x = 100;
  bomb->y = 560;
  bomb->scaleX = bomb->scaleY = 1.6f;
  bombStripes->mask = bomb;

  // A ring of lamps kept off two shapes: a shield and a rounded card.
  auto ring = g_scene->make<Graphics>();
  ring->circle(290, 560, 62).stroke({22, 0xffcf3a});
  ring->mask = shape([](Graphics& g) {
    g.poly({264, 474, 316, 474, 316, 500, 308, 516, 290, 530, 272, 516, 264, 500}).fill(0xffffff);
    g.roundRect(320, 590, 60, 44, 12).fill(0xffffff);
  });
  ring->maskInverse = true;

  // A blur over a masked group: the mask is drawn inside the filter's target.
  auto blurred = g_scene->make<Node>();
  blurred->filters = {std::make_shared<BlurFilter>(3, 1)};
  auto pill = blurred->make<Node>();
  pill->mask = shape([](Graphics& g) { g.roundRect(20, 690, 110, 100, 30).fill(0xffffff); });
  pill->addChild(stripes(0, 670, 150, 140));

  // A cached row of coins, masked where the cache is drawn.
  auto coins = g_scene->make<Node>();
  coins->cacheAsTexture = true;
  for (int i = 0; i < 3; i++) {
    auto coin = coins->make<Sprite>(art.picture("ui-coin"));
    coin->x = 140 + i * 30.f;
    coin->y = 716;
  }
  coins->mask = shape([](Graphics& g) { g.circle(195, 740, 36).fill(0xffffff); });

  // A render texture of a masked scene, shown twice.
  auto rt = std::make_shared<RenderTexture>(client.renderer().createRenderTexture(60, 60, 2));
  auto small = std::make_shared<Node>();
  small->addChild(stripes(0, 0, 60, 60));
  small->mask = shape([](Graphics& g) { g.circle(30, 30, 28).fill(0xffffff); });
  auto inner = small->make<Graphics>();
  inner->rect(0, 0, 60, 60).fill(0x1e0f0a);
  inner->mask = shape([](Graphics& g) { g.circle(30, 30, 12).fill(0xffffff); });
  for (int i = 0; i < 2; i++) {
    auto copy = g_scene->make<Sprite>(rt->texture);
    copy->x = 250 + i * 70.f;
    copy->y = 710;
  }
  auto generation = std::make_shared<std::uint64_t>(client.renderer().generation());
  g_beforeDraw = [rt, small, generation] {
    auto& r = g_lab.client->renderer();
    // A lost context took the texture with it: make it again, in place.
    if (r.generation() != *generation) {
      rt->texture->source->owned = false;
      rt->texture->source = r.createRenderTexture(60, 60, 2).texture->source;
      *generation = r.generation();
    }
    r.renderTo(*small, *rt, Matrix::scale(2, 2));
  };
  g_beforeDraw();
  client.draw();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int lab_start() {
  try {
    g_lab = view::makeWebClient();
    g_lab.client->start(view::webBootHooks(), [] {
      // The test scene is a fight: its pages (chrome, shared, fight) are needed.
      auto& c = *g_lab.client;
      c.stateChanged({{"phase", "\"spin\""}}, view::SceneState{"hud", false, false, false, false, "spin"}, false);
      auto remove = std::make_shared<std::function<void()>>();
      *remove = c.clock().add([remove](double) {
        auto& art = g_lab.client->art();
        if (art.sceneKey().rfind("fight", 0) != 0) return true;
        for (int p : art.neededPages()) {
          auto loaded = art.loadedPages();
          if (std::find(loaded.begin(), loaded.end(), p) == loaded.end()) return true;
        }
        buildTestScene();
        auto r = *remove;
        r();
        return false;
      });
    });
    return 0;
  } catch (const std::exception& e) {
    platform::web::logError(e.what());
    return 1;
  }
}

EMSCRIPTEN_KEEPALIVE const char* lab_state() {
  auto& c = *g_lab.client;
  std::string loaded;
  for (int p : c.art().loadedPages()) loaded += (loaded.empty() ? "" : ",") + std::to_string(p);
  auto& st = c.renderer().stats();
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "{\"built\":%s,\"mounted\":%s,\"sceneKey\":\"%s\",\"loaded\":[%s],\"mode\":\"%s\",\"drawCalls\":%d,\"vertices\":%d,"
                "\"lost\":%s,\"width\":%g,\"height\":%g,\"artSet\":\"%s\",\"renderer\":\"%s\"}",
                g_scene ? "true" : "false", c.mounted() ? "true" : "false", c.sceneKey().c_str(), loaded.c_str(),
                view::loopModeName(c.loop().mode()), st.drawCalls, st.vertices, c.art().lost() ? "true" : "false",
                c.design().width, c.design().height, c.art().artSetText().c_str(),
                c.graphicsRows()[0].second.c_str());
  g_out = buf;
  return g_out.c_str();
}

EMSCRIPTEN_KEEPALIVE void lab_lose(int lose) {
  if (lose) g_lab.platform->loseContext();
  else g_lab.platform->restoreContext();
}

EMSCRIPTEN_KEEPALIVE void lab_draw() {
  if (g_beforeDraw) g_beforeDraw();
  g_lab.client->draw();
}

// Swaps the test scene for the mask scene.
EMSCRIPTEN_KEEPALIVE void lab_masks() { buildMaskScene(); }

// Takes every mask off the current scene (the benchmark's baseline).
EMSCRIPTEN_KEEPALIVE void lab_unmask() {
  std::function<void(Node&)> strip = [&](Node& n) {
    n.mask = nullptr;
    for (auto& c : n.children()) strip(*c);
  };
  if (g_scene) strip(*g_scene);
}

// The benchmark scene: sprites from the atlas, vector shapes and texts, all moving.
EMSCRIPTEN_KEEPALIVE void lab_bench(int sprites, int shapes, int texts) {
  auto& c = *g_lab.client;
  if (g_scene) g_scene->removeFromParent();
  g_scene = std::make_shared<Node>();
  c.layer(Layer::ui).addChild(g_scene);
  g_moving.clear();
  g_beforeDraw = nullptr;
  const char* names[] = {"symbol-dust", "symbol-dynamite", "symbol-gold-nugget", "ui-coin", "medal-gold", "charm-lantern",
                         "tile-socket", "ui-padlock"};
  unsigned seed = 7;
  auto rnd = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) / 16777216.f;
  };
  for (int i = 0; i < sprites; i++) {
    auto s = g_scene->make<Sprite>(c.art().picture(names[i % 8]));
    s->anchorX = s->anchorY = 0.5f;
    s->scaleX = s->scaleY = 0.4f;
    s->x = rnd() * 390;
    s->y = rnd() * 844;
    g_moving.push_back(s);
  }
  for (int i = 0; i < shapes; i++) {
    auto g = g_scene->make<Graphics>();
    if (i % 2) g->roundRect(-15, -10, 30, 20, 6).fill(0x3fe6d6).stroke({2, 0x1e0f0a});
    else g->circle(0, 0, 12).fill(0xff5fa8);
    g->x = rnd() * 390;
    g->y = rnd() * 844;
    g_moving.push_back(g);
  }
  TextStyle st;
  st.fontFamily = "Bungee, Impact, sans-serif";
  st.fontSize = 16;
  st.fill = 0xffcf3a;
  st.strokeWidth = 3;
  st.stroke = 0x1e0f0a;
  for (int i = 0; i < texts; i++) {
    auto t = g_scene->make<Text>("BOUNTY " + std::to_string(i * 25), st);
    t->x = rnd() * 390;
    t->y = rnd() * 844;
    g_moving.push_back(t);
  }
}

// The text pages the benchmark runs with: 0 pages puts every text on a
// texture of its own, for comparison.
EMSCRIPTEN_KEEPALIVE void lab_text_pages(int maxPages) {
  render::TextAtlasOptions o;
  o.maxPages = maxPages;
  g_lab.client->renderer().setTextPages(o);
}

// Moves everything for frame n and draws it now; gives the draw calls.
EMSCRIPTEN_KEEPALIVE int lab_bench_frame(int n) {
  for (std::size_t i = 0; i < g_moving.size(); i++) {
    auto& node = *g_moving[i];
    node.rotation = (n + static_cast<int>(i)) * 0.01f;
    node.x += std::sin((n + i) * 0.05f) * 0.5f;
  }
  g_lab.client->draw();
  return g_lab.client->renderer().stats().drawCalls;
}

// Where the benchmark's pictures sit, for drawing the same scene with PixiJS.
EMSCRIPTEN_KEEPALIVE const char* lab_frames() {
  auto& art = g_lab.client->art();
  const auto* set = art.set();
  g_out = "{";
  const char* names[] = {"symbol-dust", "symbol-dynamite", "symbol-gold-nugget", "ui-coin", "medal-gold", "charm-lantern",
                         "tile-socket", "ui-padlock"};
  for (int i = 0; i < 8; i++) {
    auto& f = set->frames.at(names[i]);
    auto& p = set->pages.at(static_cast<std::size_t>(f.page));
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s\"%s\":{\"file\":\"%s\",\"res\":%g,\"x\":%d,\"y\":%d,\"w\":%d,\"h\":%d}",
                  i ? "," : "", names[i], p.file.c_str(), p.res, f.x, f.y, f.w, f.h);
    g_out += buf;
  }
  g_out += "}";
  return g_out.c_str();
}

}  // extern "C"
