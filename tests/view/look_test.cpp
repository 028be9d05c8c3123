// The look table read from the shared sheet, and the design space's fit.
#include <gtest/gtest.h>

#include "view/design_space.hpp"
#include "view/look.hpp"

namespace jamboree::view {

// Checks that the constants in the shared style sheet can be read by name, and that a bad sheet is
// refused with a message naming the variable. The first test reads the real sheet; the others
// build small ones with `sheetWith` and change a single variable. The design space tests then
// check how a window's size and insets become a scale and a drawing area. The two halves share no
// state.
TEST(Look, TheSharedSheetHoldsEveryConstant) {
  EXPECT_DOUBLE_EQ(look("MAX_PIXEL_RATIO"), 2);
  EXPECT_DOUBLE_EQ(look("IDLE_FPS"), 20);
  EXPECT_DOUBLE_EQ(look("BACKDROP_HORIZON_TOPPER"), 0.3333333333333333);
  EXPECT_DOUBLE_EQ(look("RITES_PITCH_STEP"), 1.05946);
  EXPECT_DOUBLE_EQ(look("GAUGE_PACING_LINES"), 12);
  // The values above are samples; this loop makes sure that no listed name is absent from the
  // sheet or unreadable.
  for (auto name : kLookNames) EXPECT_NO_THROW(look(name)) << name;
}

TEST(Look, NamesBecomeVariables) {
  EXPECT_EQ(Look::variableFor("MAX_PIXEL_RATIO"), "--look-max-pixel-ratio");
  // Digits are kept as separate words: the name is lowered, underscores become hyphens, and
  // `--look-` goes in front.
  EXPECT_EQ(Look::variableFor("RUSH_PASS_2_AT_S"), "--look-rush-pass-2-at-s");
}

// A sheet with every look variable set to 1, where one can be replaced.
std::string sheetWith(const std::string& variable, const std::string& value) {
  // The text rule and `--ink` are there to be passed over: the reader has to find the look
  // variables among other styles. `fromSheet` reads the whole table, so the other variables need
  // some valid value.
  std::string css = "text { font-size: 16px; }\n:root {\n  --ink: #1e0f0a;\n";
  for (auto name : kLookNames) {
    auto v = Look::variableFor(name);
    if (v == variable) {
      if (value != "<none>") css += "  " + v + ": " + value + ";\n";
    } else {
      css += "  " + v + ": 1;\n";
    }
  }
  return css + "}\n";
}

TEST(Look, TheFirstOfSeveralNumbersIsTheConstant) {
  // The uneven spaces are deliberate: leading and doubled blanks must not hide the 8.
  auto l = Look::fromSheet(sheetWith("--look-shake-px", " 8 4  2 "));
  EXPECT_DOUBLE_EQ(l("SHAKE_PX"), 8);
}

TEST(Look, MissingAndNonNumericValuesStopWithTheirMessages) {
  struct Case {
    // "20 fast" starts with a good number and is still refused, so the whole value has to be
    // numeric, not only the part that is used.
    std::string value, message;
  } cases[] = {
      {"<none>", "look: `--look-idle-fps` in shared.css :root is missing"},
      {"20fps", "look: `--look-idle-fps` in shared.css :root is \"20fps\", not numbers"},
      {"20 fast", "look: `--look-idle-fps` in shared.css :root is \"20 fast\", not numbers"},
      {"", "look: `--look-idle-fps` in shared.css :root is \"\", not numbers"},
  };
  for (auto& c : cases) {
    try {
      Look::fromSheet(sheetWith("--look-idle-fps", c.value));
      // This records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for \"" << c.value << "\"";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(Look, CommentedOutVariablesDoNotCount) {
  auto css = sheetWith("--look-idle-fps", "<none>");
  // `:root {` is seven characters long, so the comment lands just inside the block, where a real
  // declaration would stand.
  css.insert(css.find(":root {") + 7, "\n /* --look-idle-fps: 20; */\n");
  EXPECT_THROW(Look::fromSheet(css), std::runtime_error);
}

TEST(DesignSpace, TallAndWideWindowsFitTheirSide) {
  // A wide window is fitted by height: 768 / 720 gives the scale, and 1024 divided by it gives
  // 960. In the last case the insets leave 844 - 44 - 34 = 766, and 390 / 766 is about 0.51
  // against 0.46 for the whole window, so the area counts as wide.
  struct Case {
    float w, h;
    platform::Insets safe;
    float scale, width, height;
    bool wide;
  } cases[] = {
      {390, 844, {}, 1, 390, 844, false},
      {1024, 768, {}, 768.f / 720, 960, 720, true},
      {780, 1688, {}, 2, 390, 844, false},
      {390, 844, {44, 0, 34, 0}, 1, 390, 766, true},  // the drawing area itself is wider than 390/844
  };
  for (auto& c : cases) {
    auto d = fitDesignSpace(c.w, c.h, c.safe);
    EXPECT_NEAR(d.scale, c.scale, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(d.width, c.width, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(d.height, c.height, 1e-3) << c.w << "x" << c.h;
    EXPECT_EQ(d.wide(), c.wide) << c.w << "x" << c.h;
  }
}

TEST(DesignSpace, InsetsBecomeBleedAndTheStageSitsInsideThem) {
  auto d = fitDesignSpace(390, 844, {44, 0, 34, 0});
  EXPECT_FLOAT_EQ(d.bleed.top, 44);
  EXPECT_FLOAT_EQ(d.bleed.bottom, 34);
  auto v = d.visible();
  // The visible area starts above the stage by the top bleed and spans 44 + 766 + 34 = 844. The
  // window point at y 44 is therefore the stage's y 0.
  EXPECT_FLOAT_EQ(v.y, -44);
  EXPECT_FLOAT_EQ(v.height, 844);
  auto p = d.toDesign(100, 44);
  EXPECT_FLOAT_EQ(p.y, 0);
  // A window with no room left still gives a usable space.
  auto tiny = fitDesignSpace(0, 0, {});
  // A zero scale would break any division by it when window points are converted.
  EXPECT_GT(tiny.scale, 0);
}

}  // namespace jamboree::view
