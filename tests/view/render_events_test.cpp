// Hit testing and pointer, tap and wheel events.
#include <gtest/gtest.h>

#include "view/render/events.hpp"
#include "view/render/graphics.hpp"

namespace jamboree::render::test {

// A full-screen back with a panel at (100, 100) in front of it, holding a button that covers (100,
// 100) to (200, 140) on screen. Handlers on all three write "type@node" to the log in the order
// they run, so a test can compare the whole sequence. The handlers capture this, so a Scene must
// stay where it was built.
struct Scene {
  // Members are initialised in declaration order and the ones below are built from root and panel,
  // so keep this order.
  std::shared_ptr<Node> root = std::make_shared<Node>();
  std::shared_ptr<Graphics> back = root->make<Graphics>();
  std::shared_ptr<Node> panel = root->make<Node>();
  std::shared_ptr<Graphics> button = panel->make<Graphics>();
  EventSystem events{root};
  std::vector<std::string> log;
  Scene() {
    back->rect(0, 0, 390, 844).fill(0);
    back->eventMode = EventMode::statik;
    panel->x = 100;
    panel->y = 100;
    button->roundRect(0, 0, 100, 40, 10).fill(0xffffff);
    button->eventMode = EventMode::statik;
    // The casts give the braced list a single element type, which the loop needs.
    for (auto* n : {static_cast<Node*>(back.get()), panel.get(), static_cast<Node*>(button.get())})
      for (auto type : {"pointerdown", "pointerup", "pointerupoutside", "tap", "wheel"})
        n->on(type, [this, n, type](InputEvent& e) {
          log.push_back(std::string(type) + "@" + (n == back.get() ? "back" : n == panel.get() ? "panel" : "button"));
        });
  }
};

TEST(Events, TheFrontMostNodeIsHitAndEventsBubble) {
  Scene s;
  s.events.pointerDown(1, 150, 120);
  s.events.pointerUp(1, 152, 121);
  // The back lies under the pointer too but is a sibling of the panel, not a parent, so bubbling
  // never reaches it. The release is 2 and 1 away from the press and still counts as a tap.
  std::vector<std::string> want{"pointerdown@button", "pointerdown@panel", "pointerup@button", "pointerup@panel",
                                "tap@button", "tap@panel"};
  EXPECT_EQ(s.log, want);
}

TEST(Events, ReleasingElsewhereIsNotATap) {
  Scene s;
  s.events.pointerDown(1, 150, 120);
  s.log.clear();
  s.events.pointerUp(1, 10, 10);
  // The release goes to the node under the pointer, while the pressed button and its parent hear
  // that it happened outside.
  EXPECT_EQ(s.log, (std::vector<std::string>{"pointerup@back", "pointerupoutside@button", "pointerupoutside@panel"}));
}

TEST(Events, MovingTooFarBetweenDownAndUpIsNotATap) {
  Scene s;
  s.events.pointerDown(1, 110, 110);
  // Both points are inside the button, so it is the 80 units of travel that cancel the tap, not a
  // change of node.
  s.events.pointerMove(1, 190, 110);
  s.log.clear();
  s.events.pointerUp(1, 190, 110);
  EXPECT_EQ(s.log, (std::vector<std::string>{"pointerup@button", "pointerup@panel"}));
}

TEST(Events, ATapOutlivesARedrawOfThePressedNode) {
  Scene s;
  s.events.pointerDown(1, 150, 120);
  // The screen redraws under the finger: the button is replaced by a new one.
  s.button->removeFromParent();
  auto redrawn = s.panel->make<Graphics>();
  redrawn->roundRect(0, 0, 100, 40, 10).fill(0xffffff);
  redrawn->eventMode = EventMode::statik;
  s.log.clear();
  s.events.pointerUp(1, 150, 120);
  // The new button has no logging handlers, so the log shows what bubbles to the panel, which is a
  // parent of both buttons and still gets the tap.
  EXPECT_EQ(s.log, (std::vector<std::string>{"pointerup@panel", "tap@panel"}));
}

TEST(Events, HitAreasClipsAndModesDecideWhatIsHit) {
  Scene s;
  // Locally (1, 1), about 12.7 from the corner's centre at (10, 10), beyond the radius of 10.
  EXPECT_EQ(s.events.hitTest(101, 101), s.back.get());  // the rounded corner misses the button
  s.button->hitArea = HitArea::ofCircle(50, 20, 60);      // a bigger touch target
  // Locally (-5, 0), about 58.5 from the circle's centre, within its radius of 60 though outside
  // the drawn shape.
  EXPECT_EQ(s.events.hitTest(95, 100), s.button.get());
  s.panel->clipped = true;
  s.panel->clip = {0, 0, 100, 40};
  EXPECT_EQ(s.events.hitTest(95, 100), s.back.get());  // outside the clip
  // The button is still statik, but none on its parent shuts out the whole subtree.
  s.panel->eventMode = EventMode::none;
  EXPECT_EQ(s.events.hitTest(150, 120), s.back.get());
  // Lifts the block again, so that the next check depends on the button's visibility alone.
  s.panel->eventMode = EventMode::passive;
  s.button->visible = false;
  EXPECT_EQ(s.events.hitTest(150, 120), s.back.get());
}

TEST(Events, StopPropagationAndWheel) {
  Scene s;
  s.button->on("wheel", [](InputEvent& e) {
    EXPECT_FLOAT_EQ(e.dy, 30);
    e.stopPropagation();
  });
  s.events.wheel(150, 120, 0, 30);
  // Without the stop, "wheel@panel" would follow.
  EXPECT_EQ(s.log, (std::vector<std::string>{"wheel@button"}));
}

TEST(Events, AHandlerMayRemoveItsNode) {
  Scene s;
  // Removes the panel while the tap is still being delivered to its child; the Scene's own
  // pointers keep both nodes alive.
  s.button->on("tap", [&](InputEvent&) { s.panel->removeFromParent(); });
  s.events.pointerDown(1, 150, 120);
  s.events.pointerUp(1, 150, 120);
  EXPECT_EQ(s.events.hitTest(150, 120), s.back.get());
}

}  // namespace jamboree::render::test
