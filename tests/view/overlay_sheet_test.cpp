// The quick draw's and the Drop's sheets: the shipped ones hold the overlays'
// numbers and sounds, and a missing or bad number is named with its sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/bonus/overlay_sheets.hpp"

// The text of the two sheets, declared outside the namespaces to match definitions at global
// scope. The tests below cut and change copies of it to make bad sheets.
extern const char* const kDuelSheet;
extern const char* const kDropSheet;

namespace jamboree::view {
namespace {

// The expected values are written out again here, so a change to a number or sound in a sheet
// needs the same change in this test.
TEST(OverlaySheets, TheShippedSheetsHoldTheOverlaysNumbersAndSounds) {
  const DuelLook& duel = shippedDuelLook();
  // The name only labels a failure; each row ties it to its field by hand.
  struct Number {
    const char* name;
    double got, want;
  };
  const Number duelNumbers[] = {
      {"--dark", duel.dark, 0.6},          {"--fade-s", duel.fadeS, 0.5},     {"--margin-px", duel.marginPx, 30},
      {"--inset-px", duel.insetPx, 6},     {"--radius-px", duel.radiusPx, 12}, {"--marker-w-px", duel.markerWPx, 12},
      {"--call-px", duel.callPx, 40},      {"--face-px", duel.facePx, 64},     {"--result-px", duel.resultPx, 28},
      {"--result-hold-s", duel.resultHoldS, 1.1},
  };
  for (const Number& n : duelNumbers) EXPECT_DOUBLE_EQ(n.got, n.want) << "duel " << n.name;
  EXPECT_EQ((std::vector<std::string>{duel.aimSound, duel.bounceSound, duel.cleanSound, duel.slowSound}),
            (std::vector<std::string>{"wheel-stop", "tick", "gunshot", "tease-miss"}));

  const DropLook& drop = shippedDropLook();
  const Number dropNumbers[] = {
      {"--dark", drop.dark, 0.6},           {"--margin-px", drop.marginPx, 22},     {"--bucket-h-px", drop.bucketHPx, 48},
      {"--legend-h-px", drop.legendHPx, 26}, {"--legend-side-px", drop.legendSidePx, 10}, {"--pop-rise-px", drop.popRisePx, 40},
      {"--glow-s", drop.glowS, 0.6},        {"--rest-s", drop.restS, 0.5},          {"--cooldown-s", drop.cooldownS, 0.08},
      {"--tick-gap-s", drop.tickGapS, 0.045}, {"--result-hold-s", drop.resultHoldS, 0.9},
  };
  for (const Number& n : dropNumbers) EXPECT_DOUBLE_EQ(n.got, n.want) << "drop " << n.name;
  EXPECT_EQ((std::vector<std::string>{drop.aimSound, drop.dropSound, drop.pegSound, drop.landSound, drop.multSound,
                                      drop.reduceSound, drop.emptySound}),
            (std::vector<std::string>{"wheel-stop", "tap", "tick", "bonus-coin", "bonus-mult", "tease-miss", "tap"}));
}

// Works on its own copy and changes the first match only. If the text is not found the sheet comes
// back whole, is read without error, and the case fails as "was read", so the search texts must
// follow the sheets' wording.
std::string replaced(std::string css, const std::string& from, const std::string& to) {
  const auto at = css.find(from);
  if (at != std::string::npos) css.replace(at, from.size(), to);
  return css;
}

TEST(OverlaySheets, AMissingOrBadNumberIsNamedWithItsSheet) {
  struct Case {
    std::string css;
    bool duel;
    std::string sheet, named;
  };
  // Covers a value that is no number, a missing sound, a sheet that stops early and one without
  // the expected rule. With only --dark given, the error must name --fade-s though other values
  // are missing too, so the order of reading matters. The .sky sheet has no .drop rule, so the
  // rule itself is named.
  const std::vector<Case> cases{
      {replaced(kDuelSheet, "--call-px: 40", "--call-px: big"), true, "duel.css", "--call-px"},
      {replaced(kDuelSheet, "--aim-sound: wheel-stop;", ""), true, "duel.css", "--aim-sound"},
      {".duel { --dark: 0.6; }", true, "duel.css", "--fade-s"},
      {replaced(kDropSheet, "--cooldown-s: 0.08", "--cooldown-s: soon"), false, "drop.css", "--cooldown-s"},
      {".sky { --dark: 0.6; }", false, "drop.css", ".drop"},
  };
  for (const Case& c : cases) {
    try {
      if (c.duel) readDuelLook(c.css);
      else readDropLook(c.css);
      // Reached only when a bad sheet was accepted. It records the failure without ending the
      // test, so the remaining cases still run.
      ADD_FAILURE() << c.named << " was read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.sheet), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace jamboree::view
