// Last rites' clock: the long times on a run's first rites and the short
// ones after, the snuffed candles, and when each outcome changes which cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "view/bonus/rites_plan.hpp"

namespace jamboree::view {
namespace {

using rules::Json;

Json rites(const std::string& outcome, std::vector<int> targets) {
  return Json{{"type", "last-rites"}, {"outcome", outcome}, {"targets", targets}};
}

double cueAt(const RitesPlan& p, const std::string& sound, int nth = 0) {
  for (const RitesCue& c : p.cues)
    if (c.sound == sound && nth-- == 0) return c.at;
  return -1;
}

std::vector<int> changedCells(const RitesPlan& p) {
  std::vector<int> out;
  for (const RitesChange& c : p.changes) out.push_back(c.cell);
  return out;
}

TEST(RitesPlan, TheFirstRitesOfARunTakeTheLongTimesAndLaterOnesTheShort) {
  struct Case {
    Json event;
    bool later;
    double flicker, ignite, card, act, end;
  };
  const RitesTimes t;
  const Case cases[] = {
      // Snuffed: mourn, flicker, snuff out.
      {Json{{"type", "last-rites-snuffed"}}, false, 0.45, -1, -1, -1, 0.45 + 0.6 + 0.5},
      {Json{{"type", "last-rites-snuffed"}}, true, 0.27, -1, -1, -1, 0.27 + 0.6 + 0.5},
      // Taking effect: the beam, then the card, then the outcome's act.
      {rites("gold", {0, 1, 2, 3}), false, 0.45, 1.05, 2.2, 3.2, -1},
      {rites("gold", {0, 1, 2, 3}), true, 0.27, 0.87, 1.47, 2.12, -1},
  };
  for (const Case& c : cases) {
    const RitesPlan p = ritesPlan(c.event, 2, 2, c.later, t);
    EXPECT_NEAR(p.flickerAt, c.flicker, 1e-9);
    EXPECT_NEAR(p.igniteAt, c.ignite, 1e-9);
    EXPECT_NEAR(p.cardAt, c.card, 1e-9);
    EXPECT_NEAR(p.actAt, c.act, 1e-9);
    EXPECT_EQ(p.shortTimes, c.later);
    if (c.end > 0) {
      EXPECT_NEAR(p.end, c.end, 1e-9);
      EXPECT_TRUE(p.changes.empty()) << "snuffed rites change nothing";
      EXPECT_EQ(cueAt(p, "rites-ignite"), -1);
    } else {
      EXPECT_NEAR(cueAt(p, "rites-card-gold"), c.card, 1e-9);
      EXPECT_NEAR(cueAt(p, "snort"), c.ignite, 1e-9);
    }
    EXPECT_TRUE(std::is_sorted(p.cues.begin(), p.cues.end(), [](const auto& a, const auto& b) { return a.at < b.at; }));
  }
}

TEST(RitesPlan, ShotsAimQuickerEachTimeAndTheLastBurnsLonger) {
  const RitesTimes t;
  const RitesPlan p = ritesPlan(rites("shots", {8, 0, 6}), 3, 3, false, t);
  ASSERT_EQ(p.shots.size(), 3u);
  const double aims[] = {0.42, 0.42 * 0.82, std::max(0.2, 0.42 * 0.64)};
  EXPECT_NEAR(p.shots[0].aimAt, p.actAt + t.cylinder, 1e-9);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(p.shots[k].fireAt - p.shots[k].aimAt, aims[k] + t.shotPause, 1e-9) << k;
    EXPECT_NEAR(p.shots[k].burnEnd - p.shots[k].fireAt, t.burn * (k == 2 ? 1.6 : 1), 1e-9) << k;
    if (k > 0) {
      EXPECT_NEAR(p.shots[k].aimAt, p.shots[k - 1].burnEnd, 1e-9);
    }
  }
  // Each target turns as its shot lands, in the rules' order, and nothing else does.
  EXPECT_EQ(changedCells(p), (std::vector<int>{8, 0, 6}));
  EXPECT_NEAR(p.changes[1].at, p.shots[1].fireAt, 1e-9);
  EXPECT_NEAR(p.finishAt, p.shots[2].burnEnd + t.finish, 1e-9);
  EXPECT_NEAR(cueAt(p, "rites-saved"), p.finishAt, 1e-9);
  EXPECT_NEAR(cueAt(p, "rites-bang", 2), p.shots[2].fireAt, 1e-9);
}

TEST(RitesPlan, VulturesComeInTwoWavesTheFirstTimeAndPeckTheirReelNearestFirst) {
  struct Case {
    bool later;
    std::vector<int> waves;  // each bird's wave
  };
  const Case cases[] = {{false, {0, 1, 1}}, {true, {0, 0, 0}}};
  const RitesTimes t;
  for (const Case& c : cases) {
    // Four rows; birds on reel 0 row 1, reel 2 row 0 and reel 3 row 3.
    const RitesPlan p = ritesPlan(rites("vultures", {1, 8, 15}), 4, 4, c.later, t);
    ASSERT_EQ(p.birds.size(), 3u);
    std::vector<int> waves;
    for (const RitesBird& b : p.birds) waves.push_back(b.wave);
    EXPECT_EQ(waves, c.waves);
    EXPECT_NEAR(p.birds[0].diveAt, p.actAt + t.shadow * (c.later ? 0.6 : 1), 1e-9);
    // A wave of n dives 0.1 s longer per extra bird; the earlier wave takes off in 40% of the time.
    const RitesBird& last = p.birds[2];
    EXPECT_NEAR(last.landAt - last.diveAt, t.dive + 0.1 * (c.later ? 2 : 1), 1e-9);
    if (!c.later) {
      EXPECT_NEAR(p.birds[0].goneAt - p.birds[0].takeoffAt, t.takeoff * 0.4, 1e-9);
      EXPECT_NEAR(p.birds[1].diveAt, p.birds[0].goneAt, 1e-9);
    }
    EXPECT_NEAR(last.goneAt - last.takeoffAt, t.takeoff, 1e-9);
    // Each bird's reel turns, nearest its perch first; the perches themselves stay.
    std::vector<int> reel0;
    for (const RitesChange& ch : p.changes)
      if (ch.cell < 4) reel0.push_back(ch.cell);
    EXPECT_EQ(reel0, (std::vector<int>{0, 2, 3}));
    std::vector<int> all = changedCells(p);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 2, 3, 9, 10, 11, 12, 13, 14}));
    // The pecks climb by whole tones.
    for (int n = 0; n < 3; ++n) {
      const auto it = std::find_if(p.cues.begin(), p.cues.end(), [&](const RitesCue& q) {
        return q.sound == "rites-peck" && std::fabs(q.pitch - std::pow(t.pitchStep, 2 * n)) < 1e-9;
      });
      EXPECT_NE(it, p.cues.end()) << "peck " << n;
    }
  }
}

