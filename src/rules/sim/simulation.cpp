/*
 * Plays seeded runs one after another, each in a fresh session driven by a bot, and folds their
 * outcomes into one summary that can be written as text or JSON. While a run goes on, a subscriber
 * on its game store compares each new run record with the one before and counts what happened in
 * between. Totals that the last record still holds, such as spins and outlaws beaten, are read
 * from it once the bot stops. One random holder, fed by the simulation's seed, supplies the run
 * seeds and any open heats. Both writers take their row order from the same phase, trade and
 * catalogue lists.
 */
#include "rules/sim/simulation.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "platform/platform.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/run/meta.hpp"
#include "rules/sim/bot.hpp"
#include "rules/trail/heat.hpp"

namespace jamboree::rules {

namespace {

// Storage that keeps nothing: a simulated run is never saved.
class NoStorage final : public platform::KeyValueStore {
 public:
  std::optional<std::string> get(const std::string&) override { return std::nullopt; }
  bool set(const std::string&, const std::string&) override { return true; }
  bool remove(const std::string&) override { return true; }
  std::vector<std::string> keys() override { return {}; }
  std::string lastError() const override { return {}; }
};

// The index counts from 0 and a negative one means practice. An index past the list still gets a
// name: with 8 outlaws, index 7 is the last id and index 8 gives "outlaw 8".
std::string outlawName(const Catalog& catalog, int index) {
  if (index < 0) return "the practice target";
  if (index < static_cast<int>(catalog.outlaws.size())) return catalog.outlaws[static_cast<std::size_t>(index)].id;
  return "outlaw " + std::to_string(index);
}

// The first test that holds names the cause, so the order matters. Giving up comes first because
// simulate also asks about abandoned runs whose phase need not be "lost".
std::string lossCause(const Run& run, const Catalog& catalog) {
  std::string who = outlawName(catalog, run.fight.outlaw);
  if (run.abandoned.value_or(false)) return "gave up on " + who + " (the fight stalled)";
  if (run.fight.turnedAway) return "the wheel came up empty against " + who;
  if (run.lastStand) return "the last stand missed " + who;
  return "busted by " + who;
}

struct OneRun {
  Run end;
  // A set, so a phase entered many times still counts as one run that reached it; the bonus games
  // below are counted each time they are entered.
  std::set<std::string> phases;
  std::map<std::string, int> bonuses;
  int bestCoins = 0;
  std::optional<SimFault> fault;
  SimSummary counts;  // places, trades, busts and the wheel
};

// A record that only dates or times the run before it: nothing happened.
bool onlyDated(const Run& prev, const Run& next) {
  // Most steps change more than the dates, and say so at once.
  if (next.phase != prev.phase || next.coins != prev.coins || next.events != prev.events) return false;
  // Only the four fields levelled here may differ. The event list is already known to be equal at
  // this point, so a record that wrongly passed as a real step would have its old events counted a
  // second time by countStep.
  Run undated = next;
  undated.startedAt = prev.startedAt;
  undated.endedAt = prev.endedAt;
  undated.playedMs = prev.playedMs;
  undated.cardSeen = prev.cardSeen;
  return undated == prev;
}

// What a step of the run did at places, at a bust and at the wheel.
void countStep(const Run& prev, const Run& next, SimSummary& out) {
  // Counts on entry only, so several steps inside one place make one visit. When the route ends in
  // another id than the place itself, both ids get a visit.
  if (next.phase == "place" && prev.phase != "place" && next.place) {
    out.places[*next.place]++;
    if (!next.route.empty() && next.route.back() != *next.place) out.places[next.route.back()]++;
  }
  // The phase before the step decides, since the step that makes a trade may also leave the place.
  const bool atPlace = prev.phase == "place";
  for (const RunEvent& event : next.events.records()) {
    const std::string& type = event.type();
    // Only a taking's kind and a wheel's luck are read from the JSON.
    const std::string kind = type == "took" ? event.json().value("kind", "") : std::string();
    // The first matching branch takes the event. A cut made at a place that lowers the run's cuts,
    // say from 2 to 1, is a burial, and any other cut is a removal. A bust event that comes out of
    // the wheel phase is not added to the busts.
    if (type == "opened" && atPlace) out.trades["saddlebag"]++;
    else if (type == "took" && kind == "cut") out.trades[atPlace && next.cuts < prev.cuts ? "burial" : "removal"]++;
    else if (type == "took" && atPlace && (kind == "charm" || kind == "trophy" || kind == "grow" || kind == "double"))
      out.trades[kind]++;
    else if (type == "merged" || type == "forged" || type == "transmuted") out.trades[type]++;
    else if (type == "busted" && prev.phase != "wheel") out.busts++;
    else if (type == "wheel-spun") out.wheels++;
    else if (type == "wheeled" && event.json().value("won", false)) out.wheelSaves++;
  }
  // A last stand that follows the wheel adds no bust here, in line with the rule for bust events
  // above.
  if (next.lastStand && !prev.lastStand) {
    out.lastStands++;
    if (prev.phase != "wheel") out.busts++;  // busted straight into the last stand
  }
  // The flag going out without the run being lost is what marks the outlaw as brought down.
  if (prev.lastStand && !next.lastStand && next.phase != "lost") out.lastStandKills++;
}

// Plays one run from its seed until the bot has nothing left to do or a limit is reached. The
// session, the lifetime record and the flow are all built anew, so nothing carries over from one
// run to the next.
OneRun playOne(std::int32_t seed, const BotPlan& plan, const SimOptions& options, const CatalogPtr& catalog,
               const FightRules& fight, const RunRules& rules) {
  // The session keeps a reference to this storage, so it has to be declared first and destroyed
  // last.
  NoStorage storage;
  SessionOptions sessionOptions;
  sessionOptions.newRun = [&](std::int32_t s) { return newRun(s, 0, *catalog); };
  sessionOptions.persist = false;
  GameSession session(catalog, storage, sessionOptions);
  auto meta = std::make_shared<Meta>(newMeta());
  meta->tutored = true;
  // A request far above the range is clamped to the highest heat of the catalogue.
  meta->heat = clampHeat(*catalog, 1 << 20);
  session.game().setState(GameState::Patch{.meta = MetaPtr(meta)});

  InstantReveals reveals;
  FlowOptions flowOptions;
  flowOptions.fight = fight;
  flowOptions.rules = rules;
  flowOptions.onReveal = [&reveals] { reveals.started(); };
  GameFlow flow(session, catalog, flowOptions);

  OneRun out;
  // Subscribed before startRun so that the opening of the run is counted too. Changes that leave
  // the run pointer as it was, such as a new lifetime record, are passed over.
  auto watch = session.game().subscribe([&](const auto& next, const auto& prev) {
    const Run& run = *next->run;
    if (next->run == prev->run) return;
    out.phases.insert(run.phase);
    out.bestCoins = std::max(out.bestCoins, run.coins);
    // Counted on the change of phase, so a bonus game that takes many steps counts once.
    if (isBonusGamePhase(run.phase) && run.phase != prev->run->phase) out.bonuses[run.phase]++;
    if (!onlyDated(*prev->run, run)) countStep(*prev->run, run, out.counts);
  });
  flow.startRun(seed, false, false);
  // Notes the phase the run stands in after the start, whether or not the subscriber saw it; the
  // set absorbs a repeat.
  out.phases.insert(session.game().getState()->run->phase);
  // The XOR with a non-zero constant gives the bot a seed that differs from the run's own but
  // still follows from it, so the same run replays with the same choices.
  Bot bot(flow, reveals, *catalog, seed ^ 0x5EED);
  std::string last = "startRun";
  RunPtr seen;
  std::shared_ptr<const UiState> seenUi;
  int still = 0;
  for (int steps = 0;; ++steps) {
    std::string did = bot.step(plan);
    // Leaves before `last` is overwritten, so `last` only ever holds a real action.
    if (did.empty()) break;
    last = did;
    // Progress is judged by pointer, not by content: a store that swaps in an equal record counts
    // as having moved.
    RunPtr now = session.game().getState()->run;
    auto ui = session.ui().getState();
    // A step that changes neither store leaves the bot where it was.
    still = (now == seen && ui == seenUi) ? still + 1 : 0;
    // Holding the shared pointers keeps the old states alive, so a new state cannot reuse their
    // address and pass for no change.
    seen = now;
    seenUi = ui;
    // Fifty steps in a row that change neither store end the run as stuck, and this reason wins
    // when both limits are met. `steps` is still 0 when the first action is checked.
    if (still >= 50 || steps >= options.maxSteps) {
      out.fault = SimFault{seed, now->phase, last, still >= 50 ? "no action moves the run on" : "too many actions"};
      break;
    }
  }
  // Ends the subscription, whose callback writes into `out` by reference.
  watch();
  out.end = *session.game().getState()->run;
  return out;
}

}  // namespace

const std::vector<std::string>& runPhases() {
  // Both writers print only the phases listed here, so a new phase has to be added or its count
  // will not show.
  static const std::vector<std::string> phases{
      "gunslinger", "church",        "booster",      "draft",      "vault",     "potion",     "map",
      "place",      "spin",          "line",         "bonus",      "stampede",  "buffalo-jump", "buffalo-hunt",
      "buffalo-blast", "buffalo-spin", "gold-rush",  "quick-draw", "big-sky",   "drop",       "wheel",
      "won",        "lost"};
  return phases;
}

// Plays the runs in order and adds each to the totals. A run that ends in a fault still counts in
// them, although it may be neither won nor lost.
SimSummary simulate(const SimOptions& options, CatalogPtr catalog, const FightRules& fight, const RunRules& rules,
                    const std::function<void(int)>& progress) {
  SimSummary summary;
  RandomHolder seeds{options.seed};
  int levels = clampHeat(*catalog, 1 << 20);
  std::vector<std::string> riders;
  for (const auto& g : catalog->gunslingerList) riders.push_back(g.id);
  riders.push_back("random");
  for (int i = 0; i < options.runs; ++i) {
    // Every run's seed, heat and rider follow from the simulation's seed.
    auto seed = static_cast<std::int32_t>(randomIndex(seeds, 2147483647));
    BotPlan plan;
    // A fixed heat skips its draw, so the runs after the first get other seeds than they would
    // with the heat left open. An open heat falls between 0 and `levels`, both included.
    plan.heat = options.heat ? clampHeat(*catalog, *options.heat) : randomIndex(seeds, levels + 1);
    // Riders take turns by run number. With five gunslingers the list has six entries, so run 5
    // rides at random and run 6 starts over. The "random" entry also keeps the list from being
    // empty.
    plan.gunslinger = options.gunslinger ? *options.gunslinger : riders[static_cast<std::size_t>(i) % riders.size()];
    OneRun one = playOne(seed, plan, options, catalog, fight, rules);
    const Run& run = one.end;
    summary.runs++;
    // Heat and gunslinger are read from the finished record, not from the plan, so a run at random
    // is booked under the gunslinger it really had.
    summary.heats[run.heat]++;
    summary.riders[run.gunslinger]++;
    if (run.phase == "won") summary.wins++;
    // `beaten` is a count that credits the outlaws from the front of the list: 3 credits the first
    // three. Anything beyond the catalogue's list is not credited.
    for (int k = 0; k < run.beaten && k < static_cast<int>(catalog->outlaws.size()); ++k)
      summary.downed[catalog->outlaws[static_cast<std::size_t>(k)].id]++;
    long long turns = 0;
    if (run.fights)
      for (const auto& f : *run.fights) turns += static_cast<long long>(f.turns.size());
    // Adds the turns of the fight the run broke off in; for a won run the list of fights is taken
    // as complete.
    if (run.phase != "won") turns += static_cast<long long>(run.fight.log.size());
    summary.turns += turns;
    summary.spins += run.spins;
    summary.endCoins += run.coins;
    summary.bestCoins += one.bestCoins;
    for (const auto& [kind, n] : one.bonuses) summary.bonuses[kind] += n;
    for (const auto& phase : one.phases) summary.phases[phase]++;
    bool abandoned = run.abandoned.value_or(false);
    if (abandoned) summary.abandoned++;
    // An abandoned run appears under both the abandoned runs and the losses.
    if (run.phase == "lost" || abandoned) summary.losses[lossCause(run, *catalog)]++;
    if (one.fault) summary.faults.push_back(*one.fault);
    for (const auto& [id, n] : one.counts.places) summary.places[id] += n;
    for (const auto& [trade, n] : one.counts.trades) summary.trades[trade] += n;
    summary.busts += one.counts.busts;
    summary.wheels += one.counts.wheels;
    summary.wheelSaves += one.counts.wheelSaves;
    summary.lastStands += one.counts.lastStands;
    summary.lastStandKills += one.counts.lastStandKills;
    // Calling an empty std::function would throw, hence the test.
    if (progress) progress(i + 1);
  }
  return summary;
}

namespace {

std::string fixed1(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", x);
  return buffer;
}

// The width includes the two leading blanks: "turns" makes 7 characters and gets 21 more to reach
// 28. A name that fills the width still gets one blank before its value.
std::string row(const std::string& name, const std::string& value, std::size_t width = 28) {
  std::string line = "  " + name;
  if (line.size() < width) line.append(width - line.size(), ' ');
  else line += ' ';
  return line + value + "\n";
}

// share(3, 8) gives "3 (37.5%)". A total of 0 gives 0.0% instead of a division by zero.
std::string share(int n, int of) { return std::to_string(n) + " (" + fixed1(of ? 100.0 * n / of : 0) + "%)"; }

// The map hands its entries over by key and the stable sort keeps that order among equal counts,
// so ties come out the same every time. From a:2, b:5, c:2 with `most` 2 the result is b, a.
std::vector<std::pair<std::string, int>> commonest(const std::map<std::string, int>& counts, std::size_t most) {
  std::vector<std::pair<std::string, int>> list(counts.begin(), counts.end());
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (list.size() > most) list.resize(most);
  return list;
}

// Several gunslingers may share a bonus game; it is listed once, where it first appears.
std::vector<std::string> bonusOrder(const Catalog& catalog) {
  std::vector<std::string> order;
  for (const auto& g : catalog.gunslingerList)
    if (std::find(order.begin(), order.end(), g.bonus) == order.end()) order.push_back(g.bonus);
  return order;
}

// The trades in the order a visit meets them.
const std::vector<std::string>& tradeOrder() {
  // These names must match the keys countStep writes, because a trade missing here is left out of
  // both outputs.
  static const std::vector<std::string> order{"saddlebag", "charm",      "trophy",  "grow",   "double",
                                              "merged",    "forged",     "transmuted", "burial", "removal"};
  return order;
}

int countOf(const std::map<std::string, int>& counts, const std::string& key) {
  auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}

std::string planText(const SimOptions& options) {
  std::string heat = options.heat ? "heat " + std::to_string(*options.heat) : std::string("every heat");
  std::string rider = options.gunslinger ? *options.gunslinger : std::string("every gunslinger in turn");
  return heat + ", " + rider;
}

}  // namespace

std::string summaryText(const SimSummary& s, const SimOptions& options, const Catalog& catalog) {
  std::string out = "jamboree sim: " + std::to_string(s.runs) + " runs from seed " + std::to_string(options.seed) +
                    " (" + planText(options) + ")\n";
  // At least 1, so a summary of no runs divides cleanly, and a double, so the averages keep their
  // fraction.
  double runs = std::max(1, s.runs);
  out += "won\n" + row("runs won", share(s.wins, s.runs));
  out += row("runs given up", share(s.abandoned, s.runs));
  out += "outlaws brought down (runs)\n";
  for (const auto& o : catalog.outlaws) out += row(o.id, share(s.downed.count(o.id) ? s.downed.at(o.id) : 0, s.runs));
  out += "turns and spins\n";
  out += row("turns", std::to_string(s.turns) + ", " + fixed1(s.turns / runs) + " a run");
  out += row("spins", std::to_string(s.spins) + ", " + fixed1(s.spins / runs) + " a run");
  out += "coins\n";
  out += row("at the end, on average", fixed1(s.endCoins / runs));
  out += row("at the most, on average", fixed1(s.bestCoins / runs));
  out += "bonus games played\n";
  for (const auto& b : bonusOrder(catalog)) out += row(b, std::to_string(s.bonuses.count(b) ? s.bonuses.at(b) : 0));
  out += "places visited\n";
  for (const auto& p : catalog.placeList) out += row(p.id, std::to_string(countOf(s.places, p.id)));
  out += "trades made\n";
  for (const auto& t : tradeOrder()) out += row(t, std::to_string(countOf(s.trades, t)));
  out += "the church, busts and the wheel\n";
  out += row("heard the sermon (runs)", std::to_string(countOf(s.phases, "church")));
  out += row("took the gifts (runs)", std::to_string(countOf(s.phases, "booster")));
  out += row("busts", std::to_string(s.busts));
  out += row("wheels spun", std::to_string(s.wheels) + ", " + share(s.wheelSaves, s.wheels) + " saved");
  out += row("last stands", std::to_string(s.lastStands) + ", " + share(s.lastStandKills, s.lastStands) +
                                " brought the outlaw down");
  out += "phases reached (runs)\n";
  for (const auto& p : runPhases()) out += row(p, std::to_string(s.phases.count(p) ? s.phases.at(p) : 0));
  out += "commonest causes of a lost run\n";
  auto causes = commonest(s.losses, 5);
  if (causes.empty()) out += "  none\n";
  // Causes are whole phrases, so they get a wider column than the other rows.
  for (const auto& [cause, n] : causes) out += row(cause, std::to_string(n), 44);
  out += "runs by heat\n";
  for (const auto& [heat, n] : s.heats) out += row("heat " + std::to_string(heat), std::to_string(n));
  out += "runs by gunslinger\n";
  // Gunslingers without a run are skipped, unlike the tables above, which print zeros.
  for (const auto& g : catalog.gunslingerList)
    if (s.riders.count(g.id)) out += row(g.id, std::to_string(s.riders.at(g.id)));
  out += "faults: " + std::to_string(s.faults.size()) + "\n";
  for (const auto& f : s.faults)
    out += "  seed " + std::to_string(f.seed) + " in " + f.phase + " after " + f.lastAction + ": " + f.why + "\n";
  return out;
}

std::string summaryJson(const SimSummary& s, const SimOptions& options, const Catalog& catalog) {
  // Explicit objects, and arrays further down, make an empty group print as {} or [] instead of
  // null.
  Json downed = Json::object(), bonuses = Json::object(), phases = Json::object(), heats = Json::object(),
       riders = Json::object(), places = Json::object(), trades = Json::object();
  for (const auto& p : catalog.placeList) places[p.id] = countOf(s.places, p.id);
  for (const auto& t : tradeOrder()) trades[t] = countOf(s.trades, t);
  for (const auto& o : catalog.outlaws) downed[o.id] = s.downed.count(o.id) ? s.downed.at(o.id) : 0;
  for (const auto& b : bonusOrder(catalog)) bonuses[b] = s.bonuses.count(b) ? s.bonuses.at(b) : 0;
  for (const auto& p : runPhases()) phases[p] = s.phases.count(p) ? s.phases.at(p) : 0;
  for (const auto& [heat, n] : s.heats) heats[std::to_string(heat)] = n;
  for (const auto& [id, n] : s.riders) riders[id] = n;
  Json losses = Json::array();
  for (const auto& [cause, n] : commonest(s.losses, 5)) losses.push_back({{"cause", cause}, {"runs", n}});
  Json faults = Json::array();
  for (const auto& f : s.faults)
    faults.push_back({{"seed", f.seed}, {"phase", f.phase}, {"lastAction", f.lastAction}, {"why", f.why}});
  // Coins, turns and spins go out as sums over all runs; the reader divides by "runs" to get the
  // averages the text shows.
  Json out{{"runs", s.runs},       {"seed", options.seed},     {"wins", s.wins},       {"abandoned", s.abandoned},
           {"downed", downed},
           {"turns", s.turns},     {"spins", s.spins},         {"endCoins", s.endCoins}, {"bestCoins", s.bestCoins},
           {"bonuses", bonuses},   {"phases", phases},         {"losses", losses},     {"heats", heats},
           {"gunslingers", riders}, {"places", places},    {"trades", trades},     {"busts", s.busts},
           {"wheels", s.wheels},   {"wheelSaves", s.wheelSaves}, {"lastStands", s.lastStands},
           {"lastStandKills", s.lastStandKills}, {"faults", faults}};
  // These two keys are present only when the option was fixed.
  if (options.heat) out["heat"] = *options.heat;
  if (options.gunslinger) out["gunslinger"] = *options.gunslinger;
  return out.dump(2) + "\n";
}

}  // namespace jamboree::rules
