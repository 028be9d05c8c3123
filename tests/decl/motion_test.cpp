// Transitions and keyframe animations advanced by a clock.
#include <cmath>

#include "css_fixture.hpp"

namespace jamboree::css::testing {
namespace {

// Restyles a single node by path and moves its clock by hand, then reads the values shown, the
// running motions and the log of starts, restarts, ends and cancels. A style change goes through
// the cascade to restyleMotion, which starts or removes motion; time goes through advanceMotion.
// In both cases showValues then works out what is seen from the cascaded values and the motion.
// Linear easings in the timed cases let the expected numbers be worked out by simple proportion.
const char* kSheet = R"(
:root { --pop: cubic-bezier(.3, 1.7, .5, 1); }
button { transition: scale 1s linear; }
button:pressed { scale: .5; }
.fade { transition: all 2s linear, opacity 1s .5s linear; }
.fade.out { opacity: 0; gap: 10; }
@keyframes card-in { from { opacity: 0; scale: .7; translate: 0 30px } }
@keyframes wall-new { from { opacity: 0 } to { opacity: 1 } }
@keyframes title-holy-glow { 0%, 100% { opacity: .825 } 50% { opacity: 1 } }
@keyframes half { 50% { gap: 10 } }
.card { animation: card-in 1s linear .5s backwards; }
.card.plain { animation: card-in 1s linear .5s; }
.card.held { animation: card-in 1s linear .5s both; }
.wall { animation: wall-new .5s linear .3s 6 alternate; }
.glow { animation: title-holy-glow 2s linear infinite; }
.half { animation: half 1s linear; }
.two { animation: half 1s linear, card-in 1s linear; }
)";

// One node: its cascaded and shown values and its motion, restyled by path.
struct Node {
  SheetPtr s = sheet(kSheet);
  Motion motion;
  // `computed` is what the cascade asks for and `shown` is what motion makes of it. They differ
  // while a tween or animation has an effect, and an interrupted tween has to start from `shown`.
  Computed computed, shown;
  // Handed to restyleMotion, so setting it changes nothing until the next style().
  bool calm = false;
  std::vector<std::string> log;

