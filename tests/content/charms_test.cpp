/*
 * Checks how charms turn their words into card text, cards, combined modifiers and one-time take
 * effects, against the real content files. The documents are loaded once for the whole fixture and
 * shared read-only by its tests, which look charms up by id and pass them to the free functions
 * under test. Expected numbers and sentences are therefore tied to the files' present wording, and
 * a change of content must be matched here. The last test stands apart from the fixture: it
 * damages a copy of the charms file and checks the load error.
 */
#include <gtest/gtest.h>

#include "content/errors.hpp"
#include "support.hpp"

namespace jamboree::content {
namespace {

// Static helpers fill and free the shared content around the whole suite, so a test that changed
// it would affect the tests after it.
class CharmsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Suits and symbols are loaded along with the charms because card texts name suits and take
    // effects are worked out against the symbols.
    content_ = new Content(
        testing::loadDocuments({"content/suits.kdl", "content/symbols.kdl", "content/charms.kdl"}));
  }
  static void TearDownTestSuite() { delete content_; }
  const Charm& charm(std::string_view id) const { return charmById(content_->charms, id); }
  std::string text(std::string_view id) const { return charmText(charm(id), content_->suits); }
  // Folds the charms in the order given, with no trophy and no mirrors. An id given twice puts the
  // same charm in the list twice, which is how the tests check stacking.
  CharmModifiers fold(std::vector<std::string> ids) const {
    std::vector<const Charm*> charms;
    for (const std::string& id : ids) charms.push_back(&charm(id));
    return foldCharmModifiers(charms, nullptr, 0);
  }
  static Content* content_;
};
// Stays null until the suite's setup runs, so nothing may read it during static initialisation.
Content* CharmsTest::content_ = nullptr;

// Each sentence is a template with its numbers and suit names filled in. For the pan, the word's
// argument 3 replaces {0}, and the closing full stop is added, since the template in the file has
// none.
TEST_F(CharmsTest, TextsFillNumbersAndSuits) {
  EXPECT_EQ(content_->charms.size(), 48u);
  EXPECT_EQ(text("prospectors-pan"), "Gain 3 coins at the end of every turn.");
  EXPECT_EQ(text("dinner-bell"),
            "Symbols in your line gain +1 to their base rewards per other matching-suit symbol or Wild anywhere on the "
            "reels. Spins cost x1.3.");
  // Suits appear by display name, not id: the suit with the id gold reads as Money.
  EXPECT_EQ(text("homestead"),
            "Desert and Money count as one suit for chains and same-suit bonuses within your line.");
  EXPECT_EQ(text("golden-eagle"), "Money makes the next symbol x2, if it isn't Money.");
  EXPECT_EQ(text("gatling-crank"), "Double your line. Spins cost 2x.");
  EXPECT_EQ(text("dead-mans-switch"), "When you would bust, get one last free spin and a line at x25.");
  EXPECT_EQ(text("compound-interest"), "After each fight +10% of your coins (max 30).");
  EXPECT_EQ(text("glass-spurs"),
            "Double symbol attack, guard and coins. Symbols in line have a 33% chance to break for the fight.");
}

TEST_F(CharmsTest, CardsCarryRarityAndSuit) {
  Card card = charmCard(charm("adobe-walls"), content_->suits, content_->rarities);
  EXPECT_EQ(card.key, "charm:adobe-walls");
  EXPECT_EQ(card.family, "charm");
  EXPECT_EQ(card.picture, "charm-adobe-walls");
  EXPECT_EQ(card.tag, "EPIC CHARM");
  EXPECT_EQ(card.rim, "--rarity-epic");
  EXPECT_EQ(card.shape, "round");
  EXPECT_EQ(card.flavor, "Mud, straw and patience. Mostly patience.");
  // This charm's picture differs from its id, so a picture name cannot be derived from the id
  // alone.
  Card bounty = charmCard(charm("bounty-hunter"), content_->suits, content_->rarities);
  EXPECT_EQ(bounty.picture, "charm-wanted-poster");
  EXPECT_EQ(bounty.shape, "sun");
  EXPECT_EQ(bounty.tag, "RARE CHARM");
}

