// The street's geometry and the route on it.
#include "view/map/street.hpp"

#include "screen_fixture.hpp"

namespace jamboree::view {
namespace {

const content::SceneArt& mapGeometry() { return *screens::testing::shippedContent().scenes.find("map"); }

TEST(Street, HeightsFollowTheForkCounts) {
  struct Case {
    std::vector<int> counts;
    double height;
    int full, shortBlocks, lone;
  };
  for (const Case& c : {Case{{1, 2, 2, 2, 2, 1, 1}, 3790, 7, 4, 0}, Case{{1, 1, 1, 1, 1, 1, 1}, 2950, 7, 0, 0},
                        Case{{0, 2, 1, 1, 1, 1, 1}, 280 + 40 + 180 + 6 * 330 + 210 + 260 + 60, 6, 1, 1}}) {
    const Street s = streetLayout(c.counts, mapGeometry());
    EXPECT_DOUBLE_EQ(s.height, c.height);
    int full = 0, shortBlocks = 0, lone = 0;
    for (const Block& b : s.blocks) (b.kind == "full" ? full : b.kind == "short" ? shortBlocks : lone)++;
    EXPECT_EQ(full, c.full);
    EXPECT_EQ(shortBlocks, c.shortBlocks);
    EXPECT_EQ(lone, c.lone);
  }
}

TEST(Street, BlocksStackUpFromTheStartWithTheirOutlawsOnTop) {
  const Street s = streetLayout({1, 2}, mapGeometry());
  ASSERT_EQ(s.blocks.size(), 3u);
  EXPECT_EQ(s.key, "1.2");
  // The first fork sits on the start block; each block's bottom is the next one's top.
  EXPECT_DOUBLE_EQ(s.blocks[0].top + s.blocks[0].height, s.start);
  EXPECT_DOUBLE_EQ(s.blocks[1].top + s.blocks[1].height, s.blocks[0].top);
  EXPECT_EQ(s.blocks[0].outlaw, 1);
  EXPECT_EQ(s.blocks[1].outlaw, -1);
  EXPECT_EQ(s.blocks[1].kind, "short");
  EXPECT_EQ(s.blocks[2].outlaw, 2);
  EXPECT_EQ(forkBlock(s, 2), 2);
  EXPECT_EQ(outlawBlock(s, 2), 2);
  EXPECT_DOUBLE_EQ(s.blocks[0].home, 60);
  EXPECT_DOUBLE_EQ(s.blocks[1].home, 60 + 330);
  EXPECT_DOUBLE_EQ(s.blocks[1].ground, s.blocks[1].top + 40 - 80);
  const auto pz = plazas(s, mapGeometry(), 3);
  EXPECT_DOUBLE_EQ(pz[0].y, s.start + 54);
  EXPECT_DOUBLE_EQ(pz[2].y, s.blocks[2].ground - 15);
}

TEST(Street, TheRouteRidesFromTheGateThroughTheChosenDoors) {
  rules::Run run;
  run.phase = "map";
  run.forks = {1, 2, 2, 2, 2, 1, 1};
  run.trail = {{"bank", "undertaker"}, {"bank", "wishing-well"}, {"undertaker", "bank"}};
  run.beaten = 2;
  run.route = {"undertaker", "wishing-well"};
  const Street s = streetLayout(run.forks, mapGeometry());
  const content::SceneArt& m = mapGeometry();
  const Route r = routeOf(run, s, m, 8, std::nullopt);
  const auto pz = plazas(s, m, 8);
  ASSERT_EQ(r.history.size(), 5u);
  EXPECT_EQ(r.history[0], (Point{195, s.start + 207}));
  EXPECT_EQ(r.history[1], (Point{pz[0].x, pz[0].y}));
  // The right lot's door at the first fork, Gluttony's plaza, then the right lot at the second.
  EXPECT_EQ(r.history[2], (Point{240 + 60, s.blocks[0].ground + 210}));
  EXPECT_EQ(r.history[3], (Point{pz[1].x, pz[1].y}));
  EXPECT_EQ(r.history[4], (Point{240 + 60, s.blocks[1].ground + 210}));
  // At the third fork, unchosen: roads to both places, the leg to the fork's point.
  EXPECT_EQ(r.choices.size(), 2u);
  EXPECT_FALSE(r.destination);
  ASSERT_TRUE(r.marker);
  EXPECT_EQ(*r.marker, (Point{195, s.blocks[2].ground + 228}));
  const Route picked = routeOf(run, s, m, 8, std::string("bank"));
  EXPECT_TRUE(picked.destination);
  EXPECT_EQ(*picked.marker, (Point{240 + 60, s.blocks[2].ground + 90 + 170}));
}

}  // namespace
}  // namespace jamboree::view
