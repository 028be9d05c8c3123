/*
 * Checks the gunslingers, their bonus ratings, the cheers for big hits and the announcer's pauses
 * against the real content files. The content is loaded once and shared, and entries are picked by
 * position in places, so their order in the files matters.
 */
#include <gtest/gtest.h>

#include "support.hpp"

namespace jamboree::content {
namespace {

class GunslingersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    content_ = new Content(
        testing::loadDocuments({"content/gunslingers.kdl", "content/bonus-metrics.kdl", "content/cheers.kdl"}));
  }
  static void TearDownTestSuite() { delete content_; }
  static Content* content_;
};
Content* GunslingersTest::content_ = nullptr;

TEST_F(GunslingersTest, NineGunslingersEachWithABonus) {
  ASSERT_EQ(content_->gunslingers.size(), 9u);
  EXPECT_EQ(content_->gunslingers.at(8).id, "vaquero");
  EXPECT_EQ(gunslingerBonus(content_->gunslingers, "sheriff"), "quick-draw");
  // An id that has no bonus gives an empty result, not an error.
  EXPECT_EQ(gunslingerBonus(content_->gunslingers, "random"), std::nullopt);
  // The length is in bytes: the curly apostrophe takes three in UTF-8, so these 15 characters make
  // 17.
  EXPECT_EQ(content_->gunslingers.find("croupier")->description.substr(0, 17), "Spin your bag’s");
}

TEST_F(GunslingersTest, RadarScalesEachAxisByTheLargest) {
  auto blast = bonusRadar(content_->bonusMetrics, "buffalo-blast");
  ASSERT_TRUE(blast);
  EXPECT_DOUBLE_EQ((*blast)[1], 1);  // the most attack
  // Each axis is divided by the largest value any bonus has on it, here about 0.788.
  EXPECT_NEAR((*blast)[0], 1.179437 / 1.496177, 1e-12);
  auto draw = bonusRadar(content_->bonusMetrics, "quick-draw");
  EXPECT_DOUBLE_EQ((*draw)[3], 0);
  EXPECT_FALSE(bonusRadar(content_->bonusMetrics, std::nullopt));
  EXPECT_EQ(content_->bonusMetrics.find("drop")->hitRate, 0.9985);
}

TEST_F(GunslingersTest, CheersFollowTheShareOfTheHit) {
  const auto& cheers = content_->cheers;
  ASSERT_EQ(cheers.size(), 4u);
  EXPECT_EQ(cheerFor(cheers, 20, 100, false)->title, "NICE SHOT!");
  // A share of 14 percent earns no cheer, while 20 percent does.
  EXPECT_EQ(cheerFor(cheers, 14, 100, false), nullptr);
  EXPECT_EQ(cheerFor(cheers, 50, 100, false)->id, "super");
  // The last flag picks this cheer even at a share of 1 percent.
  EXPECT_EQ(cheerFor(cheers, 1, 100, true)->title, "SIN-SATIONAL!");
}

TEST_F(GunslingersTest, TheAnnouncerRestsBetweenCalls) {
  long next = 0;
  Announcer announcer(content_->announcerRest, [&next](long n) {
    EXPECT_EQ(n, 2);
    return next;
  });
  const auto& cheers = content_->cheers;
  EXPECT_EQ(announcer.call(cheers[0], 10), "voice-nice");  // quiet until spin 12
  EXPECT_EQ(announcer.call(cheers[1], 11), "cheer-big");
  EXPECT_EQ(announcer.call(cheers[3], 11), "voice-kill");  // never rests; quiet until 13
  // The first call's rest is over by spin 12, so this silence comes from the call at 11, which
  // started a new one.
  EXPECT_EQ(announcer.call(cheers[1], 12), "cheer-big");
  EXPECT_EQ(announcer.call(cheers[1], 13), "voice-big");
  // A new run starts the count over.
  EXPECT_EQ(announcer.call(cheers[0], 0), "voice-nice");
}

}  // namespace
}  // namespace jamboree::content