TEST_F(CharmsTest, ModifiersFoldAsTheyCombine) {
  EXPECT_EQ(fold({}), CharmModifiers{});
  // Percentages compound instead of adding: 1.25 x 1.25 = 1.5625, which is 56.25 percent more,
  // where a plain sum would give 50.
  EXPECT_DOUBLE_EQ(fold({"adobe-walls", "adobe-walls"}).guardPct, 56.25);
  EXPECT_DOUBLE_EQ(fold({"stampede-bell", "stampede-bell"}).bellPct, 25);
  // Spin costs multiply: 2 from the crank times 1.3 from the bell.
  EXPECT_DOUBLE_EQ(fold({"gatling-crank", "dinner-bell"}).spinCostX, 2.6);

  CharmModifiers twins = fold({"homestead", "bounty-hunter"});
  // Stops the test here if the size is wrong, because the lines below index both entries. The
  // links follow the order of the charms.
  ASSERT_EQ(twins.links.size(), 2u);
  EXPECT_EQ(twins.links[0], (std::pair<std::string, std::string>{"desert", "gold"}));
  EXPECT_EQ(twins.links[1], (std::pair<std::string, std::string>{"cowboy", "gold"}));

  // These charms write to fields keyed by suit or symbol. Each map is compared whole, so an extra
  // key fails as surely as a wrong number.
  CharmModifiers roulette = fold({"russian-roulette", "quick-draw", "whirlwind", "posse-up"});
  EXPECT_EQ(roulette.luckyX, (SuitMap{{"cowboy", 6}}));
  EXPECT_EQ(roulette.misfire, (SuitMap{{"cowboy", 3}}));
  EXPECT_EQ(roulette.volleys, (std::vector<std::string>{"six-shooter"}));
  EXPECT_EQ(roulette.brittle, (SuitMap{{"dust", 100}}));
  EXPECT_EQ(roulette.suitPosse, (SuitMap{{"cowboy", 2}}));

  CharmModifiers wanted = fold({"wanted-dead", "wanted-dead"});
  EXPECT_DOUBLE_EQ(wanted.outlawHpPct, 25);
  EXPECT_DOUBLE_EQ(wanted.outlawX, 4);
}

