// The sounds a reveal plays: each beat's cues from its event, with the
// pitches, pans and delays the machine and the playback use.
#include <gtest/gtest.h>

#include <cmath>

#include "view/fight/sound_cues.hpp"

namespace jamboree::view {
namespace {

using rules::Json;

// Feeds plain numbers and small JSON events to the cue functions and checks the cue lists they
// return; no audio is played. Most tests first reduce a list to its ids with `ids`, because the
// order of the cues is part of what is expected, and then look into single cues for scale, pitch,
// pan and delay. `act` builds the event for a firing symbol, and the other events are written
// inline. A few tests index into a list right after checking its ids or size, so that check has to
// stay in front.
std::vector<std::string> ids(const std::vector<SoundCue>& cues) {
  std::vector<std::string> out;
  for (const auto& c : cues) out.push_back(c.id);
  return out;
}

// The three amounts are written even when they are zero. The keys of `extra` are copied in last,
// so one that shares a name with a basic field replaces it.
Json act(double shoot, double guard, double pays, Json extra = Json::object()) {
  Json e{{"type", "act"}, {"slot", 0}, {"amounts", {{"shoot", shoot}, {"guard", guard}, {"pays", pays}}}};
  for (auto& [k, v] : extra.items()) e[k] = v;
  return e;
}

TEST(SoundCues, TheLineClimbsTheScaleAndStopsClimbingAtTheFifthStep) {
  EXPECT_EQ(*lineStepCues(1, false, 0, 5).at(0).scale, 1);
  EXPECT_EQ(*lineStepCues(5, false, 0, 5).at(0).scale, 5);
  // Step 8 gives the same scale as step 5, so a long line repeats its top note.
  EXPECT_EQ(*lineStepCues(8, false, 0, 5).at(0).scale, 5);
  // A blank cell: the step and the blank at the same step, panned by its reel.
  const auto blank = lineStepCues(3, true, 4, 5);
  // The assertion stops the test before `blank[1]` is read from a list that is too short.
  ASSERT_EQ(ids(blank), (std::vector<std::string>{"line-step", "line-blank"}));
  EXPECT_EQ(*blank[1].scale, 3);
  // The pans run from -1 to 1 across the reels: reel 4 of 5 is the last and sits at 1, reel 0 at
  // -1. A machine with one reel has no width to spread over and stays in the centre at 0.
  EXPECT_DOUBLE_EQ(*blank[1].pan, 1);
  EXPECT_DOUBLE_EQ(*lineStepCues(1, true, 0, 5)[1].pan, -1);
  EXPECT_DOUBLE_EQ(*lineStepCues(1, true, 0, 1)[1].pan, 0);
}

TEST(SoundCues, AFiringSymbolSoundsEachFigureItMakesThenItsShot) {
  struct Case {
    const char* what;
    Json act;
    bool desert;
    std::vector<std::string> want;
  };
  // The order inside `want` matters: coins sound before the shot. `next` and `respin` each add a
  // grow. With 4 shot and 4 gored nothing is left to fire, so the symbol falls back to the tap of
  // one that made nothing. A burnt symbol swaps its gunshot for the pop.
  const Case cases[] = {
      {"a shot", act(6, 0, 0), false, {"gunshot"}},
      {"guard", act(0, 4, 0), false, {"guard"}},
      {"a desert symbol's guard", act(0, 4, 0), true, {"desert-goo"}},
      {"coins and a shot", act(3, 0, 2), false, {"pay", "gunshot"}},
      {"lucky", act(3, 0, 0, {{"lucky", true}}), false, {"lucky", "gunshot"}},
      {"a hex", act(0, 0, 0, {{"hex", 2}}), false, {"curse"}},
      {"growth", act(0, 0, 0, {{"next", 1}, {"respin", 1}}), false, {"grow", "grow"}},
      {"nothing", act(0, 0, 0), false, {"tap"}},
      {"a shot all gored away", act(4, 0, 0, {{"gored", 4}}), false, {"tap"}},
      {"a burnt symbol's shot", act(5, 0, 0, {{"burnt", true}}), false, {"burn-pop"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(actCues(c.act, 2, c.desert, 0.05)), c.want) << c.what;
  const auto cues = actCues(act(3, 2, 0), 4, false, 0.05);
  // With shoot 3 and guard 2 the guard is cue 0 and the gunshot cue 1, so the two lines after this
  // one look at the shot.
  EXPECT_EQ(*cues[0].scale, 4);         // figures at the line's step
  EXPECT_FALSE(cues[1].scale);          // the shot at its own pitch
  EXPECT_DOUBLE_EQ(cues[1].delay, 0.05);  // a moment after the step
}

TEST(SoundCues, AHitClanksOrRicochetsAndThudsLowerTheHarderItHits) {
  // The arguments are damage and blocked. A block with no damage is a ricochet; a block with
  // damage is a clank followed by the hit; neither gives no cue.
  EXPECT_EQ(ids(hitCues(0, 5)), std::vector<std::string>{"ricochet"});
  EXPECT_EQ(ids(hitCues(12, 5)), (std::vector<std::string>{"clank", "hit"}));
  // With nothing blocked there is no clank in front, so index 0 is the hit itself.
  EXPECT_NEAR(hitCues(12, 0)[0].pitch, 1.1, 1e-9);
  EXPECT_NEAR(hitCues(200, 0)[0].pitch, 0.8, 1e-9);
  EXPECT_TRUE(hitCues(0, 0).empty());
}

TEST(SoundCues, TheOutlawsReplySoundsEachPartOrDozes) {
  // An event without a single effect field is what makes the outlaw doze.
  EXPECT_EQ(ids(outlawCues(Json{{"type", "outlaw"}}, 1)), std::vector<std::string>{"doze"});
  const auto steal = outlawCues(Json{{"stole", 4}, {"blocked", 2}}, 1.1);
  EXPECT_EQ(ids(steal), (std::vector<std::string>{"outlaw-shot", "steal", "clank"}));
  EXPECT_DOUBLE_EQ(steal[0].pitch, 1.1);
  EXPECT_DOUBLE_EQ(steal[2].delay, 0.12);
  // The sound of a block depends on what else got through: beside a theft it is a clank, alone it
  // is a ricochet.
  EXPECT_EQ(ids(outlawCues(Json{{"blocked", 3}}, 1)), (std::vector<std::string>{"outlaw-shot", "ricochet"}));
  EXPECT_EQ(ids(outlawCues(Json{{"healed", 3}, {"snub", "x"}, {"tax", 1}}, 1)),
            (std::vector<std::string>{"heal", "curse", "curse"}));
  // Reflected damage sounds as a hit without the outlaw's own shot before it.
  EXPECT_EQ(ids(outlawCues(Json{{"reflected", 2}}, 1)), std::vector<std::string>{"hit"});
}

TEST(SoundCues, KillsAndBustsShootThreeTimesAndOnlyAnUnsavedBustSaysBroke) {
  const auto kill = killCues();
  ASSERT_EQ(kill.size(), 3u);
  EXPECT_DOUBLE_EQ(kill[2].pitch, 1.1);
  EXPECT_DOUBLE_EQ(kill[2].delay, 0.18);
  EXPECT_EQ(ids(bustCues(false)).back(), "broke");
  EXPECT_DOUBLE_EQ(bustCues(false).back().delay, 0.75);
  // A saved bust keeps the three shots and drops only the closing word.
  EXPECT_EQ(ids(bustCues(true)), (std::vector<std::string>{"kill-shot", "kill-shot", "kill-shot"}));
}

TEST(SoundCues, TheCheerIsTheLargestShareReachedOrTheTopOneForAKill) {
  const std::vector<double> shares{15, 25, 50, 100};
  EXPECT_FALSE(cheerFor(shares, 10, 100, false));
  // Reaching a share exactly is enough: 15 of 100 already earns index 0. At 49 the share of 25 is
  // the largest one reached, so the index is 1.
  EXPECT_EQ(cheerFor(shares, 15, 100, false), 0u);
  EXPECT_EQ(cheerFor(shares, 49, 100, false), 1u);
  EXPECT_EQ(cheerFor(shares, 12, 100, true), 3u);
  // Zero damage earns no cheer, even when the kill flag is set.
  EXPECT_FALSE(cheerFor(shares, 0, 100, true));
}

TEST(SoundCues, AReelStopsUpTheScaleAcrossTheCabinetAndLandsItsTriggersUpTheArpeggio) {
  // As the cases show, the values are the reel, the number of reels, the triggers it landed, the
  // triggers before it, whether it was teased, and whether a tease starts next.
  const auto first = reelStopCues({0, 5, 0, 0, false, false});
  ASSERT_EQ(ids(first), std::vector<std::string>{"stop"});
  EXPECT_DOUBLE_EQ(*first[0].pan, -0.55);
  const auto last = reelStopCues({4, 5, 0, 0, false, false});
  // The last of five reels is eight semitones above normal pitch, a factor of about 1.59.
  EXPECT_NEAR(last[0].pitch, std::pow(2.0, 8.0 / 12), 1e-9);
  EXPECT_DOUBLE_EQ(*last[0].pan, 0.55);
  // The third trigger of the spin lands a fifth up; a teased reel that landed one hits.
  const auto third = reelStopCues({2, 5, 1, 2, true, true});
  EXPECT_EQ(ids(third), (std::vector<std::string>{"trigger-stop", "land", "tease-hit", "tease"}));
  EXPECT_NEAR(third[1].pitch, std::pow(2.0, 7.0 / 12), 1e-9);
  // A teased reel that lands nothing plays the miss after its ordinary stop, and the false last
  // flag leaves out the next tease.
  EXPECT_EQ(ids(reelStopCues({3, 5, 0, 2, true, false})), (std::vector<std::string>{"stop", "tease-miss"}));
  // Past the arpeggio's top every trigger lands on its last note.
  EXPECT_NEAR(reelStopCues({0, 1, 1, 20, false, false})[1].pitch, std::pow(2.0, 31.0 / 12), 1e-9);
}

}  // namespace
}  // namespace jamboree::view
