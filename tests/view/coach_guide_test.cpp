/*
 * Checks the swipe guide's poses as values worked out from a clock, a position or a target box,
 * and the coach card as a tree built from its input. Positions along the line are counted in
 * segments between slots, a unit the finger's timing and the trail share. The card test feeds one
 * input to both the hint and the tree, so the two must agree on whether the line is fully typed.
 */
#include "view/coach/swipe_guide.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "screens/coach/coach_screen.hpp"

namespace jamboree::view::coach {
namespace {

// Slots 100 apart let x be read as a position: 100 plus 100 for each segment travelled.
const std::vector<render::Point> kRow{{100, 300}, {200, 300}, {300, 300}};

TEST(SwipeGuide, TheFingerTravelsTheLineThenRestsFadingOut) {
  // One segment takes 0.45 s, and the clock wraps at 1.6, so 1.825 gives the same pose as 0.225.
  // In the rest the fade is counted in segments too: 1.0125 - 0.9 = 0.1125 s is a quarter segment,
  // and 1 - 2 x 0.25 = 0.5.
  struct Case {
    double clock;
    float x, alpha;
  };
  // Two segments: a pass of 0.9 s, then 0.7 s of rest; the whole cycle is 1.6 s.
  const std::vector<Case> cases{
      {0, 100, .9f},       // at the first slot
      {.225, 150, .9f},    // half a segment
      {.45, 200, .9f},     // at the middle slot
      {.9, 300, .9f},      // the end of the pass: still moving
      {1.125, 300, 0},     // half a second into the rest: faded out (1 - 2 x 0.5)
      {1.0125, 300, .5f},  // a quarter segment into the rest
      {1.6 + .225, 150, .9f},  // the next pass
  };
  for (const Case& c : cases) {
    const FingerPose f = fingerAt(kRow, c.clock);
    EXPECT_NEAR(f.at.x, c.x, 0.01) << c.clock;
    EXPECT_FLOAT_EQ(f.at.y, 300) << c.clock;
    EXPECT_NEAR(f.alpha, c.alpha, 0.001) << c.clock;
  }
  EXPECT_FLOAT_EQ(fingerAt({{5, 5}}, 0.3).alpha, 0) << "fewer than two slots draw nothing";
}

TEST(SwipeGuide, TheCometTrailReachesBackAndThickensTowardTheFinger) {
  // The second argument is the finger's position in segments, here the last slot. The tail lies at
  // 2 - 1.6 = 0.4, hence x = 140; the end pieces are numbers 1 and 12 of 12 in the width and alpha
  // sums.
  const auto pieces = cometTrail(kRow, 2, .9f);
  ASSERT_EQ(pieces.size(), 12u);
  EXPECT_NEAR(pieces.front().from.x, 140, 0.01) << "1.6 segments behind the finger";
  EXPECT_NEAR(pieces.back().to.x, 300, 0.01);
  EXPECT_NEAR(pieces.front().width, 16 * (0.4 + 0.6 / 12), 0.001);
  EXPECT_NEAR(pieces.back().width, 16, 0.001);
  EXPECT_NEAR(pieces.back().alpha, .9f * .9f, 0.001);
  EXPECT_NEAR(pieces.front().alpha, .9f * .9f / 12, 0.001);
  // Early in a pass the tail starts at the first slot; during the rest it stays at the end.
  EXPECT_NEAR(cometTrail(kRow, .5, .9f).front().from.x, 100, 0.01);
  EXPECT_NEAR(cometTrail(kRow, 2.3, .4f).back().to.x, 300, 0.01);
  // At position 0 tail and finger coincide, so no piece is left to draw.
  EXPECT_TRUE(cometTrail(kRow, 0, .9f).empty());
}

TEST(SwipeGuide, TheRingPulsesRoundTheHole) {
  const render::Rect target{50, 60, 100, 40};
  // The hole is the target grown by 6 a side, and the ring lies g further out: 50 - 6 - 3.5 = 40.5
  // at rest, and 100 + 2 x (6 + 5) = 122 wide at its widest.
  const render::Rect hole = holeOf(target);
  EXPECT_FLOAT_EQ(hole.x, 44);
  EXPECT_FLOAT_EQ(hole.width, 112);
  // sin(6t) = 0 at t = 0: p = 0.5, g = 3.5.
  RingPose r = ringAt(target, 0);
  EXPECT_FLOAT_EQ(r.box.x, 50 - 9.5f);
  EXPECT_FLOAT_EQ(r.radius, 17.5f);
  EXPECT_FLOAT_EQ(r.alpha, .8f);
  // At its widest (sin = 1): g = 5, full opacity.
  r = ringAt(target, 3.14159265 / 12);
  EXPECT_NEAR(r.box.width, 100 + 22, 0.001);
  EXPECT_NEAR(r.alpha, 1, 0.0001);
}

TEST(SwipeGuide, TheTuningComesFromTheSheet) {
  // The .x rule sets the same property to prove that only .coach-guide is read.
  const GuideTuning t = GuideTuning::fromSheet(".x { --path-alpha: 9; } .coach-guide { --path-alpha: .5; --end-radius-px: 13; }");
  EXPECT_FLOAT_EQ(t.pathAlpha, .5f);
  EXPECT_FLOAT_EQ(t.endRadius, 13);
  EXPECT_FLOAT_EQ(t.pathWidth, 5) << "missing: the default";
  try {
    GuideTuning::fromSheet(".coach-guide { --path-width-px: wide; }");
    FAIL() << "a bad number is refused";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "coach-guide.css: --path-width-px in .coach-guide is not a number");
  }
}

TEST(CoachCard, TapStepsCatchEveryTapAndActionStepsLetTheFightThrough) {
  const rules::SpeechLine tap{"coach:0", "Howdy, partner!", true};
  const rules::SpeechLine act{"coach:5", "Now pull the lever: hit SPIN.", false};
  struct Case {
    const char* what;
    rules::SpeechLine line;
    std::optional<rules::Speech> shown;
    bool calm;
    const char* hint;
    bool catches, actionable;
  };
  // "Howdy, partner!" has 15 characters, so a count of 4 is still typing and 15 is whole. With no
  // count given, the line is untyped unless calm is set. Catching taps follows the line's own flag
  // alone, while actionable needs that flag and the whole text.
  const std::vector<Case> cases{
      {"a tap step typing", tap, rules::Speech{"coach:0", 4}, false, "TAP TO SKIP", true, false},
      {"a tap step typed", tap, rules::Speech{"coach:0", 15}, false, "GO ON", true, true},
      {"reduced motion: whole at once", tap, std::nullopt, true, "GO ON", true, true},
      {"an action step typing", act, std::nullopt, false, "TAP TO SKIP", false, false},
      {"an action step typed: the fight must move", act, std::nullopt, true, "", false, false},
  };
  for (const Case& c : cases) {
    const screens::CoachInput in{c.line, c.shown, "poster", c.calm};
    EXPECT_EQ(screens::coachHint(in), c.hint) << c.what;
    const auto tree = screens::coachTree(in, {});
    ASSERT_TRUE(tree) << c.what;
    EXPECT_EQ(decl::truthy(tree->bindings, "catches"), c.catches) << c.what;
    const decl::Use& card = tree->slots.at("speech").front();
    EXPECT_EQ(decl::truthy(card.bindings, "actionable"), c.actionable) << c.what;
    EXPECT_EQ(card.bindings.at("speaker").str(), "RODEO CLOWN");
    EXPECT_EQ(card.bindings.at("portrait").str(), "townsfolk-rodeo-clown");
  }
  EXPECT_FALSE(screens::coachTree({std::nullopt, std::nullopt, "", false}, {})) << "no step: no card";
  const auto reels = screens::coachTree({tap, std::nullopt, "reels", false}, {});
  EXPECT_EQ(reels->bindings.at("mark").str(), "mark-reels");
}

}  // namespace
}  // namespace jamboree::view::coach