// First come words that lack what they need and must leave the modifiers untouched. The twin and
// volley words do get a suit, but neither of the other two optional arguments, and still do
// nothing.
TEST_F(CharmsTest, SuitKeyedWordsNeedASuit) {
  CharmModifiers m;
  applyCharmWord(m, CharmWord{"suit-boost", {3}, ""}, std::nullopt, std::nullopt, std::nullopt);
  applyCharmWord(m, CharmWord{"twin", {}, ""}, std::string("gold"), std::nullopt, std::nullopt);
  applyCharmWord(m, CharmWord{"volley", {}, ""}, std::string("gold"), std::nullopt, std::nullopt);
  EXPECT_EQ(m, CharmModifiers{});
  // The smallest value wins for gilded. The order 20, 10, 30 tells this apart from keeping the
  // first value or the last.
  applyCharmWord(m, CharmWord{"gilded", {20}, ""}, std::string("gold"), std::nullopt, std::nullopt);
  applyCharmWord(m, CharmWord{"gilded", {10}, ""}, std::string("gold"), std::nullopt, std::nullopt);
  applyCharmWord(m, CharmWord{"gilded", {30}, ""}, std::string("gold"), std::nullopt, std::nullopt);
  // A later, larger sandstorm number does not replace the 6.
  applyCharmWord(m, CharmWord{"sandstorm", {6}, ""}, std::nullopt, std::nullopt, std::nullopt);
  applyCharmWord(m, CharmWord{"sandstorm", {9}, ""}, std::nullopt, std::nullopt, std::nullopt);
  // Trail-boss percentages add up but stop at 100: 70 + 70 would be 140.
  applyCharmWord(m, CharmWord{"trail-boss", {70}, ""}, std::nullopt, std::nullopt, std::nullopt);
  applyCharmWord(m, CharmWord{"trail-boss", {70}, ""}, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(m.gilded, (SuitMap{{"gold", 10}}));
  EXPECT_EQ(m.sandstorm, 6);
  EXPECT_EQ(m.trailBossPct, 100);
}

// With one mirror the first charm counts twice, so turn coins come to 3 from the pan, 3 from its
// mirror and 3 from the trophy, 9 in all.
TEST_F(CharmsTest, MirrorsRepeatTheFirstCharmThenTheTrophyApplies) {
  std::vector<const Charm*> charms{&charm("prospectors-pan"), &charm("lantern")};
  std::vector<CharmWord> trophyWords{{"turn-coins", {3}, ""}, {"nudge", {1}, ""}};
  // The source holds a pointer to the word list, so the list has to outlive the fold.
  ModifierSource trophy{&trophyWords, std::nullopt, std::nullopt, std::nullopt};
  CharmModifiers m = foldCharmModifiers(charms, &trophy, 1);
  EXPECT_EQ(m.turnCoins, 9);
  EXPECT_EQ(m.steady, 1);
  // Mirrors with no charm to repeat add nothing.
  EXPECT_EQ(foldCharmModifiers({}, nullptr, 2), CharmModifiers{});
}

TEST_F(CharmsTest, TakingACharmHasItsEffects) {
  TakeEffects idol = charmTakeEffects(charm("cursed-idol"), content_->symbols);
  EXPECT_TRUE(idol.sweepDust);
  EXPECT_EQ(idol.adds, (std::vector<std::string>{"fools-gold", "devils-due", "cinderwick", "black-cat", "rattler",
                                                 "table-scraps"}));
  EXPECT_EQ(charmTakeEffects(charm("bowie-knife"), content_->symbols).removals, 2);
  // Repeats are kept, so one charm can add several of the same symbol.
  EXPECT_EQ(charmTakeEffects(charm("ghost-town"), content_->symbols).adds,
            (std::vector<std::string>{"dust", "dust", "dust"}));
  EXPECT_EQ(charmTakeEffects(charm("devils-bargain"), content_->symbols).adds,
            (std::vector<std::string>{"devils-due"}));
}

// Each case swaps one piece of text in a copy of the charms file and expects loading to fail with
// a message naming the charm and the faulty word or property. In the second case the word has one
// argument, so only {0} exists and {1} is refused.
TEST(CharmDocument, BrokenWordsAreReported) {
  struct Case {
    std::string from, to, message;
  } cases[] = {
      {"turn-coins 3 text=\"Gain {0} coins at the end of every turn\"", "turn-coins 3",
       "charm \"prospectors-pan\": children.0: charm word \"turn-coins\": needs text=\"...\" (a non-empty string) and "
       "no other property"},
      {"turn-coins 3 text=\"Gain {0} coins", "turn-coins 3 text=\"Gain {1} coins",
       "charm \"prospectors-pan\": children.0: unknown argument placeholder \"{1}\""},
      {"rarity=\"common\" flavor=\"Swirl", "rarity=\"common\" colour=\"red\" flavor=\"Swirl",
       "charm \"prospectors-pan\": colour: "},
      {"chain 1 text=", "chain text=", "charm \"gang-colors\": children.0: charm word \"chain\": expected 1 number argument(s)"},
  };
  for (const Case& c : cases) {
    testing::ContentCopy copy;
    // Stops if the text to replace is no longer in the file. Otherwise the unchanged copy would
    // load and the failure would point at the wrong cause.
    ASSERT_TRUE(copy.replace("content/charms.kdl", c.from, c.to)) << c.from;
    try {
      testing::loadDocuments({"content/suits.kdl", "content/symbols.kdl", "content/charms.kdl"}, copy.root());
      ADD_FAILURE() << "loaded with " << c.to;
    } catch (const ContentError& e) {
      // Looks for the message as a part of the error, so a case may give just its beginning, as
      // the colour case does.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace jamboree::content
