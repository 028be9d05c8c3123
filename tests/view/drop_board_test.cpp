// The drop board's physics: the same drop lands the same whatever the frame
// rate, nothing balances on a peg, close drops collide and still land, and
// presses come no faster than the cooldown.
#include "view/bonus/drop_board.hpp"

#include <gtest/gtest.h>

namespace jamboree::view {
namespace {

// The starting bag's board: coins, empty, attack, multiplier, guard, empty, coins.
const std::vector<double> kWidths{0.9, 3, 1.8, 0.6, 1.8, 3, 0.9};

// Runs the board at `fps` until every ball is in (or 30 s pass); the landings in order.
std::vector<DropLanding> settle(DropBoard& board, double fps) {
  std::vector<DropLanding> all;
  for (int frame = 0; frame < fps * 30 && board.falling() > 0; ++frame)
    for (const DropLanding& l : board.advance(1 / fps).landings) all.push_back(l);
  return all;
}

TEST(DropBoard, ADropLandsTheSameWhateverTheFrameRate) {
  for (double aim : {0.28, 2.0, 5.5, 6.0, 8.75, 11.72}) {
    for (std::int32_t seed : {1, -77, 424242}) {
      std::vector<std::vector<DropLanding>> byRate;
      std::vector<double> xs;
      for (double fps : {30.0, 60.0, 144.0}) {
        DropBoard board(kWidths, 3, dropSeed(seed, 0));
        ASSERT_TRUE(board.release(aim));
        byRate.push_back(settle(board, fps));
        xs.push_back(board.balls()[0].x);
      }
      for (std::size_t i = 1; i < byRate.size(); ++i) {
        ASSERT_EQ(byRate[i].size(), 1u) << "aim " << aim << " seed " << seed;
        EXPECT_EQ(byRate[i][0].bucket, byRate[0][0].bucket) << "aim " << aim << " seed " << seed;
        EXPECT_DOUBLE_EQ(xs[i], xs[0]) << "aim " << aim << " seed " << seed;
      }
    }
  }
}

TEST(DropBoard, AStalledFrameCatchesUpAtMostATenthOfASecond) {
  DropBoard board(kWidths, 1, 5);
  board.release(6.3);
  board.advance(5);
  EXPECT_DOUBLE_EQ(board.clock(), DropBoard::kMaxCatchUp);
  EXPECT_EQ(board.falling(), 1);
}

TEST(DropBoard, ABallDroppedStraightOntoAPegTopRollsOff) {
  for (double peg : {1.0, 6.0, 11.0}) {
    DropBoard board(kWidths, 1, 9);
    ASSERT_TRUE(board.release(peg, DropLaunch{0, 0}));
    // Well before the board's own time limit for a ball in the air.
    for (int frame = 0; frame < 60 * 5 && board.falling() > 0; ++frame) board.advance(1.0 / 60);
    EXPECT_EQ(board.falling(), 0) << "onto the peg at " << peg;
    EXPECT_LT(board.balls()[0].airborne, 5.0) << "onto the peg at " << peg;
  }
}

TEST(DropBoard, BallsDroppedACooldownApartBothLand) {
  for (std::int32_t seed : {3, 17, 99}) {
    DropBoard board(kWidths, 4, dropSeed(seed, 0));
    ASSERT_TRUE(board.release(6.2));
    board.advance(DropBoard::kCooldown);
    ASSERT_TRUE(board.release(6.2));
    const auto landings = settle(board, 60);
    ASSERT_EQ(landings.size(), 2u) << "seed " << seed;
    EXPECT_NE(landings[0].ball, landings[1].ball);
    for (const DropBall& b : board.balls()) EXPECT_LT(b.airborne, DropBoard::kMaxAirborne) << "seed " << seed;
  }
}

TEST(DropBoard, PressesWithinTheCooldownOrWithNoBallsLeftAreIgnored) {
  DropBoard board(kWidths, 3, 1);
  EXPECT_TRUE(board.release(3));
  board.advance(DropBoard::kCooldown);
  EXPECT_TRUE(board.release(3));
  board.advance(0.04);
  EXPECT_FALSE(board.release(3)) << "a third press 0.04 s later";
  EXPECT_EQ(board.ballsLeft(), 1);
  board.advance(0.04);
  EXPECT_TRUE(board.release(3));
  board.advance(1);
  EXPECT_FALSE(board.release(3)) << "no ball left";
  EXPECT_EQ(board.ballsLeft(), 0);
}

TEST(DropBoard, BucketsFillTheBoardByTheirShares) {
  DropBoard board(kWidths, 1, 1);
  struct Case {
    double x;
    int bucket;
  };
  for (const Case& c : std::vector<Case>{{0.1, 0}, {0.95, 1}, {5.9, 3}, {6.35, 4}, {11.99, 6}, {12, 6}})
    EXPECT_EQ(board.bucketAt(c.x), c.bucket) << c.x;
  DropBoard lone({12}, 1, 1);
  EXPECT_EQ(lone.bucketAt(7), 0);
}

}  // namespace
}  // namespace jamboree::view
