/*
 * Loads the shipped suit and symbol documents once and checks what is built from them: table
 * contents, card and bag texts, upgrade previews, rarity weights and lookup errors. The fixture's
 * tests read one shared Content through `symbol` and `text`, so none of them may change it. The
 * last test stands apart: it edits a temporary copy of the folder for each case and expects the
 * load to throw. Expected strings and counts are tied to the shipped documents, so a change to
 * that content can fail tests here with no change in code.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "content/errors.hpp"
#include "support.hpp"

namespace jamboree::content {
namespace {

using testing::loadDocuments;

class SymbolsTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The set's own order is irrelevant: loadDocuments
  // walks contentDocuments() and hands each document the content loaded before it.
  static void SetUpTestSuite() {
    content_ = new Content(loadDocuments({"content/suits.kdl", "content/symbols.kdl"}));
  }
  static void TearDownTestSuite() { delete content_; }
  const Symbol& symbol(std::string_view id) const { return symbolById(content_->symbols, id); }
  // Tier 0 is the symbol as first owned and tier 1 its upgraded form.
  std::string text(std::string_view id, long tier = 0) const {
    return symbolCardText(symbol(id), tier, content_->symbolTables());
  }
  static Content* content_;
};
Content* SymbolsTest::content_ = nullptr;

TEST_F(SymbolsTest, ShippedTablesLoadInDocumentOrder) {
  EXPECT_EQ(content_->suits.ids(), (std::vector<std::string>{"desert", "cowboy", "gold", "sin", "wild"}));
  EXPECT_EQ(content_->rarities.size(), 8u);
  EXPECT_EQ(content_->symbols.size(), 25u);
  // The bag holds one entry per copy, not per kind of symbol: 3 prickly pears, 10 dust and 7
  // others make the 20.
  const std::vector<std::string> bag = startingBag(content_->symbols);
  EXPECT_EQ(bag.size(), 20u);
  EXPECT_EQ(std::count(bag.begin(), bag.end(), "prickly-pear"), 3);
  EXPECT_EQ(std::count(bag.begin(), bag.end(), "dust"), 10);
  EXPECT_EQ(bag.front(), "prickly-pear");
  EXPECT_EQ(symbol("gatling-gun").fires, "six-shooter");
  EXPECT_EQ(content_->suits.find("sin")->ink, "--suit-sin-ink");
  EXPECT_TRUE(content_->rarities.find("legendary")->fixed);
}

// Whole sentences are compared, so joining, capitals and full stops count as much as numbers. From
// tier 0 to 1 the prickly pear's 6 and 2 double to 12 and 4, while the nugget's coins go from 3 to
// 5 and its 10% stays.
TEST_F(SymbolsTest, CardTextsReadAsWritten) {
  EXPECT_EQ(text("prickly-pear"), "Guard 6. Gain +2 base Guard per other Desert or Wild in your line.");
  EXPECT_EQ(text("prickly-pear", 1), "Guard 12. Gain +4 base Guard per other Desert or Wild in your line.");
  EXPECT_EQ(text("gold-nugget", 1),
            "+5 coins. 10% chance it breaks in your line: out of your bag till the fight is over.");
  EXPECT_EQ(text("gatling-gun"), "Shoot 5. Fires every Six-Shooter on the reels.");
  EXPECT_EQ(text("fools-gold"),
            "Lose 1 coin when this symbol fires in your line. Breaks in your line: out of your bag till the fight is over.");
  // Only the first 14 characters are compared, which leaves the rest of the wording free to
  // change.
  EXPECT_EQ(text("devils-due").substr(0, 14), "Lose 4 coins w");
  EXPECT_EQ(text("six-shooter"), "Shoot 4. 50% chance to triple this symbol's attack.");
  EXPECT_EQ(text("lucky-seven"),
            "Wild: joins any chain. 2 in your line: 77 damage. 3: 777 damage. Nothing changes that.");
  EXPECT_EQ(text("bar"),
            "Wild: joins any chain. 2 in your line: the outlaw dozes off this turn. 3: this turn and the next (they do "
            "nothing, and your shots do 50% more).");
  EXPECT_EQ(text("longhorn-skull", 1),
            "Guard 8. Gain attack equal to twice your line's total Guard before Guard reductions.");
  EXPECT_NE(text("chili-ristra", 1).find("for this turn by 50%. Chains"), std::string::npos);
}

// Texts of single words, without a symbol around them. How a number grows depends on the word: at
// tier 1 pays 3 2 gives 3 + 2 = 5 and harvest 1.5 gives 3, but brittle 30 and rally 2 stay as they
// are. No suit is passed in, so harvest leaves {suit} in its text.
TEST_F(SymbolsTest, WordTextsCoverTheirForms) {
  struct Case {
    std::string word;
    std::vector<double> args;
    long tier;
    std::string text;
  } cases[] = {
      {"jackpot", {777, 0}, 0, "3 in your line: 777 damage, and nothing changes that"},
      {"odds", {20, 4}, 0, "20% chance to multiply this symbol's attack by 4"},
      {"respin", {1}, 0, "+1 respin this fight"},
      {"respin", {2}, 0, "+2 respins this fight"},
      {"brittle", {30}, 1, "30% chance it breaks in your line: out of your bag till the fight is over"},
      {"pays", {3, 2}, 1, "+5 coins"},
      {"double", {25, 25}, 1, "Each symbol in your line has a 50% chance to double its attack, guard and coins"},
      {"harvest", {1.5}, 1, "+3 coins per {suit} on the reels"},
      {"rally", {2}, 1, "Every symbol after it in your line does x2"},
  };
  for (const Case& c : cases) {
    SymbolWord w{c.word, c.args, ""};
    EXPECT_EQ(symbolWordText(w, c.tier), c.text) << c.word;
  }
}

TEST_F(SymbolsTest, TitlesCardsAndBagEntries) {
  const SymbolTables t = content_->symbolTables();
  std::optional<Card> card = symbolCard("symbol:prickly-pear:1", t);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->title, "★ Upgraded Prickly Pear ★");
  EXPECT_EQ(card->rarityName, "Common ★");
  EXPECT_EQ(card->rim, "--tier-up");
  EXPECT_EQ(card->tag, "COMMON ★ · DESERT");
  EXPECT_EQ(card->shape, "badge");
  EXPECT_EQ(card->picture, "symbol-prickly-pear");
  // The "symbol:" prefix may be left out of a request, yet both forms end up with the same card
  // key.
  EXPECT_EQ(symbolCard("prickly-pear:1", t)->key, card->key);
  EXPECT_EQ(symbolCard("prickly-pear", t)->rim, "--rarity-common");
  EXPECT_EQ(symbolCard("symbol:gold-nugget", t)->tag, "COMMON · MONEY");
  // An unknown id gives an empty optional here, whereas symbolById throws.
  EXPECT_FALSE(symbolCard("symbol:no-such", t));

  // Legendary copies never upgrade.
  Card buffalo = *symbolCard("golden-buffalo:1", t);
  // The key asks for tier 1, but the card falls back to tier 0 and so has no stars or "Upgraded"
  // in its title.
  EXPECT_EQ(buffalo.tier, 0);
  EXPECT_EQ(buffalo.title, "Golden Buffalo");
  EXPECT_EQ(effectiveTier(symbol("golden-buffalo"), 1, t), 0);

  // The two numbers are the tier and then the count in the bag. A count of 2 adds a last part to
  // the tag; the count of 0 further down adds none.
  BagEntry entry = bagEntry(symbol("gold-nugget"), 1, 2, t);
  EXPECT_EQ(entry.name, "★ UPGRADED GOLD NUGGET ★");
  EXPECT_EQ(entry.tag, "COMMON ★ · MONEY · 2 IN YOUR BAG");
  EXPECT_EQ(bagEntry(symbol("dust"), 0, 0, t).tag, "BLANK · SIN");
}

// The tier passed in is the current one. A number that grows is followed by its next value in
// brackets, and one that stays, like the nugget's 10%, gets none.
TEST_F(SymbolsTest, UpgradePreviewMarksTheGrowingNumbers) {
  const SymbolTables t = content_->symbolTables();
  EXPECT_EQ(upgradePreview(symbol("prickly-pear"), 0, t),
            "Guard 6 (12). Gain +2 (4) base Guard per other Desert or Wild in your line.");
  EXPECT_EQ(upgradePreview(symbol("gold-nugget"), 0, t),
            "+3 (5) coins. 10% chance it breaks in your line: out of your bag till the fight is over.");
  EXPECT_NE(upgradePreview(symbol("chili-ristra"), 0, t).find("turn by 25% (50%). Chains"), std::string::npos);
  // No preview for a fixed rarity, past the last tier, or when the words change.
  EXPECT_EQ(upgradePreview(symbol("multiplier"), 0, t), text("multiplier"));
  EXPECT_EQ(upgradePreview(symbol("prickly-pear"), 1, t), text("prickly-pear", 1));
  // The upgraded skull text says "twice", a change of wording that brackets after a number can't
  // show, so the plain text comes back.
  EXPECT_EQ(upgradePreview(symbol("longhorn-skull"), 0, t), text("longhorn-skull"));
  auto parts = upgradePreviewParts(symbol("prickly-pear"), 0, t);
  // The sentence is cut around both bracketed values, " (12)" and " (4)", which leaves three plain
  // pieces and two marked `next`.
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_TRUE(parts[1].next);
  EXPECT_EQ(parts[1].text, " (12)");
}

TEST_F(SymbolsTest, RarityWeightsClimbAndRank) {
  const Table<Rarity>& r = content_->rarities;
  EXPECT_DOUBLE_EQ(offerWeight(*r.find("rare"), 2, 0), 93.5);
  // The last argument is luck in percent: 93.5 * 1.5 = 140.25.
  EXPECT_DOUBLE_EQ(offerWeight(*r.find("rare"), 2, 50), 140.25);
  EXPECT_DOUBLE_EQ(offerWeight(*r.find("common"), 5, 50), 100);  // no climb, no luck
  EXPECT_DOUBLE_EQ(offerWeight(*r.find("cursed"), 5, 50), 0);
  EXPECT_EQ(nextRarity(r, "common")->id, "rare");
  EXPECT_EQ(nextRarity(r, "epic")->id, "legendary");
  // Null has two causes: legendary is the top of the ranking, and blank has no rank to climb from.
  // Callers must check before using the result.
  EXPECT_EQ(nextRarity(r, "legendary"), nullptr);
  EXPECT_EQ(nextRarity(r, "blank"), nullptr);
}

TEST_F(SymbolsTest, StatsAndSpecialSymbols) {
  EXPECT_EQ(symbolStat(symbol("prickly-pear"), content_->suits), "guard");
  // A symbol may have no stat at all, which is reported as nullopt and not as an empty name.
  EXPECT_EQ(symbolStat(symbol("pickaxe"), content_->suits), std::nullopt);
  EXPECT_EQ(symbolStat(symbol("bloom"), content_->suits), std::nullopt);
  EXPECT_TRUE(symbol("golden-buffalo").bonus());
  EXPECT_TRUE(symbol("dust").blank());
}

TEST_F(SymbolsTest, UnknownIdsNameTheKnownOnes) {
  try {
    symbolById(content_->symbols, "cactus");
    // Reached only if the lookup returns instead of throwing.
    FAIL();
  } catch (const ContentError& e) {
    // 52 characters take in the first two known ids and stop there, so symbols added later in the
    // document don't disturb the check.
    EXPECT_EQ(std::string(e.what()).substr(0, 52), "unknown symbol \"cactus\" (known: prickly-pear, bloom,");
  }
}

// Broken copies of the documents stop the load with their messages.
TEST(SymbolDocument, BrokenWordsAreReported) {
  // `from` is replaced at its first occurrence in symbols.kdl, so it must be specific enough to
  // hit the symbol named in `message`. The line breaks and indents in it have to match the
  // document exactly.
  struct Case {
    std::string from, to, message;
  } cases[] = {
      {"guard 6\n  kin 2", "guard 6 text=\"x\"\n  kin 2",
       "symbol \"prickly-pear\": children.0: symbol word \"guard\": takes no properties (found text=)"},
      {"shoot 4\n", "shoot 4 2\n",
       "symbol \"six-shooter\": children.0: symbol word \"shoot\": expected 1 number argument(s)"},
      {"shoot 4\n", "shoot \"4\"\n",
       "symbol \"six-shooter\": children.0: symbol word \"shoot\": expected 1 number argument(s)"},
      {"bloom 3", "blossom 3", "symbol \"bloom\": children.0: unknown symbol word \"blossom\" (known: shoot, guard,"},
      {"start=3", "start=-1", "symbol \"prickly-pear\": start: "},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one broken edit from leaking into the next; its destructor
    // removes the folder at the end of the pass.
    testing::ContentCopy copy;
    // Without this stop, an edit that found nothing would leave a valid document, and the case
    // would fail for a misleading reason.
    ASSERT_TRUE(copy.replace("content/symbols.kdl", c.from, c.to)) << c.from;
    try {
      testing::loadDocuments({"content/suits.kdl", "content/symbols.kdl"}, copy.root());
      // Records the failure but carries on, so the remaining cases still run.
      ADD_FAILURE() << "loaded with " << c.to;
    } catch (const ContentError& e) {
      // A substring is enough, as some expected messages are cut short before a list or a detail.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace jamboree::content
