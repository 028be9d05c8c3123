/*
 * Checks the content a fight needs: the outlaw list, the words that make up a turn, the sentences
 * shown for moves, and the scripted practice round. The fixture loads five documents once, and its
 * tests read that one shared Content, so they must leave it unchanged. Turn words are also built
 * directly from a name and numbers, which tests their texts apart from the documents. The last
 * test stands outside the fixture and loads edited copies, each expected to fail with a given
 * message.
 */
#include <gtest/gtest.h>

#include "content/errors.hpp"
#include "support.hpp"

namespace jamboree::content {
namespace {

// Both the shared load and the loads of broken copies take this set, so an edit to a copy only
// matters if its file is listed here.
const std::set<std::string> kFightDocuments{"content/suits.kdl", "content/symbols.kdl", "content/charms.kdl",
                                            "content/outlaws.kdl", "content/practice.kdl"};

class OutlawsTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite rather than before each one, which saves
  // reloading the documents. The suite owns the object through a raw pointer until
  // TearDownTestSuite deletes it.
  static void SetUpTestSuite() { content_ = new Content(testing::loadDocuments(kFightDocuments)); }
  static void TearDownTestSuite() { delete content_; }
  static const Outlaw& outlaw(long i) { return content_->outlawByIndex(i); }
  static Content* content_;
};
Content* OutlawsTest::content_ = nullptr;

// An index past the end gives the last outlaw, so 42 lands on the devil just as 7 does. Index -1
// gives the practice target, which isn't counted among the eight.
TEST_F(OutlawsTest, TheListRunsInFightOrderWithTheDevilsFury) {
  ASSERT_EQ(content_->outlaws.size(), 8u);
  EXPECT_EQ(outlaw(0).id, "sloth");
  EXPECT_EQ(outlaw(7).id, "devil");
  EXPECT_EQ(outlaw(42).id, "devil");
  EXPECT_EQ(outlaw(-1).id, "tin-cans");
  EXPECT_EQ(outlaw(1).corruption, "table-scraps");
  EXPECT_EQ(outlaw(2).corruption, "cinderwick");
  // An ASSERT, because the next lines dereference the optional and must not run when it is empty.
  ASSERT_TRUE(outlaw(7).fury);
  EXPECT_EQ(outlaw(7).fury->at, 50);
  EXPECT_EQ(outlaw(7).fury->turns.size(), 5u);
  EXPECT_EQ(outlaw(7).fury->turns[0].text, "Every steal takes 10 more from now on");
  EXPECT_FALSE(outlaw(6).fury);
  EXPECT_EQ(outlaw(5).turns[0].text, "Steals 5 coins, doubling every turn up to 99");
}

TEST_F(OutlawsTest, WordsCarryTextsTagsAndEffects) {
  // Several words appear twice because their text depends on the numbers. A range such as 1 to 3
  // is spelled out but 2 to 2 shrinks to "2 slots", and blinding one reel reads "a reel" where two
  // reads "2 reels".
  struct Case {
    std::string word;
    std::vector<double> args;
    std::string text, brief, tag;
  } cases[] = {
      {"steal", {13}, "Steals 13 coins", "steals 13", "attack"},
      {"stand", {29, 15}, "Guards 29 and steals 15", "guards 29 + steals 15", "attack"},
      {"feast", {8, 10}, "Heals 8 and steals 10", "heals 8 + steals 10", "heal"},
      {"heartstrings", {1, 3}, "Marks 1 to 3 slots your next line must pass through", "blows kisses", "curse"},
      {"heartstrings", {2, 2}, "Marks 2 slots your next line must pass through", "blows kisses", "curse"},
      {"blind", {1}, "Blinds a reel on your next spin", "blinds 1", "curse"},
      {"blind", {2}, "Blinds 2 reels on your next spin", "blinds 2", "curse"},
      {"tax", {8}, "Your next spin costs 8 more", "taxes 8", "curse"},
      {"doze", {}, "Dozes off", "dozes", "rest"},
  };
  for (const Case& c : cases) {
    OutlawWord w = makeOutlawWord(c.word, c.args);
    EXPECT_EQ(w.text, c.text);
    EXPECT_EQ(w.brief, c.brief);
    EXPECT_EQ(w.tag, c.tag);
  }
  EXPECT_TRUE(makeOutlawWord("heal", {5}).open);
  EXPECT_FALSE(makeOutlawWord("feast", {8, 10}).open);
  EXPECT_EQ(makeOutlawWord("stand", {29, 15}).guard, 29);
}

// The factor changes amounts and rewrites the texts to match, but leaves other numbers alone: at
// factor 2 the tax stays 8, and the rampage doubles its first steal from 5 to 10 while its cap
// stays 99. Halves round up, so at 1.5 a guard of 29 becomes 43.5 and then 44, and a steal of 15
// becomes 22.5 and then 23.
TEST_F(OutlawsTest, ScalingTouchesStealGuardAndHealOnly) {
  const OutlawWord guard = scaleTurn(outlaw(2).turns[1], 2);
  EXPECT_EQ(guard.text, "Guards 30");
  EXPECT_EQ(guard.brief, "guards 30");
  EXPECT_EQ(guard.guard, 30);
  const OutlawWord tax = scaleTurn(outlaw(2).turns[3], 2);
  EXPECT_EQ(tax.text, "Your next spin costs 8 more");
  EXPECT_EQ(tax.tax, 8);
  const OutlawWord rampage = scaleTurn(outlaw(5).turns[0], 2);
  EXPECT_EQ(rampage.text, "Steals 10 coins, doubling every turn up to 99");
  EXPECT_EQ(rampage.rampage, 99);
  const OutlawWord stand = scaleTurn(makeOutlawWord("stand", {29, 15}), 1.5);
  EXPECT_EQ(stand.text, "Guards 44 and steals 23");
  EXPECT_EQ(stand.steal, 23);
  // Scaling leaves an effect the word doesn't have unset.
  EXPECT_FALSE(stand.heal);
}

// An amount of zero has its own wording, such as STEAL BLOCKED or "stole nothing". The third
// number of moveTold is the part the guard stopped, and the attempt is the sum: 5 taken and 3
// stopped read as 8 tried. A word without a label of its own is shown in capitals, and a turn
// without moves reads "dozed".
TEST_F(OutlawsTest, MoveTexts) {
  EXPECT_EQ(moveLabel("blind", 1), "BLIND A REEL");
  EXPECT_EQ(moveLabel("blind", 2), "BLIND ×2");
  EXPECT_EQ(moveDid("steal", 0), "STEAL BLOCKED");
  EXPECT_EQ(moveTold("steal", 5, 3), "tried to steal 8, your guard stopped 3");
  EXPECT_EQ(moveTold("corrupt", 1), "slipped 1 curse in your bag");
  EXPECT_EQ(moveHelp("hearts", 3).substr(0, 42), "After your line they mark up to 3 slots wi");
  EXPECT_EQ(moveDid("thorns", 4), "THORNS −4");
  EXPECT_EQ(moveLabel("mystery", 1), "MYSTERY");
  EXPECT_EQ(turnSentence({{"guard", 15, 0}, {"steal", 0, 0}}, false), "guarded 15 of your shots · stole nothing");
  EXPECT_EQ(turnSentence({}, false), "dozed");
  // With the flag set, DOWN replaces the chips of the moves, so the steal of 3 leaves no trace.
  EXPECT_EQ(turnChips({{"steal", 3, 0}}, true), (std::vector<std::string>{"DOWN"}));
}

TEST_F(OutlawsTest, ThePracticeScript) {
  const Outlaw& cans = *content_->practiceTarget;
  EXPECT_EQ(cans.name, "TIN CANS");
  EXPECT_EQ(cans.hint, "");
  EXPECT_EQ(cans.bag.size(), 14u);
  EXPECT_EQ(cans.turns.size(), 4u);
  ASSERT_EQ(content_->practiceSpins.size(), 4u);
  // Positions count from 0 but spin numbers from 1, so position 3 holds spin 4. The same shift
  // applies to the line: its 2s mean the second row, which is rows[1].
  const PracticeSpin& four = content_->practiceSpins.at(3);
  EXPECT_EQ(four.n, 4);
  EXPECT_EQ(four.line, (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(four.rows[1][1], (PracticeCell{"six-shooter", true}));
  EXPECT_EQ(four.rows[2][0], (PracticeCell{"", false}));
  EXPECT_EQ(content_->practiceSpins.at(1).line, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(content_->practiceSteps.size(), 30u);
  const PracticeStep& last = content_->practiceSteps.at(29);
  EXPECT_EQ(last.at, "down");
  int downs = 0, gifts = 0;
  for (const auto& [id, step] : content_->practiceSteps) {
    // A comparison adds 1 when true and 0 when false, so these sums count the matching steps.
    downs += step->at == "down";
    gifts += !step->gift.empty();
  }
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(gifts, 1);
}

// Each case swaps one passage of a document and looks for its message within the whole error text,
// since a load can report several problems. Some messages stop after the field name, which leaves
// the wording that follows open. In the first case the line jumps from row 1 to row 3, two rows at
// once.
TEST(OutlawDocuments, BrokenCopiesAreReported) {
  struct Case {
    std::string file, from, to, message;
  } cases[] = {
      {"content/practice.kdl", "spin \"2\" line=\"1 2 3\"", "spin \"2\" line=\"1 3 2\"",
       "spin \"2\": line= is a row (from 1) per reel, each a row up, down or level with the last"},
      {"content/practice.kdl", "row \"- prickly-pear gold-nugget\"", "row \"- prickly-pear\"",
       "spin \"2\": every row needs a symbol (or -) for every reel"},
      {"content/practice.kdl", "row \"dust dust dust\"", "row \"dust cactus dust\"", "spin \"3\": no symbol \"cactus\""},
      {"content/practice.kdl", "gift=\"bowie-knife\"", "gift=\"butter-knife\"",
       "step \"knife\": gift: gift= is a charm id, on a wait=\"tap\" step"},
      {"content/practice.kdl", "at=\"spin 1\" wait=\"spin\"", "at=\"line 1\" wait=\"spin\"",
       "step \"first-spin\": wait: wait=\"spin\" and wait=\"cut\" go with at=\"spin <n>\""},
      {"content/practice.kdl", "dust dust dust\" {", "dust dust dust cactus\" {",
       "target \"tin-cans\": bag: no symbol \"cactus\""},
      {"content/outlaws.kdl", "steal 13\n", "steal 13 2\n",
       "outlaw \"sloth\": children.1: outlaw word \"steal\": expected 1 number argument(s)"},
      {"content/outlaws.kdl", "outlaw=\"devil\" at=50", "outlaw=\"devil\" at=150", "fury \"devil-fury\": at: "},
      {"content/outlaws.kdl", "health=100 ", "health=0 ", "outlaw \"sloth\": health: "},
  };
  for (const Case& c : cases) {
    // Made anew in each round, so the changes of earlier cases don't add up.
    testing::ContentCopy copy;
    // Fails when the passage to replace is no longer in the document. Otherwise the case would
    // load an unchanged copy and blame the loader.
    ASSERT_TRUE(copy.replace(c.file, c.from, c.to)) << c.from;
    try {
      testing::loadDocuments(kFightDocuments, copy.root());
      ADD_FAILURE() << "loaded with " << c.to;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace jamboree::content
