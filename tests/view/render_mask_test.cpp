// Masks: what reaches the stencil buffer in the recorded draw list (pairing,
// nesting, inverse masks, picture masks, render targets) and hit tests
// through masks.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>

#include "render_fixture.hpp"
#include "view/render/events.hpp"
#include "view/render/filter.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::render::test {

using Op = platform::DrawCommand::Op;
using platform::StencilOp;

// The frame's commands in short: "target", "clear", "draw", "scissor",
// "filter", and the stencil as "stencil-clear", "test N", "inc N", "dec N".
std::string trace(const platform::DrawList& list) {
  std::ostringstream out;
  for (auto& c : list.commands) {
    // tellp stays at 0 until the first word is written, so blanks fall between words and the
    // expected strings need none at either end.
    if (out.tellp() > 0) out << ' ';
    switch (c.op) {
      case Op::target: out << "target"; break;
      case Op::clear: out << "clear"; break;
      case Op::draw: out << "draw"; break;
      case Op::scissor: out << "scissor"; break;
      case Op::filter: out << "filter"; break;
      case Op::stencil:
        switch (c.stencil) {
          case StencilOp::clear: out << "stencil-clear"; break;
          // The int cast prints the reference as a number even if its type is as narrow as a char.
          case StencilOp::test: out << "test " << int(c.ref); break;
          case StencilOp::increment: out << "inc " << int(c.ref); break;
          case StencilOp::decrement: out << "dec " << int(c.ref); break;
        }
        break;
    }
  }
  return out.str();
}

// The box starts at the local origin. A mask is placed in the masked node's units, so it moves
// along when that node gets an x of its own.
std::shared_ptr<Graphics> roundedBox(float w, float h, float r) {
  auto g = std::make_shared<Graphics>();
  g->roundRect(0, 0, w, h, r).fill(0xffffff);
  return g;
}

std::shared_ptr<Graphics> disc(float cx, float cy, float r) {
  auto g = std::make_shared<Graphics>();
  g->circle(cx, cy, r).fill(0xffffff);
  return g;
}

// One row of the sequence test: build fills the stage of a new fixture, and expected is compared
// with the whole trace, so one command too many or too few anywhere fails the row.
struct SequenceCase {
  const char* name;
  std::function<void(RenderFixture&)> build;
  const char* expected;
};

