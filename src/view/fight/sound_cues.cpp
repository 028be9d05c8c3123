/*
 * Turns a reveal's events and figures into lists of sound cues, keeping no state and playing
 * nothing, so equal input gives an equal list. Event fields mostly pass through one lenient
 * reader, which lets a count, a flag or a list be tested alike with "> 0". Line and symbol cues
 * climb a sound's own scale by step; the others set a playback rate. Delays count from the moment
 * the list is played, so cues without one sound together.
 */
#include "view/fight/sound_cues.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

using rules::Json;

namespace {

// A list counts as its length and a non-empty string as 1; a missing key, null or object gives 0,
// so callers need no check of their own.
int num(const Json& e, const char* key) {
  if (!e.is_object() || !e.contains(key)) return 0;
  const Json& v = e[key];
  if (v.is_number()) return static_cast<int>(std::lround(v.get<double>()));
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_array()) return static_cast<int>(v.size());
  if (v.is_string()) return v.get<std::string>().empty() ? 0 : 1;
  return 0;
}

SoundCue stepped(std::string id, double steps) {
  SoundCue c{std::move(id)};
  c.scale = steps;
  return c;
}

}  // namespace

std::vector<SoundCue> lineStepCues(int k, bool blank, int reel, int reels) {
  // From the sixth beat on, a long line stays at step 5.
  const double steps = std::min(std::max(k, 0), 5);
  std::vector<SoundCue> out{stepped("line-step", steps)};
  if (blank) {
    SoundCue c = stepped("line-blank", steps);
    // With five reels, reels 0, 2 and 4 pan to -1, 0 and 1. The cast keeps the division
    // fractional, and a single reel sits in the centre instead of dividing by zero.
    c.pan = reels > 1 ? static_cast<double>(reel) / (reels - 1) * 2 - 1 : 0.0;
    out.push_back(c);
  }
  return out;
}

std::vector<SoundCue> actCues(const Json& act, int k, bool desert, double lag) {
  const double steps = std::min(std::max(k, 0), 5);
  const Json a = act.value("amounts", Json::object());
  // Gored shots come off first: shoot 3 with gored 3 leaves 0, so no shot sounds.
  const int shoot = static_cast<int>(std::lround(a.value("shoot", 0.0))) - num(act, "gored");
  const int guard = static_cast<int>(std::lround(a.value("guard", 0.0)));
  const int pays = static_cast<int>(std::lround(a.value("pays", 0.0)));
  std::vector<SoundCue> out;
  if (act.value("lucky", false)) out.push_back(stepped("lucky", steps));
  if (guard > 0) out.push_back(stepped(desert ? "desert-goo" : "guard", steps));
  if (pays > 0) out.push_back(stepped("pay", steps));
  if (num(act, "hex") > 0) out.push_back(stepped("curse", steps));
  if (num(act, "next") > 0) out.push_back(stepped("grow", steps));
  if (num(act, "respin") > 0) out.push_back(stepped("grow", steps));
  if (num(act, "grows") > 0) out.push_back(stepped("grow", steps));
  // Tested before the shot is added, so a symbol that just shoots gets no tap.
  if (out.empty() && shoot <= 0) out.push_back(stepped("tap", steps));
  if (shoot > 0) out.push_back({act.value("burnt", false) ? "burn-pop" : "gunshot", 1, lag});
  return out;
}

std::vector<SoundCue> hitCues(int damage, int blocked) {
  std::vector<SoundCue> out;
  if (blocked > 0) out.push_back({damage > 0 ? "clank" : "ricochet"});
  // 12 damage plays at 1.1; from 48 damage on the pitch stays at 0.8.
  if (damage > 0) out.push_back({"hit", std::max(0.8, 1.2 - damage / 120.0)});
  return out;
}

std::vector<SoundCue> outlawCues(const Json& e, double shotPitch) {
  const int stole = num(e, "stole"), blocked = num(e, "blocked");
  std::vector<SoundCue> out;
  if (stole > 0 || blocked > 0) out.push_back({"outlaw-shot", shotPitch});
  if (stole > 0) out.push_back({"steal"});
  if (blocked > 0) out.push_back({stole > 0 ? "clank" : "ricochet", 1, 0.12});
  if (num(e, "healed") > 0) out.push_back({"heal"});
  // Curses add up: an event with two of these fields plays the cue twice.
  for (const char* curse : {"corrupted", "hearts", "snub", "blind"})
    if (num(e, curse) > 0) out.push_back({"curse"});
  if (e.value("enraged", false) || num(e, "enrage") > 0) out.push_back({"curse"});
  if (num(e, "tax") > 0) out.push_back({"curse"});
  if (num(e, "reflected") > 0) out.push_back({"hit", 1});
  // Must stay last, since an empty list here means no earlier part made a sound.
  if (out.empty()) out.push_back({"doze"});
  return out;
}

std::vector<SoundCue> killCues() { return {{"kill-shot", 1, 0}, {"kill-shot", 1.05, 0.09}, {"kill-shot", 1.1, 0.18}}; }

std::vector<SoundCue> bustCues(bool saved) {
  std::vector<SoundCue> out{{"kill-shot", 1, 0}, {"kill-shot", 1, 0.22}, {"kill-shot", 1, 0.44}};
  if (!saved) out.push_back({"broke", 1, 0.75});
  return out;
}

// Returns an index into shares, which may be in any order; on a tie the earlier one wins. 30
// damage against 120 health is 25 percent, so shares 10, 25, 50 give index 1. A hit below the
// smallest share earns none unless it kills.
std::optional<std::size_t> cheerFor(const std::vector<double>& shares, int damage, int maxHp, bool kills) {
  if (damage <= 0 || shares.empty()) return std::nullopt;
  std::optional<std::size_t> best;
  if (kills) {
    for (std::size_t i = 0; i < shares.size(); ++i)
      if (!best || shares[i] > shares[*best]) best = i;
    return best;
  }
  const double share = damage * 100.0 / std::max(1, maxHp);
  for (std::size_t i = 0; i < shares.size(); ++i)
    if (shares[i] <= share && (!best || shares[i] > shares[*best])) best = i;
  return best;
}

}  // namespace jamboree::view

namespace jamboree::view {

std::vector<SoundCue> reelStopCues(const ReelStop& s) {
  static constexpr int kArpeggio[] = {0, 5, 7, 12, 17, 19, 24, 29, 31};
  // Two semitones a reel: reel 0 plays at 1, reel 3 at about 1.41.
  SoundCue stop{s.triggers > 0 ? "trigger-stop" : "stop", std::pow(std::pow(2.0, 2.0 / 12), s.reel)};
  stop.pan = s.reels > 1 ? (static_cast<double>(s.reel) / (s.reels - 1) * 2 - 1) * 0.55 : 0.0;
  std::vector<SoundCue> out{stop};
  for (int j = 0; j < s.triggers; ++j) {
    // Counts from 1 across the spin: one landed before and two here give k 2 and 3, so 5 and 7
    // semitones. Past the ninth the note stays at the top; a negative landedBefore would index
    // outside the table.
    const int k = s.landedBefore + j + 1;
    out.push_back({"land", std::pow(2.0, kArpeggio[std::min(k - 1, 8)] / 12.0)});
  }
  if (s.teased) out.push_back({s.triggers > 0 ? "tease-hit" : "tease-miss"});
  if (s.nextTeasing) out.push_back({"tease", 1 + s.reel * 0.08});
  return out;
}

}  // namespace jamboree::view
