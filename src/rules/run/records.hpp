// The records of a run and of the player's lifetime, as the rules read and
// write them. Records are values; the stores hold them behind
// std::shared_ptr<const T> and see a change by identity.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/run/events.hpp"
#include "rules/run/shared_list.hpp"

namespace jamboree::rules {

using Json = nlohmann::json;

// The three results of the rules: attack, guard and coins.
struct Amounts {
  int shoot = 0, guard = 0, pays = 0;
  bool operator==(const Amounts&) const = default;
};

// One copy of a symbol, in the bag or on the grid.
struct SymbolInstance {
  int uid = 0;
  std::string kind;
  int bonus = 0;  // growth gained
  int used = 0;   // times fired
  std::optional<int> coinValue;  // last-rites gold nuggets only
  std::optional<int> tier;       // absent reads as 0
  int tierNumber() const { return tier.value_or(0); }
  bool operator==(const SymbolInstance&) const = default;
};

// A grid cell: a copy or empty. Cell index = reel * rows + row.
using Cell = std::optional<SymbolInstance>;
using Grid = std::vector<Cell>;

struct Pin {
  int slot = 0;
  SymbolInstance sym;
  int left = 0;
  bool operator==(const Pin&) const = default;
};

// What carries between the lines of one turn (cascades, the gauge).
struct Combo {
  std::optional<double> attack, coins, weakness;
  int step = 0, guard = 0, braced = 0;
  bool operator==(const Combo&) const = default;
};

struct TurnFigures {
  int coins = 0, hp = 0, bounty = 0;
  bool operator==(const TurnFigures&) const = default;
};

struct CoinEntry {
  std::string id;
  int n = 0;
  bool operator==(const CoinEntry&) const = default;
};

struct BonusTotal {
  std::string id;
  Amounts totals;
  bool operator==(const BonusTotal&) const = default;
};

// {id, op, n}: how an amount was made ("base" + 6, "chain" x 2, "round" = 20).
struct LedgerEntry {
  std::string id;
  char op = '+';
  double n = 0;
  bool operator==(const LedgerEntry&) const = default;
};
using Ledger = std::map<std::string, std::vector<LedgerEntry>>;  // "shoot", "guard", "pays"

// What one cell of a fired line did, for the fight history.
struct PlaySlot {
  int slot = 0;
  double shoot = 0, guard = 0, pays = 0;
  int hex = 0;
  std::optional<Ledger> why;
  bool operator==(const PlaySlot&) const = default;
};

// How the line's attack met the outlaw's guard.
struct PlayHit {
  int shot = 0;
  bool open = false;
  int blocked = 0, damage = 0;
  bool operator==(const PlayHit&) const = default;
};

// One fired line: the board it was fired on, the path and what each cell did.
struct PlayRecord {
  Grid grid;
  int rows = 0;
  std::vector<int> path;        // sorted by reel
  std::vector<PlaySlot> slots;  // per cell that did something, sorted by cell
  Amounts extra;                // what the totals have beyond the acts (the echo...)
  std::optional<PlayHit> hit;
  bool operator==(const PlayRecord&) const = default;
};

struct ReplyMove {
  std::string move;
  int n = 0;
  bool operator==(const ReplyMove&) const = default;
};

// The outlaw's answer to a turn.
struct Reply {
  std::string text;
  int stole = 0, blocked = 0, healed = 0, reflected = 0, spare = 0;
  std::vector<ReplyMove> did;
  bool operator==(const Reply&) const = default;
};

// One turn of the fight history.
struct TurnLog {
  int turn = 0;
  TurnFigures before, after;
  int maxHp = 0;
  std::vector<BonusTotal> bonuses;
  SharedList<PlayRecord> plays;  // shared by the copies of the turn (the history is copied as it grows)
  std::optional<Reply> reply;  // none when the outlaw went down on the player's line
  std::vector<CoinEntry> coins;
  bool operator==(const TurnLog&) const = default;
};

struct FightRecord {
  int outlaw = 0;  // -1 for the practice target
  int hp = 0;
  std::optional<int> maxHp;
  bool fury = false;
  int turn = 0, rage = 0, respins = 0, primed = 0, tax = 0, freeSpins = 0;
  std::vector<int> hearts;
  int blinding = 0;
  std::vector<int> blind;
  int enraged = 0, dozing = 0;
  std::string snubbing, snub;
  double bountyX = 1;
  int spun = 0, switches = 0, nudges = 0;
  std::vector<int> nudged;
  int holds = 0, rerolls = 0;
  bool herded = false;
  Combo combo;
  int armor = 0, rebate = 0;
  bool second = false;
  Amounts echo;
  std::vector<int> broken;
  std::map<std::string, int> veins;  // uid (as text) to growth
  std::vector<int> spent;
  std::map<std::string, int> buffs;  // uid (as text) to boost
  std::vector<Pin> pins;
  std::vector<int> playedWilds;
  bool wheeled = false, turnedAway = false, gaugeReload = false;
  std::vector<int> gaugeBlanks;
  SharedList<TurnLog> log;  // shared by the copies of the run until a turn is added
  std::optional<TurnLog> draft;
  bool operator==(const FightRecord&) const = default;
};

}  // namespace jamboree::rules

#include "rules/run/bonus_rounds.hpp"