TEST(Masks, StencilCommandsPairUpForEveryKindOfMask) {
  const SequenceCase cases[] = {
      {"a rounded rectangle around a row of sprites: one draw for the whole row",
       [](RenderFixture& f) {
         auto page = f.page(64, 64);
         auto box = f.stage->make<Node>();
         box->x = 20;
         // The push raises the pixels under the shape from level 0 to 1 ("inc 0 draw") and "test
         // 1" lets the content through there. The pop draws the shape again with "dec 1", which
         // brings them back to 0 before "test 0".
         box->mask = roundedBox(200, 100, 12);
         // All eight sprites come from one page and share one mask, so nothing splits their batch:
         // a single "draw" stands between "test 1" and "dec 1".
         for (int i = 0; i < 8; i++) box->make<Sprite>(f.frame(page, 0, 0, 32, 32))->x = float(i * 30);
       },
       "target clear stencil-clear inc 0 draw test 1 draw dec 1 draw test 0"},
      {"an inverse circle: the target goes up a level, the hole comes back down",
       [](RenderFixture& f) {
         auto cover = f.stage->make<Graphics>();
         cover->rect(0, 0, 390, 844).fill(0x000000);
         cover->mask = disc(195, 400, 80);
         // Three stencil writes instead of two: "inc 0" lifts an area to 1, the first "dec 1"
         // sinks the disc back to 0 so that "test 1" draws around it, and the second "dec 1"
         // lowers what is left of the area.
         cover->maskInverse = true;
       },
       "target clear stencil-clear inc 0 draw dec 1 draw test 1 draw dec 1 draw test 0"},
      {"a mask inside a masked subtree goes one level deeper and back",
       [](RenderFixture& f) {
         auto outer = f.stage->make<Node>();
         outer->mask = roundedBox(300, 300, 20);
         outer->make<Graphics>()->rect(0, 0, 300, 300).fill(0x336699);
         // The inner disc is written with "inc 1", which touches only pixels already at 1, so
         // level 2 is the overlap of both shapes. The inner pop returns to "test 1", and the outer
         // pop follows with no draw between them.
         auto inner = outer->make<Node>();
         inner->mask = disc(150, 150, 100);
         inner->make<Graphics>()->rect(0, 0, 300, 300).fill(0xff0000);
       },
       "target clear stencil-clear inc 0 draw test 1 draw inc 1 draw test 2 draw dec 2 draw test 1 dec 1 draw test 0"},
      {"an inverse mask inside a normal one stays inside the outer level",
       [](RenderFixture& f) {
         auto outer = f.stage->make<Node>();
         outer->mask = roundedBox(300, 300, 20);
         // The lift here is "inc 1", not "inc 0", so it cannot raise pixels outside the outer box.
         // The disc then falls from 2 to 1, and "test 2" passes in the box minus the disc.
         auto inner = outer->make<Graphics>();
         inner->rect(0, 0, 300, 300).fill(0xff0000);
         inner->mask = disc(150, 150, 50);
         inner->maskInverse = true;
       },
       "target clear stencil-clear inc 0 draw test 1 inc 1 draw dec 2 draw test 2 draw dec 2 draw test 1 dec 1 draw "
       "test 0"},
      {"two masked siblings clear the stencil once",
       [](RenderFixture& f) {
         // The first sibling's pop leaves its pixels at 0 again, so the second can start from "inc
         // 0" without another "stencil-clear". A pop that missed pixels would leak into the second
         // mask.
         for (int i = 0; i < 2; i++) {
           auto n = f.stage->make<Graphics>();
           n->rect(0, 0, 100, 100).fill(0xffffff);
           n->x = float(i * 150);
           n->mask = disc(50, 50, 50);
         }
       },
       "target clear stencil-clear inc 0 draw test 1 draw dec 1 draw test 0 inc 0 draw test 1 draw dec 1 draw test 0"},
      {"a mask wholly off the screen draws nothing of its subtree",
       [](RenderFixture& f) {
         auto n = f.stage->make<Graphics>();
         n->rect(0, 0, 100, 100).fill(0xffffff);
         // The disc covers x from 1950 to 2050, beyond the target. The trace holds no stencil
         // command at all, so push, content and pop are skipped together.
         n->mask = disc(2000, 50, 50);
       },
       "target clear"},
      {"a picture mask whose page is not loaded yet shows nothing",
       [](RenderFixture& f) {
         auto n = f.stage->make<Graphics>();
         n->rect(0, 0, 100, 100).fill(0xffffff);
         // The texture has a size but no page. "inc 0" is recorded with no draw after it, so no
         // pixel is raised; the subtree is left out, no "dec" is needed, and "test 0" puts the
         // state back.
         n->mask = std::make_shared<Sprite>(std::make_shared<Texture>(64.f, 64.f));
       },
       "target clear stencil-clear inc 0 test 0"},
      {"a filtered child draws into its own target, then the mask applies again",
       [](RenderFixture& f) {
         auto box = f.stage->make<Node>();
         box->mask = roundedBox(200, 200, 16);
         auto glow = box->make<Graphics>();
         glow->circle(100, 100, 40).fill(0xffcf3a);
         // The circle goes into a separate target with no stencil commands there, and the blur
         // adds the two "filter" words. Back on the first target, "test 1" has to be sent again
         // before the result is drawn, or it would ignore the box.
         glow->filters = {std::make_shared<BlurFilter>(4, 1)};
       },
       "target clear stencil-clear inc 0 draw test 1 target clear draw filter filter target test 1 draw dec 1 draw test 0"},
      {"a masked node inside a filter masks inside the filter's target",
       [](RenderFixture& f) {
         auto g = f.stage->make<Graphics>();
         g->rect(0, 0, 100, 100).fill(0xffffff);
         g->mask = disc(50, 50, 50);
         // With mask and filter on the same node the mask comes first: the stencil is cleared and
         // used inside the filter's target, so the blur also softens the masked edge. The main
         // target gets a plain draw.
         g->filters = {std::make_shared<BlurFilter>(4, 1)};
       },
       "target clear target clear stencil-clear inc 0 draw test 1 draw dec 1 draw test 0 filter filter target draw"},
  };
  for (auto& c : cases) {
    // A new fixture for each row keeps nodes and stencil state of one case out of the next one's
    // trace.
    RenderFixture f;
    c.build(f);
    EXPECT_EQ(trace(f.draw()), c.expected) << c.name;
  }
}