TEST(RitesPlan, TheGoldTurnsTheBoardAtTheBoomAndShowsItsValuesReelByReel) {
  const RitesTimes t;
  for (const bool later : {false, true}) {
    const RitesPlan p = ritesPlan(rites("gold", {0, 1, 2, 3, 4, 5}), 2, 3, later, t);
    const double boom = p.actAt + (later ? t.buildShort : t.build);
    EXPECT_NEAR(cueAt(p, "rites-boom"), boom, 1e-9);
    ASSERT_EQ(p.changes.size(), 6u);
    for (const RitesChange& c : p.changes) EXPECT_NEAR(c.at, boom, 1e-9);
    ASSERT_EQ(p.valuesAt.size(), 3u);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(p.valuesAt[static_cast<std::size_t>(r)], boom + t.valueFirst + r * t.valueGap, 1e-9);
    EXPECT_NEAR(cueAt(p, "rites-value-big"), p.valuesAt[2], 1e-9);
    EXPECT_NEAR(cueAt(p, "rites-value", 1), p.valuesAt[1], 1e-9);
  }
}

TEST(RitesCard, EachOutcomeHasItsWordsAndColour) {
  EXPECT_EQ(ritesCard("shots").title, "WILD SHOTS");
  EXPECT_EQ(ritesCard("shots").line, "BLANKS BECOME \u00d72 WILDS");
  EXPECT_EQ(ritesCard("vultures").line, "THEY COPY WHAT THEY LAND ON");
  EXPECT_EQ(ritesCard("gold").title, "GOLD RUSH");
  EXPECT_EQ(ritesCard("gold").colour, "--gold");
}

}  // namespace
}  // namespace jamboree::view
