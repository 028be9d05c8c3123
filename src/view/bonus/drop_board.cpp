/*
 * Simulates balls falling through a field of pegs into buckets. The constructor lays out the pegs
 * and turns bucket widths into right edges, release adds a ball, and advance cuts frame time into
 * fixed steps. A step moves the balls and settles peg and wall contacts first, then ball pairs,
 * then landings. Landed balls stay in the list, so the loops over it have to skip them, and a
 * ball's id equals its place in the list. Launches drawn from the board's own generator depend on
 * the seed and on the releases before them.
 */
#include "view/bonus/drop_board.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "rules/tuning.hpp"

namespace jamboree::view {

namespace {

using rules::tuning;

constexpr double kPi = 3.14159265358979323846;
// A peg whose contact normal is this close to straight up holds a ball on its top.
const double kTopCos = std::cos(14 * kPi / 180);
constexpr double kStuckSideSpeed = 0.5;
// Larger than the stuck limit, so a nudged ball isn't nudged again until something slows it.
constexpr double kNudgeSpeed = 0.6;

}  // namespace

// Unsigned arithmetic lets the products wrap without overflow trouble. Each mixing step is
// reversible, so for one run seed different landed counts give different seeds.
std::int32_t dropSeed(std::int32_t runSeed, int landed) {
  // Its own stream: the run's seed mixed, never the run's generator itself.
  std::uint32_t h = static_cast<std::uint32_t>(runSeed) ^ 0x9e3779b9u;
  h = (h ^ (h >> 16)) * 0x85ebca6bu;
  h ^= static_cast<std::uint32_t>(landed) * 0xc2b2ae35u;
  h = (h ^ (h >> 13)) * 0x27d4eb2fu;
  return static_cast<std::int32_t>(h ^ (h >> 16));
}

DropBoard::DropBoard(std::vector<double> bucketWidths, int balls, std::int32_t seed, double cooldown)
    : left_(std::max(0, balls)), cooldown_(cooldown) {
  random_.seed = seed;
  const double gap = tuning.DROP_ROW_GAP;
  for (int r = 0; r < tuning.DROP_ROWS; ++r) {
    const double y = r * gap;
    // With 12 columns an even row has pegs at 1 to 11; an odd one has them at 1.5 to 10.5 and a
    // bumper centred on each wall.
    if (r % 2 == 0) {
      for (int c = 1; c < tuning.DROP_COLUMNS; ++c) pegs_.push_back({static_cast<double>(c), y, tuning.DROP_PEG_R, tuning.DROP_BOUNCE, false});
    } else {
      for (int c = 1; c < tuning.DROP_COLUMNS - 1; ++c) pegs_.push_back({c + 0.5, y, tuning.DROP_PEG_R, tuning.DROP_BOUNCE, false});
      pegs_.push_back({0, y, tuning.DROP_BUMPER_R, tuning.DROP_BUMPER_BOUNCE, true});
      pegs_.push_back({width(), y, tuning.DROP_BUMPER_R, tuning.DROP_BUMPER_BOUNCE, true});
    }
  }
  // Buckets fill the board; their widths are shares of it.
  const double total = std::accumulate(bucketWidths.begin(), bucketWidths.end(), 0.0);
  double edge = 0;
  // Running sums give right edges: widths 1, 1, 2 on a board 12 wide become 3, 6, 12.
  for (double w : bucketWidths) {
    edge += total > 0 ? w / total * width() : 0;
    edges_.push_back(edge);
  }
  if (edges_.empty()) edges_.push_back(width());
  // The last edge is pinned to the wall, since rounding in the sums could leave a sliver beyond
  // it. If the widths add up to zero, this gives the last bucket the whole board.
  edges_.back() = width();
}

double DropBoard::width() const { return tuning.DROP_COLUMNS; }
double DropBoard::startY() const { return -tuning.DROP_ROW_GAP; }
double DropBoard::landY() const { return (tuning.DROP_ROWS - 1) * tuning.DROP_ROW_GAP + 0.7; }

// A ball exactly on an edge belongs to the bucket on its right; one at or past the last edge still
// gets the last bucket.
int DropBoard::bucketAt(double x) const {
  for (std::size_t i = 0; i < edges_.size(); ++i)
    if (edges_[i] > x) return static_cast<int>(i);
  return static_cast<int>(edges_.size()) - 1;
}

double DropBoard::clampAim(double x) const {
  return std::clamp(x, tuning.DROP_BALL_R, width() - tuning.DROP_BALL_R);
}

std::optional<int> DropBoard::release(double x) {
  // Tested before the draws below, so a refused tap uses up no random numbers and leaves later
  // launches as they were.
  if (left_ <= 0 || (lastRelease_ && clock_ - *lastRelease_ < cooldown_ - 1e-9)) return std::nullopt;
  const auto& [lo, hi] = tuning.DROP_LAUNCH_SPEED;
  DropLaunch launch;
  launch.speed = lo + (hi - lo) * rules::nextRandom(random_);
  // Maps 0..1 to both sides of straight down: a draw of 0.75 gives half of DROP_LAUNCH_DEG to the
  // right.
  launch.deg = (rules::nextRandom(random_) * 2 - 1) * tuning.DROP_LAUNCH_DEG;
  return release(x, launch);
}

std::optional<int> DropBoard::release(double x, DropLaunch launch) {
  if (left_ <= 0 || (lastRelease_ && clock_ - *lastRelease_ < cooldown_ - 1e-9)) return std::nullopt;
  DropBall b;
  b.id = nextId_++;
  b.x = clampAim(x);
  b.y = startY();
  const double a = launch.deg * kPi / 180;
  b.vx = launch.speed * std::sin(a);
  b.vy = launch.speed * std::cos(a);
  balls_.push_back(b);
  --left_;
  lastRelease_ = clock_;
  return b.id;
}

int DropBoard::falling() const {
  return static_cast<int>(std::count_if(balls_.begin(), balls_.end(), [](const DropBall& b) { return !b.landed; }));
}

DropStep DropBoard::advance(double dt) {
  DropStep out;
  // Time beyond the cap is lost to the clock as well, so the cooldown runs in board time. What
  // doesn't fill a step waits in pending_: a 1/144 s frame takes one step and carries two thirds
  // of another.
  const double run = std::clamp(dt, 0.0, kMaxCatchUp);
  clock_ += run;
  pending_ += run;
  // A hair of slack so frame times that add up to whole steps take them.
  while (pending_ >= kStep - 1e-9) {
    pending_ -= kStep;
    step(out);
  }
  return out;
}

void DropBoard::collide(DropBall& b, const DropPeg& p, DropStep& out) {
  const double reach = tuning.DROP_BALL_R + p.r;
  double dx = b.x - p.x, dy = b.y - p.y;
  const double d2 = dx * dx + dy * dy;
  if (d2 >= reach * reach) return;
  double d = std::sqrt(d2);
  // Centres that coincide give no direction to divide by, so the ball is sent straight up.
  if (d < 1e-9) {
    dx = 0;
    dy = -1;
    d = 1;
  }
  const double nx = dx / d, ny = dy / d;
  b.x = p.x + nx * reach;
  b.y = p.y + ny * reach;
  const double vn = b.vx * nx + b.vy * ny;
  // Only a ball moving into the peg bounces; one already leaving is just moved out to the surface.
  // With bounce 0.5, a normal speed of -4 becomes +2.
  if (vn < 0) {
    b.vx -= (1 + p.bounce) * vn * nx;
    b.vy -= (1 + p.bounce) * vn * ny;
    out.pegHits.push_back(b.id);
  }
  // Nothing balances on a peg's crown: a ball sitting there rolls off the way it leans.
  if (!p.bumper && -ny >= kTopCos && std::fabs(b.vx) < kStuckSideSpeed) {
    const double lean = nx > 0 ? 1 : nx < 0 ? -1 : (b.id % 2 == 0 ? 1 : -1);
    b.vx = lean * kNudgeSpeed;
  }
}

void DropBoard::step(DropStep& out) {
  const double gap = tuning.DROP_ROW_GAP, r = tuning.DROP_BALL_R;
  for (DropBall& b : balls_) {
    if (b.landed) continue;
    b.airborne += kStep;
    b.vy += tuning.DROP_GRAVITY * kStep;
    // Scaling both parts alike caps the speed and keeps the direction.
    const double speed = std::hypot(b.vx, b.vy);
    if (speed > tuning.DROP_MAX_SPEED) {
      b.vx *= tuning.DROP_MAX_SPEED / speed;
      b.vy *= tuning.DROP_MAX_SPEED / speed;
    }
    b.x += b.vx * kStep;
    b.y += b.vy * kStep;
    // The pegs of the three nearest rows, within one spacing sideways.
    const int row = static_cast<int>(std::lround(b.y / gap));
    for (const DropPeg& p : pegs_) {
      const int pr = static_cast<int>(std::lround(p.y / gap));
      if (std::abs(pr - row) > 1 || std::fabs(p.x - b.x) > 1) continue;
      collide(b, p, out);
    }
    if (b.x < r) {
      b.x = r;
      if (b.vx < 0) b.vx = -b.vx * tuning.DROP_BOUNCE;
    } else if (b.x > width() - r) {
      b.x = width() - r;
      if (b.vx > 0) b.vx = -b.vx * tuning.DROP_BOUNCE;
    }
  }
  // Balls that overlap push apart and trade some of their closing speed.
  for (std::size_t i = 0; i < balls_.size(); ++i) {
    DropBall& a = balls_[i];
    if (a.landed) continue;
    for (std::size_t j = i + 1; j < balls_.size(); ++j) {
      DropBall& b = balls_[j];
      if (b.landed) continue;
      double dx = b.x - a.x, dy = b.y - a.y;
      const double d2 = dx * dx + dy * dy;
      if (d2 >= 4 * r * r) continue;
      double d = std::sqrt(d2);
      if (d < 1e-9) {
        dx = 1;
        dy = 0;
        d = 1;
      }
      // Each ball takes half the overlap: radius 0.25 and distance 0.4 move both by 0.05.
      const double nx = dx / d, ny = dy / d, push = (2 * r - std::min(d, 2 * r)) / 2;
      a.x -= nx * push;
      a.y -= ny * push;
      b.x += nx * push;
      b.y += ny * push;
      const double closing = (a.vx - b.vx) * nx + (a.vy - b.vy) * ny;
      if (closing > 0) {
        // The balls count as equally heavy. With bounce 0.5 and closing speed 4, each changes by
        // 3, so they part at 2.
        const double j2 = (1 + tuning.DROP_BOUNCE) / 2 * closing;
        a.vx -= j2 * nx;
        a.vy -= j2 * ny;
        b.vx += j2 * nx;
        b.vy += j2 * ny;
      }
    }
  }
  // Runs after all the pushing, so the bucket comes from the ball's final place in this step.
  for (DropBall& b : balls_) {
    if (b.landed || (b.y < landY() && b.airborne < kMaxAirborne)) continue;
    b.landed = true;
    b.bucket = bucketAt(b.x);
    out.landings.push_back({b.id, b.bucket});
  }
}

}  // namespace jamboree::view