TEST(Masks, APopRedrawsExactlyTheTrianglesItsPushDrew) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto box = f.stage->make<Node>();
  box->mask = roundedBox(200, 100, 12);
  box->maskThreshold = 0.25f;
  box->make<Sprite>(f.frame(page, 0, 0, 32, 32));
  f.draw();
  auto& cmds = f.gpu().last.commands;
  std::vector<const platform::DrawCommand*> writes, draws;
  // Each stencil write is expected to have its shape's draw right behind it, so the pair is read
  // as i and i + 1. Writing the bound as i + 1 < size also keeps an empty list from wrapping
  // around.
  for (std::size_t i = 0; i + 1 < cmds.size(); i++)
    if (cmds[i].op == Op::stencil && cmds[i].stencil != StencilOp::test && cmds[i].stencil != StencilOp::clear) {
      writes.push_back(&cmds[i]);
      draws.push_back(&cmds[i + 1]);
    }
  // Asserted, not just expected, because the lines below index both entries.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0]->stencil, StencilOp::increment);
  EXPECT_EQ(writes[1]->stencil, StencilOp::decrement);
  EXPECT_FLOAT_EQ(writes[0]->cut, 0.25f);
  // Push and pop must cut at the same alpha. With different cuts the pop would lower other pixels
  // than the push raised and leave wrong levels behind.
  EXPECT_FLOAT_EQ(writes[1]->cut, 0.25f);
  // The same first index and count mean that the pop reuses the push's geometry instead of
  // building the shape a second time.
  EXPECT_EQ(draws[0]->first, draws[1]->first);
  EXPECT_EQ(draws[0]->count, draws[1]->count);
  EXPECT_GT(draws[0]->count, 6u);  // the rounded corners' triangles, not a box
}

TEST(Masks, APictureMaskIsPlacedInTheMaskedNodesUnitsAndCutsByAlpha) {
  RenderFixture f;
  auto page = f.page(128, 128);
  auto cover = f.stage->make<Graphics>();
  cover->rect(0, 0, 390, 844).fill(0x1e0f0a);
  cover->x = 10;
  auto star = std::make_shared<Sprite>(f.frame(page, 0, 0, 64, 64));
  star->anchorX = star->anchorY = 0.5f;
  star->x = 100;
  star->y = 200;
  // The 64-pixel frame at scale 2 is 128 units wide, and the centred anchor puts 64 of them on
  // each side of (100, 200).
  star->scaleX = star->scaleY = 2;
  cover->mask = star;
  cover->maskInverse = true;
  // A pixel ratio of 2 doubles the expected corners, while the node positions stay in stage units.
  f.draw(2);
  auto& list = f.gpu().last;
  const platform::DrawCommand* shape = nullptr;
  for (std::size_t i = 0; i + 1 < list.commands.size(); i++)
    if (list.commands[i].op == Op::stencil && list.commands[i].stencil == StencilOp::decrement &&
        list.commands[i].cut > 0) {
      shape = &list.commands[i + 1];
      break;
    }
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->textures[0], page->id);
  // Six indices are one quad: the picture is drawn as its box, and the cut on the stencil command
  // does the shaping by alpha.
  EXPECT_EQ(shape->count, 6u);
  // Corners: ((10 + 100 - 64) * 2, (200 - 64) * 2) to ((10 + 100 + 64) * 2, (200 + 64) * 2).
  auto& v = list.vertices[list.indices[shape->first]];
  EXPECT_FLOAT_EQ(v.x, 92);
  EXPECT_FLOAT_EQ(v.y, 272);
  // The 2 is added to the vertex number, not to the index position: the third vertex of the quad
  // is the corner opposite the first.
  auto& w = list.vertices[list.indices[shape->first] + 2];
  EXPECT_FLOAT_EQ(w.x, 348);
  EXPECT_FLOAT_EQ(w.y, 528);
}

