// The beats of a reveal: a batch of rule events (a spin, a fired line) laid
// out on the view clock. Each beat runs at `at` and holds `hold` seconds
// before the next one; the last beat ("end") finishes the reveal.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::view {

struct Beat {
  double at = 0, hold = 0;
  std::string name;  // the event's type, or "blank", "burn", "hush", "kill-cam", "bounty", "bust", "show", "end"
  int event = -1;    // index into the batch's events
  int cell = -1;     // the cell a line beat lights
};

struct BeatTimings {
  double step = 0.32;        // ACT_STEP_S
  double outlawStep = 1.1;   // OUTLAW_STEP_S
  double totalHold = 0.5;    // TOTAL_HOLD_S
  double hush = 0.3;         // HUSH_S
  double shatterGap = 0.08;  // SHATTER_GAP_S
  double tumbleGap = 0.11, tumbleFall = 0.42, tumble = 0.9;
  double celebrate = 5.6;    // CELEBRATE_S + 3 x CELEBRATE_TIER_S
};

// Coins flying in for one payout: how many coins, and how long they take.
int payoutCoins(int coins);
double payoutTime(int reward, int bounty);

// How long a bonus game's show holds an event of its own (0: it has none).
using ShowHold = std::function<double(const rules::Json& event)>;

// `path`: the fired line's cells (empty for a spin). `pace`: the speed setting
// for a fired line (1 normal). `start`: when the first beat runs (a spin's
// length for a spin). `showHold`: the bonus shows' holds, for the events the
// fight's own beats do not know; each becomes a "show" beat.
std::vector<Beat> scheduleBeats(const std::vector<rules::Json>& events, const std::vector<int>& path, int reels,
                                double pace, double start, const BeatTimings& t = {}, const ShowHold& showHold = {});

}  // namespace jamboree::view
