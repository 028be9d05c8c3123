/*
 * Lays out the whole show as a list of moments before anything is drawn. ritesPlan chains the
 * shared opening stages, each starting where the last ends, then hands over to shots, vultures or
 * gold, which append their own cues and changes and set finishAt. The closing cue and the end hang
 * on that value, so each branch has to set it.
 */
#include "view/bonus/rites_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace jamboree::view {

using rules::Json;

namespace {

std::vector<int> cellsOf(const Json& e, const char* key) {
  std::vector<int> out;
  // Keeps the event's order, skips entries that are not integers, and gives an empty list when the
  // key is missing.
  for (const Json& c : e.value(key, Json::array()))
    if (c.is_number_integer()) out.push_back(c.get<int>());
  return out;
}

void shots(RitesPlan& p, const std::vector<int>& targets, const RitesTimes& t) {
  p.cues.push_back({p.actAt, "rites-cyl-spin"});
  double a = p.actAt + t.cylinder;
  p.cues.push_back({a, "rites-cyl-stop"});
  for (std::size_t k = 0; k < targets.size(); ++k) {
    RitesShot s;
    s.cell = targets[k];
    s.aimAt = a;
    p.cues.push_back({a, "rites-cock"});
    // Each shot aims 18% of the base time less than the one before, down to a floor: with the
    // default times 0.42, 0.344, 0.269, then 0.2 instead of 0.193. The pause comes on top.
    s.fireAt = a + std::max(t.aimMin, t.aim * (1 - 0.18 * static_cast<double>(k))) + t.shotPause;
    p.cues.push_back({s.fireAt, "rites-bang"});
    p.cues.push_back({s.fireAt, "rites-ricochet"});
    p.cues.push_back({s.fireAt, "rites-burn"});
    p.changes.push_back({s.cell, s.fireAt});
    // The last shot burns 1.6 times as long, 0.48 s instead of 0.3 with the default times.
    s.burnEnd = s.fireAt + t.burn * (k + 1 == targets.size() ? 1.6 : 1);
    a = s.burnEnd;
    p.shots.push_back(s);
  }
  p.finishAt = a + t.finish;
}

void vultures(RitesPlan& p, const std::vector<int>& targets, int rows, bool later, const RitesTimes& t) {
  p.cues.push_back({p.actAt, "rites-shadow"});
  double a = p.actAt + t.shadow * (later ? 0.6 : 1);
  // The first time, when more than one comes, the first dives alone and the rest follow.
  std::vector<std::vector<std::size_t>> waves;
  if (!later && targets.size() > 1) {
    waves.push_back({0});
    waves.emplace_back();
    for (std::size_t i = 1; i < targets.size(); ++i) waves.back().push_back(i);
  } else if (!targets.empty()) {
    waves.emplace_back();
    for (std::size_t i = 0; i < targets.size(); ++i) waves.back().push_back(i);
  }
  for (std::size_t w = 0; w < waves.size(); ++w) {
    const auto& wave = waves[w];
    p.cues.push_back({a, "rites-screech"});
    // The whole wave lands at one moment, 0.1 s later for each bird beyond the first. No wave is
    // empty, so the unsigned subtraction can't wrap.
    const double landAt = a + t.dive + 0.1 * static_cast<double>(wave.size() - 1);
    p.cues.push_back({landAt, "rites-grip"});
    const double peckAt = landAt + t.land;
    // One peck for each other cell of the reel, hence rows - 1. Each is two steps higher than the
    // last: with 1.05946, a semitone, the pitches run 1, 1.12, 1.26.
    for (int n = 0; n < rows - 1; ++n) p.cues.push_back({peckAt + n * t.peck, "rites-peck", std::pow(t.pitchStep, 2 * n)});
    const double done = peckAt + (rows - 1) * t.peck;
    p.cues.push_back({done, "rites-reel-done"});
    p.cues.push_back({done, "rites-takeoff"});
    // Between waves only 0.4 of the takeoff time passes before the next dive.
    const double gone = done + t.takeoff * (w + 1 < waves.size() ? 0.4 : 1);
    for (std::size_t i : wave) {
      RitesBird b;
      b.target = targets[i];
      b.wave = static_cast<int>(w);
      b.diveAt = a;
      b.landAt = landAt;
      b.peckAt = peckAt;
      b.takeoffAt = done;
      b.goneAt = gone;
      p.birds.push_back(b);
      // Its reel's other cells, nearest first (the upper of two alike first).
      const int reel = b.target / std::max(1, rows), row = b.target % std::max(1, rows);
      std::vector<int> others;
      for (int r = 0; r < rows; ++r)
        if (r != row) others.push_back(r);
      std::stable_sort(others.begin(), others.end(), [row](int x, int y) { return std::abs(x - row) < std::abs(y - row); });
      for (std::size_t n = 0; n < others.size(); ++n)
        p.changes.push_back({reel * rows + others[n], peckAt + static_cast<double>(n) * t.peck});
    }
    a = gone;
  }
  p.finishAt = a + t.finish;
}

void gold(RitesPlan& p, const std::vector<int>& targets, int reels, bool later, const RitesTimes& t) {
  p.cues.push_back({p.actAt, "rites-rumble"});
  const double boom = p.actAt + (later ? t.buildShort : t.build);
  p.cues.push_back({boom, "rites-boom"});
  for (int cell : targets) p.changes.push_back({cell, boom});
  double last = boom;
  for (int r = 0; r < reels; ++r) {
    // The reels show their worth one after another, the last with the bigger sound; with the
    // default times they come 0.55, 0.75 and 0.95 s after the boom.
    last = boom + t.valueFirst + r * t.valueGap;
    p.valuesAt.push_back(last);
    p.cues.push_back({last, r + 1 == reels ? "rites-value-big" : "rites-value"});
  }
  p.finishAt = last + t.finish;
}

}  // namespace

