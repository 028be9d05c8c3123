// The arrival show as timed beats: what riding in cost and gave, stamped on
// row by row (bad rows, the bag row, good rows), with coins flying, a spin
// price ticking up, jammed reels winking out and a grown machine's new slots
// lighting one at a time. The place view plays the beats on its clock; a tap
// hurries to the end. The progress at any moment is what the screen shows.
#pragma once
#include <string>
#include <vector>

#include "screens/place/place_words.hpp"

namespace jamboree::screens {

struct Beat {
  double at = 0;      // seconds from the start of the show
  std::string what;   // row, coin, tick, jam, slot, sound, lit
  int index = -1;     // the row, coin or slot it lands
  std::string sound;  // by id; empty: silent
  double pitch = 1;
  bool operator==(const Beat&) const = default;
};

struct ArrivalPlan {
  std::vector<Beat> beats;
  double end = 0;  // the buttons light
  int rows = 0, slots = 0, coins = 0;
};

struct ShowInput {
  std::vector<LedgerRow> rows{};
  bool throughDoor = false;  // the Unmarked Door led here
  int grownSlots = 0;        // slots the machine grew on arrival
};

// The beats, in time order. Nothing changed and nothing grew: no beats.
ArrivalPlan arrivalPlan(const ShowInput& in);

// How far the show has come at `t`.
struct ArrivalProgress {
  int rows = 0, slots = 0, coins = 0, ticks = 0, jams = 0;
  bool done = false;
  bool operator==(const ArrivalProgress&) const = default;
};
ArrivalProgress progressAt(const ArrivalPlan& plan, double t);

// Coins flown for a coin row: one per 5 coins, at least 3, at most 10.
int flyingCoins(int change);

}  // namespace jamboree::screens