TEST(Masks, AnInverseMaskLiftsOnlyWhatItsSubtreeCanCover) {
  // The first quad after "inc 0" is the lifted area: the subtree's bounds
  // grown to whole pixels and one more, or the whole target under a filter.
  auto liftedArea = [](RenderFixture& f) {
    auto& list = f.gpu().last;
    for (std::size_t i = 0; i + 1 < list.commands.size(); i++)
      if (list.commands[i].op == Op::stencil && list.commands[i].stencil == StencilOp::increment) {
        auto& d = list.commands[i + 1];
        auto& a = list.vertices[list.indices[d.first]];
        // The third index of the quad's first triangle leads to the corner opposite the first, so
        // two points give the whole rectangle.
        auto& b = list.vertices[list.indices[d.first + 2]];
        return std::array{a.x, a.y, b.x, b.y};
      }
    // Without an increment the result is an empty area, which fails the comparisons below instead
    // of reading past the list.
    return std::array{0.f, 0.f, 0.f, 0.f};
  };
  RenderFixture f;
  auto ring = f.stage->make<Graphics>();
  // The half pixel in x is what makes the rounding show in the expected area.
  ring->rect(100.5f, 200, 50, 40).fill(0xffcf3a);
  ring->mask = disc(125, 220, 10);
  ring->maskInverse = true;
  f.draw();
  // In x, 100.5 to 150.5 becomes 99 to 152. In y, 200 to 240 becomes 199 to 242: the far edge ends
  // two pixels on although it was already whole.
  EXPECT_EQ(liftedArea(f), (std::array{99.f, 199.f, 152.f, 242.f}));
  ring->filters = {std::make_shared<BlurFilter>(4, 1)};
  f.draw();
  auto area = liftedArea(f);
  // Unfiltered, the area was 152 - 99 = 53 wide, so more than 60 tells the two cases apart without
  // fixing the target's exact size.
  EXPECT_GT(area[2] - area[0], 60);  // the filter's whole target
}

TEST(Masks, ACachedNodeKeepsItsTextureAndIsMaskedWhereItIsDrawn) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto group = f.stage->make<Node>();
  group->cacheAsTexture = true;
  for (int i = 0; i < 4; i++) group->make<Sprite>(f.frame(page, 0, 0, 16, 16))->x = float(i * 16);
  group->mask = disc(32, 8, 10);
  f.draw();
  // The trace is taken from the second frame, when the cache already exists and the screen is the
  // only target.
  f.draw();
  // The four sprites appear as one draw of the cached texture between push and pop. The mask is
  // not baked into the texture.
  EXPECT_EQ(trace(f.gpu().last), "target clear stencil-clear inc 0 draw test 1 draw dec 1 draw test 0");
  // Moving the mask needs no new cache.
  group->mask->x = 20;
  f.draw();
  // One target command is the screen's own; redrawing the cache would add a second.
  EXPECT_EQ(f.commands(Op::target).size(), 1u);
}

TEST(Masks, BoundsOfAMaskedSubtreeStopAtTheMask) {
  RenderFixture f;
  auto n = f.stage->make<Graphics>();
  n->rect(0, 0, 300, 300).fill(0xffffff);
  n->mask = disc(100, 100, 20);
  // The 300-unit square is cut down to the disc's box: 100 - 20 = 80 for x and 2 * 20 = 40 for the
  // width.
  Rect b = n->bounds(Matrix{});
  EXPECT_NEAR(b.x, 80, 0.1);
  EXPECT_NEAR(b.width, 40, 0.1);
  n->maskInverse = true;  // a hole: the subtree keeps its size
  EXPECT_NEAR(n->bounds(Matrix{}).width, 300, 0.01);
}

