// A finished run the size of a real one: eight fights of turn logs, each
// turn a played line with its board, for the archive's tests and benchmarks.
#pragma once

#include "fixture_catalog.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules::testing {

// The same i gives the same run from the same catalog, and different i values give different
// origins and start times one second apart. The catalog needs at least one outlaw and the fixture
// run a bag that isn't empty.
inline Run playedRun(const Catalog& catalog, int i) {
  Run r = fixtureRun(catalog);
  r.origin = 1000 + i;
  r.startedAt = 1'700'000'000'000 + static_cast<std::int64_t>(i) * 1000;
  r.endedAt = *r.startedAt + 900000;
  r.phase = i % 3 == 0 ? "won" : "lost";
  // A win counts the whole list of outlaws; a loss counts 0 to 7.
  r.beaten = r.phase == "won" ? static_cast<int>(catalog.outlaws.size()) : i % 8;
  // A won run has beaten one more than the last valid index, so the clamp keeps it on the last
  // outlaw.
  r.fight.outlaw = std::min(r.beaten, static_cast<int>(catalog.outlaws.size()) - 1);
  r.coins = (7 * i) % 400;
  r.spins = 40 + i % 90;
  r.bestHit = 20 + i % 200;
  r.charms = {"lantern", "homestead"};
  r.trophy = "twelve-gauge";
  std::vector<FightEntry> fights;
  // A run that beat nobody still gets one fight.
  for (int f = 0; f < std::max(r.beaten, 1); ++f) {
    FightEntry entry;
    entry.outlaw = f;
    for (int t = 0; t < 12; ++t) {
      TurnLog log;
      log.turn = t + 1;
      log.before = {100 - t, 200 - 10 * t, 30};
      log.after = {98 - t, 190 - 10 * t, 30};
      log.maxHp = 200;
      PlayRecord play;
      // Nine symbols starting at bag position t; the modulo wraps round a short bag.
      for (int c = 0; c < 9; ++c) play.grid.push_back(r.bag[static_cast<std::size_t>((c + t) % r.bag.size())]);
      play.rows = 3;
      play.path = {0, 3, 6};
      for (int s = 0; s < 3; ++s) play.slots.push_back(PlaySlot{s * 3, 4, 0, 1, 0, std::nullopt});
      log.plays.push_back(std::move(play));
      log.reply = Reply{"Sloth yawns", 2, 0, 0, 0, 0, {ReplyMove{"steal", 2}}};
      entry.turns.push_back(std::move(log));
    }
    entry.reward = 40;
    entry.bounty = 30;
    fights.push_back(std::move(entry));
  }
  r.fights = std::move(fights);
  return r;
}

}  // namespace jamboree::rules::testing
