// The Big Sky's numbers and the beats of one spin: the suit pick's flicks,
// the towers' stops, the firing of the hits and the total, in seconds from
// the moment the spin's run arrives. Pure numbers, shared by the show and its
// tests.
#pragma once
#include <string>
#include <vector>

namespace jamboree::view {

struct SkyLook {
  // The sky, its stars and the glass towers (a share of the reel pitch).
  double symbolFill = 0.9, towerFill = 0.88, towerAlpha = 0.55, suitWash = 0.12;
  int stars = 28;
  // The intro, and the night over the street behind.
  double introS = 2, nightAlpha = 0.6, nightOutS = 0.6;
  // The plaques and their words (design pixels).
  float topPlaquePx = 34, topInsetPx = 20, bottomPlaquePx = 30, bottomInsetPx = 14;
  float suitPx = 17, wildsPx = 9, labelPx = 9, payPx = 13, stampPx = 26;
  // The suit pick.
  double pickS = 0.85;
  int pickFlicks = 9;
  // The towers' race and stops.
  double spinS = 0.6, stopGapS = 0.26, dropS = 0.2, stopTailS = 0.15;
  float bouncePx = 9;
  int tallRows = 6;
  double raceMin = 2.5, raceMax = 5;  // tower heights a second
  int stopStep = 2;                   // semitones up from one tower's stop to the next
  // The firing.
  double fireGapS = 0.09, fireMaxS = 1.3, firePop = 0.35, dimAlpha = 0.28;
  int fireSemitones = 14;
  // The total, the cheers and the waits.
  double multS = 0.5, totalHoldS = 0.6;
  int bigHits = 14, hugeHits = 30, multClimbMax = 4;
  double autoFirstS = 2.6, autoS = 1.1, summaryS = 1.5;
  // Sounds.
  std::string pickSound = "tick", suitSound = "sky-suit", stretchSound = "sky-stretch", stopSound = "sky-stop",
              tickSound = "tick", fireSound = "sky-fire", multSound = "bonus-mult", rollupSound = "rollup-coin",
              bigSound = "cheer-big", hugeSound = "cheer-huge", noneSound = "bonus-tick", finalSound = "bonus-end",
              summarySound = "bonus-count";
  bool operator==(const SkyLook&) const = default;
};

// One spin's beats, seconds after its run arrived.
struct SkyBeats {
  std::vector<double> flicks;  // the plaque's flicks through the suits; the last lands on the spin's suit
  double raceAt = 0;           // the towers race
  std::vector<double> stops;   // tower k comes to rest
  double stopsEnd = 0;         // the last tower has settled
  std::vector<double> fires;   // hit k fires (left to right)
  double totalAt = 0;          // the total and the pay show
  double nextAt = 0;           // the next spin may be readied (or the summary shown)
};

// `multiplied`: the spin's multiplier is above 1, so its pay rolls up.
SkyBeats skyBeats(int towers, int hits, bool multiplied, const SkyLook& look = {});

// The gap between two hits' firing: short enough that every hit fires within the cap.
double skyFireGap(int hits, const SkyLook& look = {});
// Hit k of `hits` fires a little higher, up to the look's semitones for the last.
double skyFirePitch(int k, int hits, const SkyLook& look = {});
// The n-th step (from 0) up the major pentatonic, as a pitch factor, held at `maxStep`.
double pentatonicPitch(int n, int maxStep);

enum class SkyCheer { none, big, huge };
// Hits times the multiplier: the cheer the spin earns.
SkyCheer skyCheer(int hits, int multiplier, const SkyLook& look = {});

// How long the ready sky waits before it spins by itself.
double skyAutoWait(int spinsDone, const SkyLook& look = {});

}  // namespace jamboree::view
