/*
 * Turns a list of events into a timeline of beats for the show. scheduleBeats keeps one running
 * clock: each beat starts where the one before it ends, so beats play in the order they are added.
 * An event's type decides its beats and their holds, payoutTime sizes the payout, and types not
 * handled here are left to the showHold callback.
 */
#include "view/fight/beats.hpp"

#include <algorithm>
#include <cmath>
#include <set>


namespace jamboree::view {

using rules::Json;

// Half the coins, halves rounded up, held between 1 and 30: 5 gives 3, 100 gives 30.
int payoutCoins(int coins) { return std::min(30, std::max(1, static_cast<int>(std::lround(coins / 2.0)))); }

double payoutTime(int reward, int bounty) {
  auto one = [](int coins) { return 0.6 + (payoutCoins(coins) - 1) * 0.07; };
  double t = 0;
  if (reward > 0) t += one(reward);
  // The 0.35 gap is added only after a reward. Reward 10 shows 5 coins in 0.88 and bounty 4 shows
  // 2 in 0.67, so the total is 1.90.
  if (bounty > 0) t += (t > 0 ? 0.35 : 0) + one(bounty);
  return t;
}

std::vector<Beat> scheduleBeats(const std::vector<Json>& events, const std::vector<int>& path, int reels, double pace,
                                double start, const BeatTimings& t, const ShowHold& showHold) {
  const bool fired = !path.empty();
  // Pace shortens only the step and outlaw holds, and only when there is a path; it must not be
  // zero then.
  const double s = fired ? t.step / pace : t.step;
  const double c = fired ? t.outlawStep / pace : t.outlawStep;
  std::vector<Beat> beats;
  double a = start;
  auto add = [&](const std::string& name, double hold, int event, int cell = -1) {
    beats.push_back({a, hold, name, event, cell});
    a += hold;
  };
  // The line lights cell by cell; a cell that never fires gets a beat of its own.
  std::set<int> acted;
  for (const Json& e : events)
    if (e.value("type", "") == "act") acted.insert(e.value("slot", -1));
  std::size_t nextCell = 0;
  // With path 0, 3, 6 and acts on 0 and 6, the call for 6 adds a blank for 3 and passes 6. A cell
  // that acts gets no blank, and a slot not on the path walks to the end.
  auto blanksUpTo = [&](int slot) {
    while (nextCell < path.size() && path[nextCell] != slot) {
      if (!acted.count(path[nextCell])) add("blank", s, -1, path[nextCell]);
      ++nextCell;
    }
    if (nextCell < path.size()) ++nextCell;
  };
  std::vector<int> burnt;
  int acts = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Json& e = events[i];
    const std::string type = e.value("type", "");
    const int ev = static_cast<int>(i);
    if (type == "act") {
      const int slot = e.value("slot", -1);
      blanksUpTo(slot);
      add("act", s, ev, slot);
      ++acts;
      if (e.value("burnt", false)) burnt.push_back(slot);
      const bool lastAct = std::none_of(events.begin() + static_cast<long>(i) + 1, events.end(),
                                        [](const Json& x) { return x.value("type", "") == "act"; });
      if (lastAct) {
        // -1 stands for no cell, so this walks the rest of the line before the burnt cells burn,
        // one after another.
        blanksUpTo(-1);
        for (int cell : burnt) add("burn", 2 * s, -1, cell);
      }
    } else if (type == "hit") {
      add("hit", t.totalHold, ev);
    } else if (type == "volley") {
      const double shots = e.contains("shots") && e["shots"].is_array() ? static_cast<double>(e["shots"].size()) : 0;
      add("volley", 1.5 * s + 0.7 * s * shots + s, ev);
    } else if (type == "gore" || type == "charged" || type == "bloomed" || type == "pinned" || type == "called" ||
               type == "braced" || type == "lulled" || type == "turn-coins") {
      add(type, 2 * s, ev);
    } else if (type == "scrapped" || type == "snubbed") {
      add(type, 3 * s, ev);
    } else if (type == "fury" || type == "bonus-block") {
      add(type, type == "fury" ? 0.75 : 0.65, ev);
    } else if (type == "jackpot") {
      add(type, 0.5, ev);
    } else if (type == "tumbled") {
      // Allows for the cells that have acted so far, then for the reels in turn; a single reel
      // adds no tumble gap.
      add(type, acts * t.shatterGap + 0.14 + (reels - 1) * t.tumbleGap + t.tumbleFall + t.tumble, ev);
    } else if (type == "outlaw") {
      add("outlaw", c, ev);
    } else if (type == "defeated") {
      add("hush", t.hush, ev);
      add("kill-cam", 0.3, ev);
      add("bounty", std::max(1.0, payoutTime(e.value("reward", 0), e.value("bounty", 0)) + 0.5), ev);
    } else if (type == "busted") {
      add("hush", 0.3, ev);
      add("bust", 1.2, ev);
    } else if (type == "wheeled" && e.value("won", false)) {
      // A wheel that was not won does not come here but goes on to showHold.
      add("wheel-wait", 1, ev);
      add("free-spin", 0.75, ev);
    } else if (type == "won") {
      add("won", t.celebrate, ev);
    } else if (showHold) {
      if (const double hold = showHold(e); hold > 0) add("show", hold, ev);
    }
  }
  // Holds no time itself; its start marks when the last beat is over.
  add("end", 0, -1);
  return beats;
}

}  // namespace jamboree::view
