/*
 * Puts small 3-by-3 grids through the line scorer and checks what each cell makes, how chains form
 * and which symbols break. Most tests set a field of the shared ctx, build a grid with middleRow
 * or copy, and pass both to scoreLine through score. The result carries one act per firing next to
 * the line's totals, so a test can check a single cell and the sum. Later tests ask the same rules
 * for yes-or-no answers about a line, or work from a whole run to get previews, cell ranges and
 * the links between neighbours.
 */
#include "rules/line/score.hpp"

#include <gtest/gtest.h>

#include "fixture_catalog.hpp"

namespace jamboree::rules {
namespace {

using testing::fixtureCatalog;
using testing::symbolDef;

// Lines on a 3-by-3 grid; the middle row is cells 1, 4, 7.
class Line : public ::testing::Test {
 protected:
  std::shared_ptr<Catalog> catalog = fixtureCatalog();
  ScoreContext ctx;
  int nextUid = 1;

  Line() {
    catalog->symbols.push_back(symbolDef("g5", "desert", "common", 0, "guard 5"));
    catalog->symbols.push_back(symbolDef("g6", "gold", "common", 0, "guard 6"));
    catalog->symbols.push_back(symbolDef("vein-gun", "cowboy", "rare", 0, "shoot 5,vein 2"));
    // Indexing comes after the last push, so the index is built with all three extra symbols in
    // place.
    catalog->index();
  }