namespace jamboree::rules {

struct GaugeRound {
  std::vector<std::vector<int>> paths;
  int index = 0;
  int lull = 0;
  bool operator==(const GaugeRound&) const = default;
};

struct Deals {
  int blankPct = 0, spinTax = 0, haunt = 0, income = 0, rage = 0, jams = 0;
  bool operator==(const Deals&) const = default;
};

struct Omen {
  int hardPct = 0, rage = 0;
  double bountyX = 1;
  bool operator==(const Omen&) const = default;
};

struct Wheel {
  int coins = 0, cost = 0, wedges = 0, lucky = 0;
  std::optional<int> landed;
  bool operator==(const Wheel&) const = default;
};

// What riding in to a place did: the trail's figures before the visit and
// after the place's own arrival effect (the bag after the price only), and
// the symbols the price put into the bag.
struct ArrivalFigures {
  int coins = 0, spin = 0, health = 0, bounty = 0, steal = 0, jams = 0, income = 0, bag = 0;
  bool operator==(const ArrivalFigures&) const = default;
};

struct AddedSymbols {
  std::string kind;
  int count = 0;
  bool operator==(const AddedSymbols&) const = default;
};

struct Arrival {
  ArrivalFigures before, after;
  std::vector<AddedSymbols> added;
  bool operator==(const Arrival&) const = default;
};

struct FightEntry {
  int outlaw = 0;
  SharedList<TurnLog> turns;
  std::optional<int> reward, bounty, interest;
  bool operator==(const FightEntry&) const = default;
};


// The run record. Its stored form is exactly the JSON of run_json.hpp.
struct Run {
  std::int32_t seed = 0;
  std::int64_t origin = 0;
  std::string gunslinger = "cowboy";
  bool practice = false;
  int heat = 0;
  std::string phase = "spin";
  int coins = 0;
  int bet = 1, charge = 0, tokens = 0;
  std::vector<SymbolInstance> bag;
  int nextUid = 1;
  int reels = 3, rows = 3;
  Grid grid;
  std::vector<int> held;
  std::vector<std::string> charms;
  std::optional<std::string> trophy;
  FightRecord fight;
  std::optional<GaugeRound> gaugeRound;
  // The pending round of the bonus game being played.
  std::optional<SpinRound> spinRound;
  std::optional<BlastRound> blastRound;
  std::optional<HuntRound> huntRound;
  std::optional<BuffaloRound> buffaloRound;
  std::optional<SkyRound> skyRound;
  std::optional<DuelRound> duelRound;
  std::optional<DropRound> dropRound;
  std::optional<RushRound> rushRound;
  std::optional<StampedeRound> stampedeRound;
  int beaten = 0;
  std::vector<int> forks;
  SharedList<std::vector<std::string>> trail;  // drawn once a run: shared by every copy of the record
  std::vector<std::string> route;
  std::optional<std::string> place;
  std::vector<std::string> offer;
  int picks = 0;
  std::optional<std::string> swap;
  std::optional<std::vector<std::string>> barterDrops;
  std::optional<Arrival> arrival;
  int cuts = 0, removals = 0;
  std::optional<std::string> gamble;
  Deals deals;
  Omen omen;
  std::optional<Wheel> wheel;
  bool lastStand = false;
  std::vector<std::string> locked;
  int spins = 0, bestHit = 0, burnt = 0, sawn = 0;
  std::map<std::string, int> played;
  std::optional<std::vector<FightEntry>> fights;
  std::optional<std::int64_t> startedAt, endedAt, playedMs;
  std::optional<std::vector<std::string>> starred;
  std::optional<bool> cardSeen, abandoned;
  // What the last step did, for the views; never saved. Shared by the copies
  // of the record, so a step's copy of the run does not copy the last step's.
  EventList events;

  bool operator==(const Run&) const = default;
};

using RunPtr = std::shared_ptr<const Run>;

// The names of the bonus round fields, in their stored order.
inline const std::vector<std::string>& bonusRoundFields() {
  static const std::vector<std::string> fields{"spinRound", "blastRound", "huntRound",
                                               "buffaloRound", "skyRound", "duelRound",
                                               "dropRound", "rushRound", "stampedeRound"};
  return fields;
}

// Whether the run holds the round of that field name.
inline bool hasRound(const Run& run, const std::string& field) {
  if (field == "spinRound") return run.spinRound.has_value();
  if (field == "blastRound") return run.blastRound.has_value();
  if (field == "huntRound") return run.huntRound.has_value();
  if (field == "buffaloRound") return run.buffaloRound.has_value();
  if (field == "skyRound") return run.skyRound.has_value();
  if (field == "duelRound") return run.duelRound.has_value();
  if (field == "dropRound") return run.dropRound.has_value();
  if (field == "rushRound") return run.rushRound.has_value();
  if (field == "stampedeRound") return run.stampedeRound.has_value();
  return false;
}

// Drops whatever bonus round the run holds.
inline void clearRounds(Run& run) {
  run.spinRound.reset();
  run.blastRound.reset();
  run.huntRound.reset();
  run.buffaloRound.reset();
  run.skyRound.reset();
  run.duelRound.reset();
  run.dropRound.reset();
  run.rushRound.reset();
  run.stampedeRound.reset();
}

// The lifetime record.
struct Meta {
  int runs = 0, wins = 0, furthest = 0, bestHit = 0;
  bool tutored = false;
  std::vector<std::string> downed, seen, won;
  int heat = 0;
  std::optional<std::vector<std::string>> noticed;
  bool operator==(const Meta&) const = default;
};

using MetaPtr = std::shared_ptr<const Meta>;

struct Settings {
  bool music = true, sounds = true;
  double musicLevel = 0.2, soundLevel = 0.5;
  bool calm = false, saver = false;
  std::string speed = "normal";
  bool operator==(const Settings&) const = default;
};

using SettingsPtr = std::shared_ptr<const Settings>;

}  // namespace jamboree::rules
