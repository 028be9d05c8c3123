// The drop board's physics, apart from its drawing: pegs in staggered rows,
// half-round bumpers at the sides, balls that fall under gravity, bounce off
// pegs, bumpers, walls and each other, and land in the bucket under them.
// Lengths are in peg spacings (the board is 12 wide), y grows downwards.
// It steps in fixed 1/240 s steps whatever the frame rate, catching up at most
// 0.1 s a frame, and draws each ball's launch from its own seeded generator,
// so the same drop lands the same on every machine.
//
//   DropBoard board(widths, balls, dropSeed(run.seed, landed));
//   board.release(aimX);              // a tap; refused too soon or with none left
//   for (const auto& l : board.advance(dt).landings) dropBallAction(l.bucket);
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "rules/random.hpp"

namespace jamboree::view {

struct DropBall {
  int id = 0;
  double x = 0, y = 0, vx = 0, vy = 0;
  double airborne = 0;  // seconds since release
  bool landed = false;
  int bucket = -1;
};

struct DropPeg {
  double x, y, r;
  double bounce;  // restitution
  bool bumper;
};

struct DropLanding {
  int ball, bucket;
};

struct DropStep {
  std::vector<DropLanding> landings;  // in landing order
  std::vector<int> pegHits;           // balls that struck a peg or bumper, one entry a strike
};

// A release's launch: speed in spacings a second, angle from straight down (degrees, positive to the right).
struct DropLaunch {
  double speed = 0, deg = 0;
};

class DropBoard {
 public:
  static constexpr double kStep = 1.0 / 240;
  static constexpr double kMaxCatchUp = 0.1;
  static constexpr double kCooldown = 0.08;
  // Past this many seconds in the air a ball settles where it is, so a freak
  // wedge cannot hold the round up.
  static constexpr double kMaxAirborne = 20;

  // `cooldown`: the least time between two releases.
  DropBoard(std::vector<double> bucketWidths, int balls, std::int32_t seed, double cooldown = kCooldown);

  double width() const;
  double startY() const;
  double landY() const;
  const std::vector<DropPeg>& pegs() const { return pegs_; }
  const std::vector<DropBall>& balls() const { return balls_; }
  const std::vector<double>& bucketEdges() const { return edges_; }  // each bucket's right edge
  int bucketAt(double x) const;
  // The drop point kept clear of the walls.
  double clampAim(double x) const;

  // Drops a ball at `x` with a launch drawn from the generator (or the given
  // one); none when no ball is left or the last went less than 0.08 s ago.
  std::optional<int> release(double x);
  std::optional<int> release(double x, DropLaunch launch);
  int ballsLeft() const { return left_; }
  int falling() const;
  // Seconds the board has run (the frame time it was given, each frame's share capped).
  double clock() const { return clock_; }

  // Runs the physics `dt` seconds on (at most 0.1 s of it).
  DropStep advance(double dt);

 private:
  std::vector<DropPeg> pegs_;
  std::vector<double> edges_;
  std::vector<DropBall> balls_;
  rules::RandomHolder random_;
  int left_ = 0, nextId_ = 0;
  double clock_ = 0, pending_ = 0, cooldown_ = kCooldown;
  std::optional<double> lastRelease_;

  void step(DropStep& out);
  void collide(DropBall& b, const DropPeg& p, DropStep& out);
};

// The seed of a drop's launches, from the run's seed and the balls already landed.
std::int32_t dropSeed(std::int32_t runSeed, int landed);

}  // namespace jamboree::view
