// The quick draw's aim: what a shot at a marker position asks the rules for,
// how the zone narrows and the marker quickens draw by draw, and how the
// marker bounces at the bar's ends.
#include "view/bonus/duel_aim.hpp"

#include <gtest/gtest.h>

namespace jamboree::view {
namespace {

const char* name(DuelHit h) {
  switch (h) {
    case DuelHit::both: return "both";
    case DuelHit::shoot: return "shoot";
    case DuelHit::guard: return "guard";
    case DuelHit::miss: return "miss";
  }
  return "?";
}

TEST(DuelAim, AShotReadsTheMarkerAgainstTheZone) {
  struct Case {
    const char* what;
    double marker, zone;
    DuelHit hit;
  };
  const double half = 0.25;  // a zone half the bar wide
  const std::vector<Case> cases{
      {"dead centre", 0.5, 0.5, DuelHit::both},
      {"the centre band's left edge", 0.5 - 0.15 * half, 0.5, DuelHit::both},
      {"the centre band's right edge", 0.5 + 0.15 * half, 0.5, DuelHit::both},
      {"just left of the band", 0.5 - 0.151 * half, 0.5, DuelHit::shoot},
      {"just right of the band", 0.5 + 0.151 * half, 0.5, DuelHit::guard},
      {"the zone's left end", 0.25, 0.5, DuelHit::shoot},
      {"the zone's right end", 0.75, 0.5, DuelHit::guard},
      {"just outside the zone", 0.7501, 0.5, DuelHit::miss},
      {"the bar's far left", 0.0, 0.5, DuelHit::miss},
      {"a narrow zone's band edge", 0.5 + 0.15 * 0.09, 0.18, DuelHit::both},
      {"beside a narrow zone", 0.6, 0.18, DuelHit::miss},
  };
  for (const Case& c : cases) {
    const DuelShot shot = duelShot(c.marker, c.zone);
    EXPECT_STREQ(name(shot.hit), name(c.hit)) << c.what;
    EXPECT_EQ(shot.offset.has_value(), c.hit != DuelHit::miss) << c.what;
    if (shot.offset) {
      EXPECT_LE(std::abs(*shot.offset), 1.0) << c.what;
    }
  }
}

TEST(DuelAim, TheZoneNarrowsAndTheMarkerQuickensDrawByDraw) {
  struct Case {
    int draws;
    double zoneX, zone, speedAtStart;
  };
  const std::vector<Case> cases{{0, 1, 0.68, 0.8}, {1, 1, 0.5, 1.1}, {3, 0.5, 0.13, 2}, {4, 1, 0.18, 2.6}, {9, 1, 0.18, 2.6}};
  for (const Case& c : cases) {
    EXPECT_NEAR(duelZone(c.draws, c.zoneX), c.zone, 1e-9) << "draw " << c.draws;
    EXPECT_NEAR(duelSpeed(c.draws, 0), c.speedAtStart, 1e-9) << "draw " << c.draws;
  }
  // The sweep speeds up by a fifth for every second of the aim.
  EXPECT_NEAR(duelSpeed(0, 2.5), 0.8 * 1.5, 1e-9);
}

TEST(DuelAim, TheMarkerBouncesAtTheBarsEnds) {
  struct Case {
    double at;
    int dir;
    double distance, endAt;
    int endDir, bounces;
  };
  const std::vector<Case> cases{{0, 1, 0.3, 0.3, 1, 0}, {0.9, 1, 0.3, 0.8, -1, 1}, {0.1, -1, 0.3, 0.2, 1, 1},
                                {0.5, 1, 2.2, 0.7, 1, 2}};
  for (const Case& c : cases) {
    DuelMarker m{c.at, c.dir};
    EXPECT_EQ(m.move(c.distance), c.bounces) << c.at << " by " << c.distance;
    EXPECT_NEAR(m.at, c.endAt, 1e-9) << c.at << " by " << c.distance;
    EXPECT_EQ(m.dir, c.endDir) << c.at << " by " << c.distance;
  }
}

}  // namespace
}  // namespace jamboree::view