RitesPlan ritesPlan(const Json& event, int rows, int reels, bool later, const RitesTimes& t) {
  RitesPlan p;
  p.shortTimes = later;
  const bool snuffed = event.value("type", "") == "last-rites-snuffed";
  p.outcome = snuffed ? "snuffed" : event.value("outcome", "");
  p.cues.push_back({0, "rites-dead"});
  p.flickerAt = t.dead * (later ? 0.6 : 1);
  p.cues.push_back({p.flickerAt, "rites-flicker"});
  // A snuffed show ends here, leaving igniteAt, cardAt, actAt and finishAt at -1, which the show
  // reads as "does not happen".
  if (snuffed) {
    p.snuffAt = p.flickerAt + t.flicker;
    p.cues.push_back({p.snuffAt, "rites-snuff"});
    p.end = p.snuffAt + t.snuff;
    return p;
  }
  p.igniteAt = p.flickerAt + t.flicker;
  p.cues.push_back({p.igniteAt, "rites-ignite"});
  p.cues.push_back({p.igniteAt, "snort"});
  p.cardAt = p.igniteAt + (later ? t.igniteShort : t.ignite);
  p.cues.push_back({p.cardAt, "rites-card-" + p.outcome});
  p.actAt = p.cardAt + (later ? t.cardShort : t.card);
  const std::vector<int> targets = cellsOf(event, "targets");
  if (p.outcome == "shots") shots(p, targets, t);
  else if (p.outcome == "vultures") vultures(p, targets, rows, later, t);
  else if (p.outcome == "gold") gold(p, targets, reels, later, t);
  else p.finishAt = p.actAt + t.finish;
  p.cues.push_back({p.finishAt, "rites-saved"});
  p.end = p.finishAt + 0.35;
  std::stable_sort(p.cues.begin(), p.cues.end(), [](const RitesCue& a, const RitesCue& b) { return a.at < b.at; });
  // Birds of one wave add their changes bird by bird although the times overlap. The show walks
  // this list with a single index, so it has to be in time order; the stable sort keeps the order
  // of equal times.
  std::stable_sort(p.changes.begin(), p.changes.end(), [](const RitesChange& a, const RitesChange& b) { return a.at < b.at; });
  return p;
}

RitesCard ritesCard(const std::string& outcome) {
  if (outcome == "shots") return {"WILD SHOTS", "BLANKS BECOME \u00d72 WILDS", "--danger"};
  if (outcome == "vultures") return {"VULTURES", "THEY COPY WHAT THEY LAND ON", "--art-purple"};
  if (outcome == "gold") return {"GOLD RUSH", "THE BOARD TURNS TO GOLD", "--gold"};
  // Any other outcome, "snuffed" included, gets an empty card, and its empty colour tells the show
  // to leave the title's style alone.
  return {};
}

}  // namespace jamboree::view