  // Each call takes a fresh uid, so two copies of one kind in a grid stay distinct. Tier is
  // assigned only when it isn't 0, which leaves a plain copy as the initializer made it.
  Cell copy(const std::string& kind, int tier = 0) {
    SymbolInstance s{nextUid++, kind, 0, 0, std::nullopt, std::nullopt};
    if (tier) s.tier = tier;
    return s;
  }
  // A grid whose middle row holds the given kinds ("" for an empty cell).
  Grid middleRow(const std::vector<std::string>& kinds) {
    Grid grid(9);
    // Cells are stored reel by reel, three to a reel, so the middle of reel 2 is 2 x 3 + 1 = 7.
    // The list must hold at least three kinds, as the indexing is unchecked.
    for (int reel = 0; reel < 3; ++reel)
      if (!kinds[static_cast<std::size_t>(reel)].empty()) grid[static_cast<std::size_t>(reel * 3 + 1)] = copy(kinds[static_cast<std::size_t>(reel)]);
    return grid;
  }
  // Reads ctx at the moment of the call, so a test can change a modifier and score the same grid
  // again.
  LineResult score(const Grid& grid, const Path& path = {1, 4, 7}) { return scoreLine(grid, path, 3, ctx, *catalog); }
};

TEST_F(Line, ThreeSixShootersChainAndMayComeInLucky) {
  Grid grid = middleRow({"six-shooter", "six-shooter", "six-shooter"});
  LineResult plain = score(grid);
  EXPECT_EQ(plain.totals, (Amounts{24, 0, 0}));
  for (const auto& act : plain.acts) EXPECT_EQ(act.amounts.shoot, 8);
  EXPECT_EQ(plain.acts[2].chain, 3);
  ctx.lucky = true;
  EXPECT_EQ(score(grid).totals, (Amounts{72, 0, 0}));
  // With the run's random state the total lands between the two, and repeats.
  ctx.lucky = false;
  for (int seed = 0; seed < 20; ++seed) {
    // Two holders start from the same seed because scoring may advance the one it is given;
    // reusing a single holder would compare two different points of the random sequence.
    RandomHolder a{seed}, b{seed};
    ctx.rng = &a;
    int first = score(grid).totals.shoot;
    ctx.rng = &b;
    EXPECT_EQ(score(grid).totals.shoot, first);
    // Each gun makes 8, or 24 when lucky, so every lucky gun adds 16 to 24 and no other totals can
    // occur.
    EXPECT_TRUE(first == 24 || first == 40 || first == 56 || first == 72) << first;
  }
}

TEST_F(Line, PricklyPearsCountTheirKinAndExplainIt) {
  ctx.explain = true;
  LineResult r = score(middleRow({"prickly-pear", "prickly-pear", "prickly-pear"}));
  EXPECT_EQ(r.totals, (Amounts{0, 60, 0}));
  ASSERT_TRUE(r.acts[0].why);
  // The ledger is in the order applied: 6, plus 2 for each of the two other pears, then doubled by
  // the chain to 20. Three such cells give the 60 above.
  EXPECT_EQ(r.acts[0].why->at("guard"),
            (std::vector<LedgerEntry>{{"base", '+', 6}, {"kin", '+', 4}, {"chain", 'x', 2}, {"round", '=', 20}}));
}

TEST_F(Line, TwinnedSuitsChainTogether) {
  ctx.mods.links = {{"desert", "gold"}};
  Grid grid = middleRow({"prickly-pear", "prickly-pear", "gold-nugget"});
  EXPECT_TRUE(isCompleteChain(grid, {1, 4, 7}, 3, ctx.mods, false, *catalog));
  LineResult r = score(grid);
  // Only one other pear is on the line, so the second 2 comes from the nugget, which counts as kin
  // through the linked suits.
  EXPECT_EQ(r.acts[0].amounts.guard, 20);  // (6 + 2 x 2) x 2
  EXPECT_EQ(r.acts[2].amounts.pays, 6);
}

TEST_F(Line, AnEmptyCellBreaksTheChainUnlessBridged) {
  Grid grid = middleRow({"six-shooter", "", "six-shooter"});
  LineResult r = score(grid);
  // Each gun stands alone here and makes its bare 4. Bridged, the chain is complete and both are
  // doubled, which gives 16.
  EXPECT_EQ(r.totals.shoot, 8);
  EXPECT_EQ(r.acts[1].chain, 1);
  ctx.mods.bridge = true;
  LineResult bridged = score(grid);
  EXPECT_EQ(bridged.totals.shoot, 16);
  EXPECT_EQ(bridged.acts[1].chain, 2);
}

TEST_F(Line, TheBonusSymbolJoinsButMakesNothing) {
  Grid grid = middleRow({"six-shooter", "golden-buffalo", "six-shooter"});
  grid[4] = copy("golden-buffalo");
  LineResult r = score(grid);
  EXPECT_TRUE(isCompleteChain(grid, {1, 4, 7}, 3, ctx.mods, false, *catalog));
  EXPECT_FALSE(r.acts[1].amounts.any());
  EXPECT_EQ(r.totals.shoot, 16);

  Grid multiplied = middleRow({"six-shooter", "multiplier", "golden-buffalo"});
  LineResult m = score(multiplied);
  EXPECT_EQ(m.acts[0].amounts.shoot, 16);  // 4 x 2 (multiplier) x 2 (chain)
  EXPECT_EQ(m.acts[2].mult, 2);            // the buffalo takes no multiply
}

TEST_F(Line, APickaxeDoublesTheOthersThenBreaksTheLine) {
  Grid grid = middleRow({"six-shooter", "pickaxe", "golden-buffalo"});
  LineResult r = score(grid);
  EXPECT_EQ(r.acts[0].amounts.shoot, 8);  // 4 x 2, no chain (cowboy and gold differ)
  // The gun is marked as broken yet keeps its 8: breaking doesn't take back what the symbol made
  // on this line.
  EXPECT_TRUE(r.acts[0].broke);
  EXPECT_TRUE(r.acts[1].broke);
  EXPECT_FALSE(r.acts[2].broke);  // legendary
}

TEST_F(Line, LuckySevensPayFlatDamage) {
  EXPECT_EQ(score(middleRow({"lucky-seven", "lucky-seven", "lucky-seven"})).flat, 777);
  LineResult two = score(middleRow({"lucky-seven", "six-shooter", "lucky-seven"}));
  EXPECT_EQ(two.flat, 77);
  // The sevens join the gun's chain from both sides, so it makes 4 x 2.
  EXPECT_EQ(two.totals.shoot, 8);  // the flat damage is not in the totals
  EXPECT_EQ(score(middleRow({"bar", "bar", "six-shooter"})).lull, 1);
  EXPECT_EQ(score(middleRow({"bar", "bar", "bar"})).lull, 2);
}

TEST_F(Line, ASilverBulletFiresOnlyTheFirst) {
  ctx.mods.bullet = 8;
  Grid grid = middleRow({"six-shooter", "six-shooter", "six-shooter"});
  LineResult r = score(grid);
  ASSERT_EQ(r.acts.size(), 1u);
  // The bullet multiplies the gun's bare 4 by 8. No chain doubling comes on top, in keeping with
  // the incomplete chain checked below.
  EXPECT_EQ(r.totals.shoot, 32);
  EXPECT_FALSE(isCompleteChain(grid, {1, 4, 7}, 3, ctx.mods, false, *catalog));
}

TEST_F(Line, AdobeWallsCutsTheGuardOnTheRunningSum) {
  ctx.mods.guardPct = 75;
  LineResult r = score(middleRow({"g5", "g6", ""}));
  EXPECT_EQ(r.acts[0].amounts.guard, 3);
  // Rounding is done on the sum so far: 75% of 5 is 3.75, cut to 3; 75% of 11 is 8.25, cut to 8,
  // which leaves 5 for the second cell. Cutting each cell alone would give 3 + 4 and lose a point.
  EXPECT_EQ(r.acts[1].amounts.guard, 5);
  EXPECT_EQ(r.totals.guard, 8);
}

TEST_F(Line, GhostDustFiresAsAWildThatMakesNothing) {
  ctx.mods.ghost = true;
  Grid grid = middleRow({"six-shooter", "dust", "six-shooter"});
  LineResult r = score(grid);
  ASSERT_EQ(r.acts.size(), 3u);
  EXPECT_FALSE(r.acts[1].amounts.any());
  EXPECT_EQ(r.acts[2].chain, 3);
  EXPECT_EQ(r.totals.shoot, 16);
}

TEST_F(Line, ATappedVeinIsWorthOne) {
  Grid grid(9);
  grid[1] = copy("vein-gun", 1);
  ctx.spent = {grid[1]->uid};
  EXPECT_EQ(score(grid).totals.shoot, 1);
  ctx.spent.clear();
  // Growth is kept per copy, keyed by the uid as text. The spent list has to be cleared first, or
  // this copy would still count as tapped.
  ctx.veins[std::to_string(grid[1]->uid)] = 3;
  EXPECT_EQ(score(grid).totals.shoot, 16);  // (5 + 3) x tier 2
}

TEST_F(Line, UpgradedCopiesAndBets) {
  Grid grid(9);
  grid[1] = copy("gold-nugget", 1);
  grid[4] = copy("six-shooter", 1);
  ctx.betX = 3;
  LineResult r = score(grid);
  EXPECT_EQ(r.acts[0].amounts.pays, 5);   // 3 + 2 per tier, not doubled, not bet
  EXPECT_EQ(r.acts[1].amounts.shoot, 24);  // 4 x 2 (tier) x 3 (bet)
}

TEST_F(Line, TheMirrorReplaysSurvivorsBackwardsAtHalf) {
  ctx.mods.mirrorPct = 50;
  LineResult r = score(middleRow({"six-shooter", "six-shooter", "dynamite"}));
  // Forward: 8 + 8 + 50 (chain x 2); the dynamite is spent, so the mirror replays
  // the guns at half, with no chain past the hole it leaves.
  int back = 0;
  // The flag counts as 1 for a replayed act, so the sum is the number of cells the mirror fired.
  for (const auto& act : r.acts) back += act.back;
  EXPECT_EQ(back, 2);
  EXPECT_EQ(r.totals.shoot, 8 + 8 + 50 + 2 + 2);
}

TEST_F(Line, ChargeChainsAndSinLines) {
  Grid sins = middleRow({"fools-gold", "", "dust"});
  EXPECT_TRUE(isChargeChain(sins, {1, 4, 7}, 3, ctx.mods, *catalog));
  EXPECT_TRUE(isSinLine(sins, {1, 4, 7}, 3, ctx.mods, *catalog));
  // No sin is on this row and it still charges, so a charge chain doesn't imply a sin line.
  Grid wilds = middleRow({"multiplier", "bar", "lucky-seven"});
  EXPECT_TRUE(isChargeChain(wilds, {1, 4, 7}, 3, ctx.mods, *catalog));
  EXPECT_FALSE(isSinLine(wilds, {1, 4, 7}, 3, ctx.mods, *catalog));
  EXPECT_FALSE(isChargeChain(middleRow({"six-shooter", "", "six-shooter"}), {1, 4, 7}, 3, ctx.mods, *catalog));
}

TEST_F(Line, PreviewsRangesAndLinks) {
  rules::Run run = testing::fixtureRun(*catalog);
  run.phase = "line";
  run.grid = middleRow({"six-shooter", "six-shooter", "prickly-pear"});
  auto preview = linePreview(run, {1, 4, 7}, *catalog);
  ASSERT_TRUE(preview);
  // The two guns make 4 each, undoubled, because the pear keeps the chain from covering the whole
  // line.
  EXPECT_EQ(preview->totals, (Amounts{8, 6, 0}));
  // Going from cell 0 to cell 5 jumps two rows, so there is no line to preview.
  EXPECT_FALSE(linePreview(run, {0, 5, 7}, *catalog));
  run.fight.blind = {1};
  // Blinding reel 1 takes its gun's 4 out of the preview; the other two cells still show.
  EXPECT_EQ(linePreview(run, {1, 4, 7}, *catalog)->totals, (Amounts{4, 6, 0}));
  run.fight.blind.clear();

  auto ranges = cellRanges(run, *catalog);
  EXPECT_EQ(ranges[1].low.shoot, 4);
  EXPECT_EQ(ranges[1].high.shoot, 12);  // lucky; no line through it is one suit
  EXPECT_TRUE(ranges[1].odds);
  EXPECT_FALSE(ranges[0].fired);

  auto links = linkStates(run, {1, 4, 7}, *catalog);
  // Three cells have two links between them, listed in path order. Cell 3 in the later path is
  // empty, which is what breaks its first link.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].state, "carries");
  EXPECT_EQ(links[1].state, "none");
  auto gap = linkStates(run, {1, 3, 7}, *catalog);
  EXPECT_EQ(gap[0].state, "breaks");
}

}  // namespace
}  // namespace jamboree::rules

namespace jamboree::rules {
namespace {

TEST_F(Line, TheMirrorFiresOnlyTheLowestReelUnderABullet) {
  ctx.mods.bullet = 8;
  ctx.mods.mirrorPct = 50;
  LineResult r = score(middleRow({"six-shooter", "prickly-pear", "gold-nugget"}));
  ASSERT_EQ(r.acts.size(), 2u);
  EXPECT_EQ(r.acts[0].slot, 1);
  EXPECT_EQ(r.acts[1].slot, 1);
  EXPECT_TRUE(r.acts[1].back);
  // Both passes fire cell 1, first at 4 x 8 = 32 and then at half of that. A return pass that
  // began at its own first cell would have fired the nugget on reel 2 instead.
  EXPECT_EQ(r.totals.shoot, 32 + 16);
}

}  // namespace
}  // namespace jamboree::rules
