/*
 * Checks how prizes are drawn and how a new run walks through its opening gifts. The draws take a
 * seeded random holder and a catalog, so the tests sweep seeds to check bounds and sample many
 * draws to check odds. The gift steps take a shared run and return the next one, moving its phase
 * from the saddlebag to draft, vault, an optional potion and then the map. A step that doesn't
 * apply hands back the run it was given. The last test changes a run in place by taking charms.
 */
#include "rules/prizes/prizes.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_catalog.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/prizes/draws.hpp"
#include "rules/run/take_charm.hpp"
#include "shipped_catalog.hpp"

namespace jamboree::rules {
namespace {

using testing::fixtureCatalog;
using testing::shippedCatalog;

// Both lookups are dereferenced unchecked, so each key must parse as an offer key and name a
// symbol of this catalog.
int countRarity(const Catalog& catalog, const std::vector<std::string>& keys, const std::string& rarity) {
  return static_cast<int>(std::count_if(keys.begin(), keys.end(), [&](const std::string& key) {
    return catalog.symbol(parseOfferKey(key)->kind)->rarity == rarity;
  }));
}

TEST(Prizes, ANewRunsSaddlebagHoldsACommonAndAtMostTwoUpgradedSymbols) {
  auto catalog = shippedCatalog();
  // Without this flag the upper bound below would also hold if no symbol ever came upgraded.
  bool sawUpgraded = false;
  for (std::int32_t seed = 1; seed <= 400; ++seed) {
    rules::Run run = newRun(seed, 0, *catalog);
    ASSERT_EQ(run.offer.size(), 3u);
    EXPECT_GE(countRarity(*catalog, run.offer, "common"), 1) << seed;
    int upgraded = 0;
    // The comparison adds 1 for an upgraded symbol and 0 otherwise.
    for (const auto& key : run.offer) upgraded += parseOfferKey(key)->tier == 1;
    EXPECT_LE(upgraded, 2) << seed;
    sawUpgraded = sawUpgraded || upgraded > 0;
  }
  EXPECT_TRUE(sawUpgraded);
}

TEST(Prizes, SaddlebagOptionsSetTheFloorAndTheTiers) {
  auto catalog = shippedCatalog();
  Modifiers upgraded;
  upgraded.upgradedBags = true;
  for (std::int32_t seed = 1; seed <= 100; ++seed) {
    // Both draws share this holder, so the second starts from the state the first one left;
    // changing the first shifts the results of the second.
    RandomHolder h{seed};
    // A one-legendary saddlebag is never tiered.
    auto legendary = drawSaddlebag(h, *catalog, {.size = 1, .floor = "legendary"});
    ASSERT_EQ(legendary.size(), 1u);
    EXPECT_EQ(parseOfferKey(legendary[0])->tier, 0);
    EXPECT_EQ(countRarity(*catalog, legendary, "legendary"), 1);
    // The top tier as the least: every tierable symbol comes Upgraded.
    auto rares = drawSaddlebag(h, *catalog, {.size = 4, .floor = "rare", .minTier = 1, .beaten = 3});
    for (const auto& key : rares) {
      auto parsed = parseOfferKey(key);
      // A rarity marked fixed stays at tier 0 even though the draw asks for at least tier 1.
      bool fixed = catalog->rarity(catalog->symbol(parsed->kind)->rarity)->fixed;
      EXPECT_EQ(parsed->tier, fixed ? 0 : 1) << key;
      EXPECT_EQ(countRarity(*catalog, {key}, "common"), 0) << key;
    }
  }
}

TEST(Prizes, RarerItemsClimbAsOutlawsGoDown) {
  auto catalog = fixtureCatalog();
  RarityOf rarityOf = [&](const std::string& id) { return catalog->symbol(id)->rarity; };
  auto rareShare = [&](int beaten) {
    // A new holder with the same seed makes each share repeatable, whatever number of outlaws is
    // asked about.
    RandomHolder h{3};
    int rare = 0;
    for (int i = 0; i < 20000; ++i)
      rare += drawByRarity(h, *catalog, {"prickly-pear", "bloom"}, rarityOf, 1, beaten, Modifiers{})[0] == "bloom";
    return rare / 20000.0;
  };
  // The common weighs 100 against the rare's 55, so about 0.355 of the draws are rare. Over 20000
  // draws the standard error is near 0.0034, which leaves the 0.015 margin more than four times as
  // wide.
  EXPECT_NEAR(rareShare(0), 55.0 / 155.0, 0.015);
  EXPECT_NEAR(rareShare(4), 132.0 / 232.0, 0.015);  // a rare weighs 55 x 2.4 after four outlaws
  // Weight 0 never comes up, and a draw runs out rather than repeat.
  RandomHolder h{1};
  // Three are asked for but one comes back: dust can't be drawn, and bloom is used up after the
  // first draw.
  EXPECT_EQ(drawByRarity(h, *catalog, {"dust", "bloom"}, rarityOf, 3, 0, Modifiers{}),
            (std::vector<std::string>{"bloom"}));
}

TEST(Prizes, SureEpicReplacesTheLastItemThatIsNotProtected) {
  auto catalog = fixtureCatalog();
  RarityOf rarityOf = [&](const std::string& id) { return catalog->symbol(id)->rarity; };
  Modifiers mods;
  mods.sureEpic = true;
  std::vector<std::string> all{"prickly-pear", "bloom", "chili-ristra", "longhorn-skull", "sheriff-star"};
  RandomHolder h{9};
  // The last item is the protected one, so the replacement moves forward to index 0. The pool
  // holds two epics and either may come up.
  auto offer = sureEpic(h, *catalog, {"bloom", "prickly-pear"}, all, rarityOf, 0, mods, std::string("prickly-pear"));
  EXPECT_EQ(offer[1], "prickly-pear");
  EXPECT_TRUE(offer[0] == "longhorn-skull" || offer[0] == "sheriff-star");
  // An epic already on offer, or no mod: unchanged.
  EXPECT_EQ(sureEpic(h, *catalog, {"bloom", "sheriff-star"}, all, rarityOf, 0, mods, std::nullopt),
            (std::vector<std::string>{"bloom", "sheriff-star"}));
  EXPECT_EQ(sureEpic(h, *catalog, {"bloom"}, all, rarityOf, 0, Modifiers{}, std::nullopt),
            (std::vector<std::string>{"bloom"}));
}

TEST(Prizes, TheSafeOffersDifferentTrophiesNeitherLockedNorCarried) {
  // With the first trophy locked and the second carried, a full offer of three has to come from
  // the rest of the list.
  auto catalog = shippedCatalog();
  rules::Run run;
  run.locked = {catalog->trophies[0].id};
  run.trophy = catalog->trophies[1].id;
  for (std::int32_t seed = 1; seed <= 50; ++seed) {
    RandomHolder h{seed};
    auto offer = drawTrophies(h, run, *catalog, 3);
    ASSERT_EQ(offer.size(), 3u);
    std::set<std::string> distinct(offer.begin(), offer.end());
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_FALSE(distinct.count(catalog->trophies[0].id));
    EXPECT_FALSE(distinct.count(catalog->trophies[1].id));
  }
}

// Opens every gift in offer order.
RunPtr openGifts(RunPtr run, const Catalog& catalog) {
  // The loop relies on each pick being accepted: a refused pick returns the same run, still in
  // draft, and would repeat forever. Taking the front of the current offer meets that condition.
  run = openSaddlebag(run, catalog);
  while (run->phase == "draft") run = draftPick(run, run->offer.front(), catalog);
  if (run->phase == "vault") run = vaultPick(run, run->offer.front(), catalog);
  return run;
}

TEST(Prizes, TheGiftsGoSaddlebagStrongboxSafeAndThePotionOnlyWithHeatCurses) {
  auto catalog = shippedCatalog();
  auto run = std::make_shared<const rules::Run>(newRun(77, 0, *catalog));
  auto bagBefore = run->bag.size();
  auto opened = openSaddlebag(run, *catalog);
  EXPECT_EQ(opened->phase, "draft");
  // The three symbols enter the bag when the saddlebag opens, before the first charm is picked.
  EXPECT_EQ(opened->bag.size(), bagBefore + 3);
  EXPECT_EQ(opened->picks, 3);
  EXPECT_EQ(opened->events.at(0)["type"], "opened");
  auto charms = opened->offer;
  // Starts again from the untouched run. Opening it a second time gives the same charms, so the
  // offer saved above can be compared with what was taken.
  auto done = openGifts(run, *catalog);
  EXPECT_EQ(done->phase, "map");
  EXPECT_EQ(done->charms, charms);  // all three, in the order taken
  EXPECT_TRUE(done->trophy.has_value());
  EXPECT_TRUE(done->offer.empty());

  // The same seed with the second argument raised from 0 to 1 stops at the potion instead of
  // reaching the map.
  auto hot = openGifts(std::make_shared<const rules::Run>(newRun(77, 1, *catalog)), *catalog);
  ASSERT_EQ(hot->phase, "potion");
  ASSERT_EQ(hot->offer.size(), 1u);
  EXPECT_EQ(catalog->symbol(hot->offer[0])->rarity, "cursed");
  auto map = finishPotion(hot, *catalog);
  EXPECT_EQ(map->phase, "map");
  // Finishing the potion without using it leaves the bag as it was.
  EXPECT_EQ(map->bag, hot->bag);
}

TEST(Prizes, StepsOutOfPhaseOrOffOfferAreRefused) {
  auto catalog = shippedCatalog();
  auto run = std::make_shared<const rules::Run>(newRun(5, 0, *catalog));
  // These compare shared pointers, so a refused step must return the very run it was given; an
  // equal copy would fail.
  EXPECT_EQ(draftPick(run, catalog->charmList[0].id, *catalog), run);
  EXPECT_EQ(vaultPick(run, catalog->trophies[0].id, *catalog), run);
  EXPECT_EQ(finishPotion(run, *catalog), run);
  auto draft = openSaddlebag(run, *catalog);
  EXPECT_EQ(openSaddlebag(draft, *catalog), draft);
  // Ends as the last charm in the catalog that isn't on offer: a real id, unlike the invented one
  // tried afterwards.
  std::string notOffered;
  for (const auto& c : catalog->charmList)
    if (std::find(draft->offer.begin(), draft->offer.end(), c.id) == draft->offer.end()) notOffered = c.id;
  EXPECT_EQ(draftPick(draft, notOffered, *catalog), draft);
  EXPECT_EQ(draftPick(draft, "no-such-charm", *catalog), draft);
}

TEST(Prizes, TheSameOriginAndPicksGiveTheSameGifts) {
  auto catalog = shippedCatalog();
  auto a = openGifts(std::make_shared<const rules::Run>(newRun(31, 0, *catalog)), *catalog);
  auto b = openGifts(std::make_shared<const rules::Run>(newRun(31, 0, *catalog)), *catalog);
  EXPECT_EQ(a->charms, b->charms);
  EXPECT_EQ(a->trophy, b->trophy);
  EXPECT_EQ(a->seed, b->seed);
}

TEST(Prizes, TakingACharmActsItsTakeTimeWords) {
  auto catalog = fixtureCatalog();
  rules::Run run = testing::fixtureRun(*catalog);
  // Saved before any charm is taken, so the uid checks below cover all three charms together.
  int next = run.nextUid;
  takeCharm(run, "lantern", *catalog);
  EXPECT_EQ(run.removals, 2);
  takeCharm(run, "ghost-town", *catalog);
  EXPECT_TRUE(std::none_of(run.bag.begin(), run.bag.end(), [](const auto& s) { return s.kind == "dust"; }));
  takeCharm(run, "sinners-tithe", *catalog);
  ASSERT_GE(run.bag.size(), 2u);
  EXPECT_EQ(run.bag.back().kind, "devils-due");
  // The three charms use two uids between them, next and next + 1, and the symbol at the back of
  // the bag has the later one.
  EXPECT_EQ(run.bag.back().uid, next + 1);
  EXPECT_EQ(run.nextUid, next + 2);
  EXPECT_EQ(run.charms, (std::vector<std::string>{"lantern", "ghost-town", "sinners-tithe"}));
}

}  // namespace
}  // namespace jamboree::rules
