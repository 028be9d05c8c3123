// Last rites' clock, kept apart from the drawing: when the board goes to
// dusk, the candles flicker and snuff out or the beam comes down, the
// outcome's card shows, and then, cell by cell, when the shots land, the
// vultures dive and peck or the nuggets show their worth, ending with the
// grid the rules made. Every cue is a sound at a time; the cells change in
// the order the rules' event gives, never to anything it does not carry.
#pragma once
#include <string>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::view {

// The stage times; a run's later shows use the short ones.
struct RitesTimes {
  double dead = 0.45, flicker = 0.6, snuff = 0.5, ignite = 1.15, igniteShort = 0.6;
  double card = 1.0, cardShort = 0.65;
  double cylinder = 0.95, aim = 0.42, aimMin = 0.2, shotPause = 0.12, burn = 0.3;
  double shadow = 0.8, dive = 0.6, land = 0.25, peck = 0.17, takeoff = 0.5;
  double build = 1.4, buildShort = 0.8, valueFirst = 0.55, valueGap = 0.2;
  double finish = 0.8, pitchStep = 1.05946;
};

struct RitesCue {
  double at = 0;
  std::string sound;
  double pitch = 1;
};

// A cell turning into what the rules made of it.
struct RitesChange {
  int cell = 0;
  double at = 0;
};

// One shot: the crosshair settles on the target, then it fires and burns.
struct RitesShot {
  int cell = 0;
  double aimAt = 0, fireAt = 0, burnEnd = 0;
};

// One vulture: it dives onto its target, pecks its reel and flies off.
struct RitesBird {
  int target = 0, wave = 0;
  double diveAt = 0, landAt = 0, peckAt = 0, takeoffAt = 0, goneAt = 0;
};

struct RitesPlan {
  std::string outcome;  // "shots", "vultures", "gold", or "snuffed"
  bool shortTimes = false;
  double flickerAt = 0, snuffAt = -1, igniteAt = -1, cardAt = -1, actAt = -1, finishAt = -1, end = 0;
  std::vector<RitesCue> cues;
  std::vector<RitesChange> changes;  // the cells as they become the new grid, in time order
  std::vector<RitesShot> shots;
  std::vector<RitesBird> birds;
  std::vector<double> valuesAt;  // the gold's values, reel by reel
};

// The plan of a `last-rites` or `last-rites-snuffed` event on a board of
// `rows` x `reels`; `later`: the run has seen the rites before (short times).
RitesPlan ritesPlan(const rules::Json& event, int rows, int reels, bool later, const RitesTimes& t = {});

// The card's words and colour token for an outcome.
struct RitesCard {
  std::string title, line, colour;
};
RitesCard ritesCard(const std::string& outcome);

}  // namespace jamboree::view
