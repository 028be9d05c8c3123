// The buffalo hunt's clock and its small rules of play, kept apart from the
// drawing so they can be checked on their own: when the herd is in and the
// gun loaded, when a tap may fire, how long a shot holds the board and what
// a shot's card says.
#pragma once
#include <string>

namespace jamboree::view {

struct HuntTiming {
  double rowGap = 0, enter = 0.12, run = 2.33, tilesPerSecond = 8.6, tease = 0.4, settle = 0.3;
  double loadDelay = 0.4, runningTail = 0.28, pump = 0.3;
  double hit = 0.14, reveal = 0.38, fly = 0.56, bank = 1.16, shot = 1.24;
  double boost = 0.3, boostGap = 0.09, grow = 0.4;
  double shotGap = 0.15;  // the least time between two shots
  double endDelay = 0.15, endRowGap = 0.04, endFade = 0.3, endHold = 0.9;
};

// When row `row` starts running in, and when the whole herd stands still.
double herdRowStart(int row, const HuntTiming& t = {});
double herdInAt(int rows, const HuntTiming& t = {});
// When the shotgun is racked, and when it is loaded and the hunt is ready.
double huntRackAt(int rows, const HuntTiming& t = {});
double huntLoadedAt(int rows, const HuntTiming& t = {});

// How far (in cells) a row still has to run at time `t` after its start: it
// eases from the full run down to 0 as it settles, swaying while it teases.
double herdLag(double sinceStart, const HuntTiming& t = {});

// Whether a tap may fire now.
struct HuntGate {
  bool ready = false;   // the hunt's stage is "ready"
  bool loaded = false;  // the gun is loaded
  bool over = false;    // the hunt has ended
  double sinceShot = 1e9;
  bool cellOpen = false;  // the tapped head is still standing
};
bool huntMayShoot(const HuntGate& g, const HuntTiming& t = {});

// How long a shot holds the board before the gun reloads: longer when a
// golden shot boosts the cards already turned (`boosted` of them).
double huntShotLength(bool golden, int boosted, const HuntTiming& t = {});

// How long the end holds the board: the unpicked heads turn row by row.
double huntEndLength(int rows, const HuntTiming& t = {});

// The words of a shot's card: "+2×" for a golden head, "SPOOKED!" for a
// spook, the value times the multiplier for a card with one, "MISSED" for
// a card worth nothing.
std::string huntCardText(const std::string& action, int value, int multiplier);

}  // namespace jamboree::view