  // Joins the parts of an event with " - " into one line. The closure holds this node's address,
  // so the node must stay put while it is in use.
  MotionLog logger() {
    return [this](const std::vector<std::string>& parts) {
      std::string line;
      for (auto& p : parts) line += (line.empty() ? "" : " - ") + p;
      log.push_back(line);
    };
  }
  // The order matters. A first style copies the new values into both fields, leaving no difference
  // to tween over. restyleMotion then needs the old `computed` beside the new one, so the
  // assignment waits until after it, and showValues comes last to use the new values.
  void style(const char* path) {
    Computed next = styleOf(*s, path);
    if (!motion.styled) computed = shown = next;
    restyleMotion(motion, *s, computed, next, shown, calm, logger());
    computed = next;
    showValues(motion, sharedRegistry(), computed, shown);
  }
  // Advancing alone moves only the clocks; without showValues, x() would still read the previous
  // frame.
  void tick(double dt) {
    advanceMotion(motion, dt, logger());
    showValues(motion, sharedRegistry(), computed, shown);
  }
  // `i` picks a component of the value: for translate, 1 is the vertical one.
  double x(const char* name, int i = 0) { return shown[prop(name)].v[i]; }
};

TEST(Transitions, AnInterruptedTweenTurnsBackFromWhereItIs) {
  Node n;
  n.style("button");
  EXPECT_DOUBLE_EQ(n.x("scale"), 1);
  n.style("button:pressed");
  n.tick(.5);
  EXPECT_NEAR(n.x("scale"), .75, 1e-9);
  // The way back takes the full second again, starting at .75. After .5 s it is midway between .75
  // and 1, at .875, and the log says RESTART rather than END and START.
  n.style("button");  // released half-way
  EXPECT_NEAR(n.x("scale"), .75, 1e-9);
  n.tick(.5);
  EXPECT_NEAR(n.x("scale"), .875, 1e-9);
  n.tick(.5);
  EXPECT_NEAR(n.x("scale"), 1, 1e-9);
  EXPECT_TRUE(n.motion.tweens.empty());
  EXPECT_EQ(n.log, (std::vector<std::string>{"TRANSITION scale - START - DURATION 1s DELAY 0s",
                                             "TRANSITION scale - RESTART - DURATION 1s DELAY 0s",
                                             "TRANSITION scale - END"}));
}

TEST(Transitions, TheFirstStyleAndUnlistedPropertiesDoNotTween) {
  Node n;
  n.style("button:pressed");  // a new node shows its values at once
  EXPECT_DOUBLE_EQ(n.x("scale"), .5);
  EXPECT_FALSE(motionBusy(n.motion));
}

TEST(Transitions, DelaysAndAllFollowTheList) {
  Node n;
  n.style("panel.fade");
  n.style("panel.fade.out");
  n.tick(.5);  // opacity (its own entry, written later) waits out its delay; gap moves through `all`
  EXPECT_NEAR(n.x("opacity"), 1, 1e-9);
  EXPECT_NEAR(n.x("gap"), 2.5, 1e-9);
  // One second in, opacity has spent .5 s waiting and .5 s of its 1 s moving, so it is half gone.
  // It finishes at 1.5 s; gap needs the whole 2 s, which keeps the node busy until the last tick.
  n.tick(.5);
  EXPECT_NEAR(n.x("opacity"), .5, 1e-9);
  EXPECT_TRUE(motionBusy(n.motion));
  n.tick(1);
  EXPECT_NEAR(n.x("opacity"), 0, 1e-9);
  EXPECT_NEAR(n.x("gap"), 10, 1e-9);
  EXPECT_FALSE(motionBusy(n.motion));
}

TEST(Animations, FillModesDecideTheDelayAndTheEnd) {
  struct Case {
    const char* path;
    double at;
    double opacity;
  } cases[] = {
      {"panel.card", .25, 0},          // backwards: the first frame during the delay
      {"panel.card.plain", .25, 1},    // none: plain values during the delay
      {"panel.card", 1, .5},
      {"panel.card.plain", 1, .5},
      {"panel.card", 2, 1},            // ended: no effect
      {"panel.card.held", 2, 1},       // both: holds the last frame (the node's own value)
      {"panel.wall", .3 + .25, .5},    // 1st iteration forwards
      {"panel.wall", .3 + .5 + .1, .8},  // 2nd backwards
      {"panel.wall", .3 + 1 + .1, .2},   // 3rd forwards
      {"panel.wall", .3 + 2.5 + .1, .8}, // 6th backwards
      {"panel.glow", .5, .9125},
      {"panel.glow", 3, 1},
      {"panel.half", .25, 5},          // 0 padded with the node's own gap (0)
  };
  // Each row takes a new node to its time in a single tick, so a large step must cross the delay
  // and several runs correctly. For the wall at 2.9 s, 2.6 s after the delay is 5.2 runs of .5 s:
  // the sixth run goes backwards and is a fifth done, giving .8. The glow at .5 s is a quarter
  // through its 2 s, midway between .825 and 1, so .9125.
  for (auto& c : cases) {
    Node n;
    n.style(c.path);
    n.tick(c.at);
    const char* name = std::string(c.path) == "panel.half" ? "gap" : "opacity";
    EXPECT_NEAR(n.x(name), c.opacity, 1e-9) << c.path << " at " << c.at;
  }
}

TEST(Animations, AlternatingRunsStopAfterTheirCount) {
  Node n;
  n.style("panel.wall");
  // The whole run is .3 + 6 * .5 = 3.3 s. This stops at 3.29 and the next tick passes the end.
  n.tick(.3 + 3 - .01);
  EXPECT_TRUE(motionBusy(n.motion));
  n.tick(.02);
  EXPECT_FALSE(motionBusy(n.motion));
  EXPECT_FALSE(motionLooping(n.motion));
  // The sixth run finishes at 0, but with no fill mode the node goes back to its own opacity of 1.
  EXPECT_NEAR(n.x("opacity"), 1, 1e-9);
  EXPECT_EQ(n.log, (std::vector<std::string>{"wall-new - START - DURATION 0.5s DELAY 0.3s COUNT 6", "wall-new - END"}));
}

TEST(Animations, AFromOnlyFrameEasesIntoTheNodesOwnValues) {
  Node n;
  n.style("panel.card.held");
  // Past the .5 s delay and half-way through the 1 s run. With no `to` frame the node's own values
  // are the goal: scale goes from .7 to 1 and is at .85, the vertical offset goes from 30 to 0 and
  // is at 15.
  n.tick(.5 + .5);
  EXPECT_NEAR(n.x("opacity"), .5, 1e-9);
  EXPECT_NEAR(n.x("scale"), .85, 1e-9);
  EXPECT_NEAR(n.x("translate", 1), 15, 1e-9);
}

TEST(Animations, ContinuingNamesKeepTheirClocksAndRemovedOnesCancel) {
  Node n;
  n.style("panel.two");
  n.tick(.5);
  n.style("panel.half");  // card-in goes; half keeps its clock
  // A restarted animation would read 0 here. The log agrees: `half` has a single START, although
  // its node was restyled.
  EXPECT_NEAR(n.motion.anims.at(0).clock, .5, 1e-12);
  n.style("panel");
  EXPECT_TRUE(n.motion.anims.empty());
  EXPECT_EQ(n.log, (std::vector<std::string>{"half - START - DURATION 1s DELAY 0s COUNT 1",
                                             "card-in - START - DURATION 1s DELAY 0s COUNT 1", "card-in - CANCEL",
                                             "half - CANCEL"}));
}

TEST(Animations, InfiniteOnesLoopWithoutMakingTheUiBusy) {
  Node n;
  n.style("panel.glow");
  n.tick(100);
  // An infinite animation has no end, so if it counted as busy, anything waiting for the motion to
  // finish would wait forever. It is reported through motionLooping instead.
  EXPECT_FALSE(motionBusy(n.motion));
  EXPECT_TRUE(motionLooping(n.motion));
}

TEST(Motion, CalmRemovesEveryTweenAndAnimationAtOnce) {
  Node n;
  // This node has both kinds of motion: a scale transition from `button` and the card-in animation
  // from `.card`.
  n.style("button.card");
  n.style("button.card:pressed");
  n.tick(.6);
  ASSERT_FALSE(n.motion.tweens.empty());
  n.calm = true;
  // The path is the same as before, so the sheet's values haven't changed; calm alone must clear
  // the motion and bring the plain values at once.
  n.style("button.card:pressed");
  EXPECT_TRUE(n.motion.tweens.empty());
  EXPECT_TRUE(n.motion.anims.empty());
  EXPECT_DOUBLE_EQ(n.x("scale"), .5);
  EXPECT_DOUBLE_EQ(n.x("opacity"), 1);
  n.style("button.card");  // and none start while calm
  EXPECT_DOUBLE_EQ(n.x("scale"), 1);
  EXPECT_TRUE(motionStill(n.motion));
}

TEST(Motion, ReplayRestartsAnimationsAndDropsTweens) {
  Node n;
  n.style("button.card");
  n.style("button.card:pressed");
  // Long enough for both the 1 s tween and the animation's .5 s delay and 1 s run to end.
  n.tick(3);
  EXPECT_NEAR(n.x("opacity"), 1, 1e-9);
  // The release starts a new scale tween, which gives the replay something to drop.
  n.style("button.card");
  // Replaying changes only the motion, so the values have to be shown again by hand before they
  // are read.
  replayMotion(n.motion);
  showValues(n.motion, sharedRegistry(), n.computed, n.shown);
  EXPECT_TRUE(n.motion.tweens.empty());
  EXPECT_NEAR(n.x("opacity"), 0, 1e-9);  // back to the first frame, held in the delay
}

TEST(Motion, UnknownEasingsAndKeyframesFailAtStyling) {
  // The sheet compiles in spite of the bad names, as this call isn't guarded; the errors come when
  // a node is styled with them.
  auto s = sheet(
      "@keyframes card-in { from { opacity: 0 } }\n"
      ".a { transition: scale .2s bouncy; } .b { animation: card-inn .3s; } .c { animation: card-in .3s wobbly; }");
  struct Case {
    const char* path;
    const char* message;
  } cases[] = {
      {"panel.a", "unknown easing: bouncy"},
      {"panel.b", "animation `card-inn`: no @keyframes card-inn; did you mean `card-in`?"},
      {"panel.c", "unknown easing: wobbly"},
  };
  for (auto& c : cases) {
    Computed first = styleOf(*s, "panel");
    Computed next = styleOf(*s, c.path);
    Motion m;
    // The plain first style runs outside errorOf, so a throw here would fail the test. Only the
    // restyle after it may raise the expected message.
    restyleMotion(m, *s, first, first, first, false);
    EXPECT_EQ(errorOf([&] { restyleMotion(m, *s, first, next, first, false); }), c.message) << c.path;
  }
}

TEST(Motion, AnimationListsReadTheirParts) {
  // The commas inside cubic-bezier must not split the list, which is why exactly two entries are
  // expected. Of the two times in an entry, the first is the duration and the second the delay.
  auto list = parseAnimations("card-in .45s cubic-bezier(.3, 1.7, .5, 1) .07s backwards, glow 2s infinite alternate both");
  ASSERT_EQ(list->size(), 2u);
  const AnimationSpec& a = (*list)[0];
  EXPECT_EQ(a.name, "card-in");
  EXPECT_DOUBLE_EQ(a.duration, .45);
  EXPECT_DOUBLE_EQ(a.delay, .07);
  EXPECT_EQ(a.fill, Fill::Backwards);
  EXPECT_DOUBLE_EQ(a.easing.y1, 1.7);
  const AnimationSpec& b = (*list)[1];
  // `infinite` is kept as a floating-point infinity in the same field as ordinary counts.
  EXPECT_TRUE(std::isinf(b.count));
  EXPECT_TRUE(b.alternate);
  EXPECT_EQ(b.fill, Fill::Both);
  // `none` gives an empty list rather than a null pointer, so the result can be dereferenced
  // without a check.
  EXPECT_TRUE(parseAnimations("none")->empty());
  // With two fill words the first one stands, and the entry isn't rejected.
  EXPECT_EQ(parseAnimations("x 1s forwards backwards")->at(0).fill, Fill::Forwards);
}

}  // namespace
}  // namespace jamboree::css::testing
