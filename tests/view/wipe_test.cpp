// Scene changes as the scene sheet gives them: which block wins for a pair,
// the calm form, the errors a bad value gives, and an iris's pause.
#include <gtest/gtest.h>

#include "view/scenes/wipe.hpp"

extern const char* const kScenesSheet;

namespace jamboree::view {
namespace {

TEST(Wipe, APairTakesTheSharedBlockThenEitherEndThenThePair) {
  struct Case {
    const char* from;
    const char* to;
    const char* out;
    double outS;
    const char* in;
    double inS, holdS;
    const char* at;
  };
  for (const Case c : {
           Case{"gunslinger", "map", "fade", 0.2, "fade", 0.25, 0.05, "center"},    // the shared block alone
           Case{"title", "gunslinger", "zoom", 0.7, "fade", 0.35, 0.1, "town"},     // from the title
           Case{"church", "prizes", "cut", 0.2, "cut", 0.25, 0, "center"},          // the boxes bring their own dark
           Case{"map", "fight", "iris", 0.53, "iris", 0.53, 0.2, "duel"},           // the pair wins
           Case{"place", "map", "cut", 0.2, "iris", 0.53, 0, "center"},             // the pair over the from block
       }) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const Wipe w = readWipe(kScenesSheet, c.from, c.to);
    EXPECT_EQ(w.out.style, c.out);
    EXPECT_DOUBLE_EQ(w.out.seconds, c.outS);
    EXPECT_EQ(w.in.style, c.in);
    EXPECT_DOUBLE_EQ(w.in.seconds, c.inS);
    EXPECT_DOUBLE_EQ(w.holdS, c.holdS);
    EXPECT_EQ(w.out.at, c.at);
  }
  const Wipe fightToMap = readWipe(kScenesSheet, "fight", "map");
  EXPECT_EQ(fightToMap.out.shape, "ui-bison-iris") << "the out shape";
  EXPECT_EQ(fightToMap.in.shape, "circle") << "the in side keeps the shared shape";
  EXPECT_EQ(fightToMap.out.pauseSize, "buffalo");
  EXPECT_EQ(fightToMap.colour, 0x000000u);
  EXPECT_EQ(fightToMap.music, "dark");
  EXPECT_DOUBLE_EQ(fightToMap.musicOutS, 1.1) << "a dark change's music fades with the out by default";
  // Calling an outlaw out: the map closes in a round iris on the poster, the fight opens through a buffalo's head.
  const Wipe mapToFight = readWipe(kScenesSheet, "map", "fight");
  EXPECT_EQ(mapToFight.out.shape, "circle") << "the map closes in a round iris";
  EXPECT_EQ(mapToFight.in.shape, "ui-bison-iris") << "the fight opens through the buffalo's head";
  EXPECT_EQ(readWipe(kScenesSheet, "map", "place").colour, 0x1c1a19u);
  EXPECT_DOUBLE_EQ(readWipe(kScenesSheet, "title", "map").snapshotRes, 2);
}

TEST(Wipe, CalmMakesEveryChangeAShortPlainFade) {
  const Wipe w = calmWipe(readWipe(kScenesSheet, "fight", "map"));
  EXPECT_EQ(w.out.style, "fade");
  EXPECT_EQ(w.in.style, "fade");
  EXPECT_DOUBLE_EQ(w.out.seconds, 0.15);
  EXPECT_DOUBLE_EQ(w.in.seconds, 0.15);
  EXPECT_DOUBLE_EQ(w.holdS, 0);
  EXPECT_DOUBLE_EQ(sideLength(w.out) + w.holdS + sideLength(w.in), 0.3);
  EXPECT_DOUBLE_EQ(calmWipe(readWipe(kScenesSheet, "title", "map")).snapshotRes, 1) << "a plain fade needs no sharper picture";
}

TEST(Wipe, ABadValueSaysWhichSettingOfWhichChange) {
  struct Case {
    const char* sheet;
    const char* message;
  };
  for (const Case c : {
           Case{".scene-change { --out: wobble; }",
                "scenes.css: --out for map \u2192 fight is \"wobble\"; one of cut, fade, iris, zoom, dissolve, slide"},
           Case{".from-map { --hold-s: long; }", "scenes.css: --hold-s for map \u2192 fight is \"long\", not a number"},
           Case{".to-fight { --in: zoom; }", "scenes.css: --in for map \u2192 fight is \"zoom\"; one of cut, fade, iris"},
           Case{".scene-change { --color: var(--no-such-colour); }",
                "scenes.css: --color for map \u2192 fight is \"var(--no-such-colour)\", not a colour"},
       }) {
    SCOPED_TRACE(c.sheet);
    try {
      readWipe(c.sheet, "map", "fight");
      ADD_FAILURE() << "no error";
    } catch (const WipeError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_NO_THROW(readWipe(".from-title { --out: wobble; }", "map", "fight")) << "a block for other scenes is not read";
}

TEST(Wipe, AnIrisPauseHoldsItsApertureThenFinishes) {
  WipeSide iris;
  iris.style = "iris";
  iris.seconds = 1;
  iris.ease = css::parseEasing("linear");
  iris.pauseAt = 0.5;
  iris.pauseS = 0.4;
  EXPECT_DOUBLE_EQ(sideLength(iris), 1.4);
  // Going out to an aperture of 0.25: the hole closes to a quarter, waits, then shuts.
  EXPECT_NEAR(sideProgress(iris, true, 0.25, 0.25), 0.375, 1e-9);
  EXPECT_NEAR(sideProgress(iris, true, 0.25, 0.5), 0.75, 1e-9);
  EXPECT_NEAR(sideProgress(iris, true, 0.25, 0.7), 0.75, 1e-9) << "held";
  EXPECT_NEAR(sideProgress(iris, true, 0.25, 1.15), 0.875, 1e-9);
  EXPECT_NEAR(sideProgress(iris, true, 0.25, 1.4), 1, 1e-9);
  // Coming in, the hole opens to the aperture first.
  EXPECT_NEAR(sideProgress(iris, false, 0.25, 0.5), 0.25, 1e-9);
  // Without a pause it is the easing of the time alone; a cut is done at once.
  iris.pauseS = 0;
  EXPECT_NEAR(sideProgress(iris, true, 0.25, 0.3), 0.3, 1e-9);
  WipeSide cut;
  cut.style = "cut";
  EXPECT_DOUBLE_EQ(sideProgress(cut, true, 0.5, 0), 1);
  EXPECT_DOUBLE_EQ(sideLength(cut), 0);
}

}  // namespace
}  // namespace jamboree::view