TEST(Masks, ContextRestoreClearsTheNewStencilAndMasksAgain) {
  RenderFixture f;
  auto n = f.stage->make<Graphics>();
  n->rect(0, 0, 100, 100).fill(0xffffff);
  n->mask = disc(50, 50, 30);
  // Kept as a string because the later draw records a new list.
  std::string before = trace(f.draw());
  f.platform.loseContext();
  f.platform.restoreContext();
  // The renderer is told after the platform has its context back and before the next draw. The
  // equal trace below includes "stencil-clear", so the new stencil buffer does not count as
  // already cleared.
  f.renderer.contextRestored();
  EXPECT_EQ(trace(f.draw()), before);
}

// hit only says whether some node answers; which node it is gets checked after the loop.
struct HitCase {
  const char* name;
  float x, y;
  bool hit;
};

TEST(Masks, PointsOutsideAMaskDoNotHitItsSubtree) {
  // A full-screen button masked by a circle at (100, 100) r 50; inside it a
  // card masked inversely by a circle at (100, 100) r 20 (a ring remains).
  auto root = std::make_shared<Node>();
  auto button = root->make<Graphics>();
  button->rect(0, 0, 390, 844).fill(0xffffff);
  button->eventMode = EventMode::statik;
  button->mask = disc(100, 100, 50);
  auto card = button->make<Graphics>();
  card->rect(0, 0, 390, 844).fill(0xff0000);
  card->eventMode = EventMode::statik;
  card->mask = disc(100, 100, 20);
  card->maskInverse = true;
  EventSystem events{root};
  const HitCase cases[] = {
      {"on the ring: the card", 140, 100, true},
      {"in the hole: the button behind it", 100, 100, true},
      {"outside the outer circle: nothing", 160, 100, false},
      {"far away: nothing", 300, 700, false},
  };
  // The distance from (100, 100) decides: 40 lies between the radii 20 and 50 and hits the card, 0
  // is in the card's hole and falls through to the button, and 60 is outside the outer circle.
  for (auto& c : cases) {
    Node* h = events.hitTest(c.x, c.y);
    EXPECT_EQ(h != nullptr, c.hit) << c.name;
  }
  EXPECT_EQ(events.hitTest(140, 100), card.get());
  EXPECT_EQ(events.hitTest(100, 100), button.get());
  // A picture mask answers the pointer by its box; it moves with the masked node.
  card->removeFromParent();
  auto page = std::make_shared<TextureSource>();
  button->mask = std::make_shared<Sprite>(std::make_shared<Texture>(page, Rect{0, 0, 40, 40}));
  button->mask->x = 10;
  button->x = 100;
  // The button's x of 100 and the mask's own 10 put the 40-unit box at 110 to 150. So 130 hits,
  // while 105 misses although the button's rectangle covers it.
  EXPECT_EQ(events.hitTest(100 + 30, 20), button.get());
  EXPECT_EQ(events.hitTest(100 + 5, 20), nullptr);
  // A round picture can say so with a hit area.
  button->mask->hitArea = HitArea::ofCircle(20, 20, 20);
  // The point is (2, 2) in the mask's units, inside the 40-unit box but about 25.5 from the
  // circle's centre at (20, 20), so the radius of 20 leaves it out.
  EXPECT_EQ(events.hitTest(100 + 10 + 2, 2), nullptr);
  EXPECT_EQ(events.hitTest(100 + 10 + 20, 20), button.get());
  button->maskInverse = true;
  EXPECT_EQ(events.hitTest(100 + 10 + 2, 2), button.get());
  // Inverting swaps both answers. In the hole there is nothing behind the button any more, since
  // the card was removed, so the result is null.
  EXPECT_EQ(events.hitTest(100 + 10 + 20, 20), nullptr);
}

}  // namespace jamboree::render::test
