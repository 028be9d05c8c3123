// Which sounds a reveal's beats play: pure choices from a beat's event, kept
// apart from the audio so the fight's sound can be checked without it.
//
//   for (const SoundCue& c : actCues(act, step, desert, lag)) play(c);
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::view {

struct SoundCue {
  SoundCue() = default;
  SoundCue(std::string sound, double rate = 1, double after = 0) : id(std::move(sound)), pitch(rate), delay(after) {}
  SoundCue(const char* sound, double rate = 1, double after = 0) : SoundCue(std::string(sound), rate, after) {}

  std::string id;                // a sound in content/sounds.kdl
  double pitch = 1;              // playback-rate factor (ignored when `scale` is set)
  double delay = 0;              // seconds from now
  std::optional<double> pan;     // -1 left .. 1 right
  std::optional<double> scale;   // steps up the sound's own scale, in place of `pitch`
  bool operator==(const SoundCue&) const = default;
};

// The k-th beat of a line (from 1; blank beats count): "line-step" up the
// scale, and for a blank cell "line-blank" at the same step, panned by its reel.
std::vector<SoundCue> lineStepCues(int k, bool blank, int reel, int reels);

// A firing symbol's floating figures, each at the line's step: lucky, guard
// ("desert-goo" for desert symbols), coins, hex, the growth words, or "tap"
// when it makes nothing; then its shot `lag` seconds later ("burn-pop" when burnt).
std::vector<SoundCue> actCues(const rules::Json& act, int k, bool desert, double lag);

// A hit landing: blocked damage clanks (or ricochets when nothing got
// through); damage thuds lower the harder it hits.
std::vector<SoundCue> hitCues(int damage, int blocked);

// The outlaw's reply, part by part. `shotPitch` is the outlaw's shot's random
// pitch (0.9 .. 1.15, presentation randomness).
std::vector<SoundCue> outlawCues(const rules::Json& outlaw, double shotPitch);

// A kill cam's three shots, 0.09 s apart; a bust's three shots 0.22 s apart
// and, unless the wheel saved the run, "broke" at 0.75 s.
std::vector<SoundCue> killCues();
std::vector<SoundCue> bustCues(bool saved);

// The cheer (its id in content/cheers.kdl) a hit earns: the one with the
// largest share not above the damage's share of the outlaw's health, or the
// top cheer when the line kills. None when the hit does no damage.
std::optional<std::size_t> cheerFor(const std::vector<double>& shares, int damage, int maxHp, bool kills);

}  // namespace jamboree::view

namespace jamboree::view {

// A reel coming to rest: "stop" (or "trigger-stop" with a bonus-trigger
// symbol) rising a whole tone per reel and panned across the cabinet; a
// "land" up the arpeggio for each trigger symbol (counted over the spin);
// a teasing reel's "tease-hit" or "tease-miss"; "tease" when the next reel teases on.
struct ReelStop {
  int reel = 0, reels = 1;
  int triggers = 0;       // trigger symbols on this reel
  int landedBefore = 0;   // trigger symbols landed earlier in the spin
  bool teased = false, nextTeasing = false;
};
std::vector<SoundCue> reelStopCues(const ReelStop& s);

}  // namespace jamboree::view
