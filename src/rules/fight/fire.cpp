/*
 * Plays a fired line through to the end of the turn. A working copy of the run is scored, the
 * outcome is resolved against the outlaw without changing anything, and then the results are
 * written to the bag, grid, coins, health and turn log, with an event for each thing to show.
 * Control leaves early when the outlaw goes down, a gauge round has rows to come, the line
 * cascades, or a last stand ends; otherwise the outlaw replies and the next spin, a second line or
 * going bust follows. The order matters, since many steps read state that a later one clears. The
 * preview shares the scoring and resolving but applies nothing.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "rules/fight/bust.hpp"
#include "rules/fight/fight.hpp"
#include "rules/fight/fight_internal.hpp"
#include "rules/line/act_json.hpp"
#include "rules/run/json_object.hpp"
#include "rules/run/json_read.hpp"
#include "rules/machine/drawer.hpp"
#include "rules/machine/machine.hpp"
#include "rules/machine/rig.hpp"
#include "rules/rule_work.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {

bool contains(const std::vector<int>& list, int x) { return std::find(list.begin(), list.end(), x) != list.end(); }


// A symbol counts when it carries the word that belongs to its suit's stat; a suit stat other than
// shoot or guard is matched against Pays. Symbols that bloom are left out, so blooms do not boost
// each other.
bool hasStat(const SymbolDef& d, const Catalog& catalog) {
  const SuitDef* suit = catalog.suit(d.suit);
  if (!suit || !suit->stat || d.has(Word::Bloom)) return false;
  Word w = *suit->stat == "shoot" ? Word::Shoot : *suit->stat == "guard" ? Word::Guard : Word::Pays;
  return d.has(w);
}

// A fired symbol's act, kept as it is; written as its JSON when read.
struct ActEvent final : EventBody {
  explicit ActEvent(Act act) : act(std::move(act)) {}
  Json json() const override {
    Json e = actToJson(act);
    e["type"] = "act";
    return e;
  }
  Act act;
};

// The outlaw's turn, kept as its figures; written in its keys' order when read.
struct OutlawEvent final : EventBody {
  int blind = 0, blocked = 0, corrupted = 0, enrage = 0;
  bool enraged = false, fury = false;
  int healed = 0;
  std::vector<int> hearts;
  int reflected = 0;
  std::string snub;
  Json snubAt;
  int stole = 0;
  std::string tag;
  int tax = 0;
  std::string text;
  int turn = 0;
  // The keys are added in alphabetical order, and a new field has to be slotted in at its sorted
  // place.
  Json json() const override {
    return SortedObject()
        .add("blind", blind)
        .add("blocked", blocked)
        .add("corrupted", corrupted)
        .add("enrage", enrage)
        .add("enraged", enraged)
        .add("fury", fury)
        .add("healed", healed)
        .add("hearts", hearts)
        .add("reflected", reflected)
        .add("snub", snub)
        .add("snubAt", snubAt)
        .add("stole", stole)
        .add("tag", tag)
        .add("tax", tax)
        .add("text", text)
        .add("turn", turn)
        .add("type", "outlaw")
        .done();
  }
};

// What each cell of the line did, merged per cell, for the fight history.
PlayRecord playRecord(const Run& run, const Path& path, const LineResult& line, const Amounts& totals,
                      const TurnOutcome& o) {
  PlayRecord play;
  play.grid = run.grid;
  play.rows = run.rows;
  play.path = path;
  std::map<int, PlaySlot> slots;
  // Sums what the acts alone made, so that the rest of the totals can be shown as extra at the
  // end.
  Figures made;
  for (const auto& act : line.acts) {
    made.shoot += act.amounts.shoot;
    made.guard += act.amounts.guard;
    made.pays += act.amounts.pays;
    // The first act of a cell fills its slot and brings its ledger along; later acts of the same
    // cell take the path below and only add to it.
    auto [it, fresh] = slots.try_emplace(act.slot);
    PlaySlot& s = it->second;
    if (fresh) {
      s.slot = act.slot;
      s.shoot = act.amounts.shoot;
      s.guard = act.amounts.guard;
      s.pays = act.amounts.pays;
      s.hex = act.hex;
      s.why = act.why;
      continue;
    }
    // A cell's second act: its amounts add up, and the ledger says where from.
    const char* id = act.back ? "back" : "again";
    s.shoot += act.amounts.shoot;
    s.guard += act.amounts.guard;
    s.pays += act.amounts.pays;
    s.hex += act.hex;
    if (!s.why) s.why.emplace();
    for (int a = 0; a < 3; ++a)
      if (double n = act.amounts.of(a); n != 0) (*s.why)[a == 0 ? "shoot" : a == 1 ? "guard" : "pays"].push_back({id, '+', n});
  }
  // A volley can come from a cell with no slot yet, so the slot and its ledger are made on demand.
  for (const auto& v : line.volley) {
    auto [it, fresh] = slots.try_emplace(v.slot);
    it->second.slot = v.slot;
    it->second.shoot += v.shot;
    if (!it->second.why) it->second.why.emplace();
    (*it->second.why)["shoot"].push_back({"volley", '+', static_cast<double>(v.shot)});
  }
  // Cells that made nothing and cost nothing are left out of the history.
  for (auto& [cell, s] : slots)
    if (s.shoot != 0 || s.guard != 0 || s.pays != 0 || s.hex != 0) play.slots.push_back(std::move(s));
  // What the totals hold beyond the acts, such as the echo, rounded and never below zero: a total
  // of 12 against acts worth 9.4 leaves 2.6, recorded as 3.
  auto extra = [](int total, double acts) { return std::max(0, roundHalfUp(total - acts)); };
  play.extra = {extra(totals.shoot, made.shoot), extra(totals.guard, made.guard), extra(totals.pays, made.pays)};
  play.hit = PlayHit{o.attack, o.open, o.blocked, o.damage};
  return play;
}

// One fire in progress.
struct Fire : RuleWork {
  Rig rig;

  Fire(const Run& in, const Catalog& c) : RuleWork(in, c), rig(rigOf(in, c)) {}
  FightRecord& fight() { return run.fight; }
  // The first call opens the turn's log and notes the figures before the turn, so it has to come
  // before any coins or health change. Later calls, also those after a cascade, return the same
  // open log until the turn is closed.
  TurnLog& draft() {
    if (!run.fight.draft) {
      run.fight.draft.emplace();
      run.fight.draft->before = turnFigures(run, catalog);
      run.fight.draft->maxHp = run.fight.maxHp.value_or(run.fight.hp);
    }
    return *run.fight.draft;
  }

  // Blooming cells boost their neighbours with a stat for the rest of the fight.
  void bloom(const LineResult& line) {
    std::set<int> done;
    for (const auto& act : line.acts) {
      // Echoed-back acts do not bloom, and a cell that acts twice blooms once.
      if (act.back || !done.insert(act.slot).second) continue;
      const Cell& cell = run.grid[static_cast<std::size_t>(act.slot)];
      const SymbolDef* d = def(cell);
      if (!d || !d->has(Word::Bloom)) continue;
      int n = roundHalfUp(d->sum(Word::Bloom) * tierMultiplier(cell->tierNumber()));
      const std::vector<int> boosted = bloomTargets(run.grid, run.reels, run.rows, act.slot, catalog);
      // Boosts are stored by uid rather than by cell, so they follow the copy when it moves.
      // Repeated blooms add up.
      for (int at : boosted) run.fight.buffs[std::to_string(run.grid[static_cast<std::size_t>(at)]->uid)] += n;
      if (!boosted.empty()) emit(Json{{"type", "bloomed"}, {"from", act.slot}, {"slots", boosted}, {"n", n}});
    }
  }

  // Copies that fired grow and wear; veins tap and grow; broken and burnt copies leave for the fight.
  void updateBag(const Path& path, const LineResult& line) {
    // The bag and the grid hold separate copies of one symbol, joined by uid, so wear is gathered
    // per uid first and then applied to both. A copy that acted twice gets 2 added to `used`.
    std::map<int, std::pair<int, int>> wear;  // uid to acts, growth
    for (const auto& act : line.acts) {
      auto& w = wear[act.uid];
      w.first += 1;
      w.second += act.grows;
    }
    auto applyWear = [&](SymbolInstance& s) {
      auto it = wear.find(s.uid);
      if (it == wear.end()) return;
      s.used += it->second.first;
      s.bonus += it->second.second;
    };
    for (auto& s : run.bag) applyWear(s);
    for (auto& c : run.grid)
      if (c) applyWear(*c);
    FightRecord& f = run.fight;
    std::set<int> inLine;
    for (int cell : path)
      if (const Cell& c = run.grid[static_cast<std::size_t>(cell)]) inLine.insert(c->uid);
    // A vein grows only while it is on the grid, outside the line and not yet spent. Being in the
    // line marks its uid as spent, which stops its growth for good; the set keeps a uid found on
    // two cells from growing twice.
    std::set<int> grown;
    for (const auto& c : run.grid) {
      const SymbolDef* d = def(c);
      if (!d || !d->has(Word::Vein)) continue;
      if (inLine.count(c->uid)) {
        if (!contains(f.spent, c->uid)) f.spent.push_back(c->uid);
      } else if (!contains(f.spent, c->uid) && grown.insert(c->uid).second) {
        f.veins[std::to_string(c->uid)] += static_cast<int>(d->sum(Word::Vein));
      }
    }
    for (int cell : path)
      if (const SymbolDef* d = def(run.grid[static_cast<std::size_t>(cell)]); d && d->wild)
        if (!contains(f.playedWilds, run.grid[static_cast<std::size_t>(cell)]->uid))
          f.playedWilds.push_back(run.grid[static_cast<std::size_t>(cell)]->uid);
    for (const auto& act : line.acts) run.played[act.suit] += 1;
    // Clearing cells comes last because the loops above still read the symbols in them. A uid is
    // listed as broken, and counted as burnt, only once, but the cell of each broken or burnt act
    // is emptied.
    for (const auto& act : line.acts) {
      if (!act.broke && !act.burnt) continue;
      if (!contains(f.broken, act.uid)) {
        f.broken.push_back(act.uid);
        if (act.burnt) run.burnt += 1;
      }
      run.grid[static_cast<std::size_t>(act.slot)].reset();
    }
  }

  // The fired cells fall out: the cells above drop a row and a new top cell is drawn.
  void tumble(const Path& path, const LineResult& line, const std::string& snub) {
    // Only path cells with an act of their own fall, not those whose acts all came back.
    std::vector<int> fired;
    for (int cell : path)
      if (std::any_of(line.acts.begin(), line.acts.end(), [&](const Act& a) { return a.slot == cell && !a.back; }))
        fired.push_back(cell);
    Drawer drawer(run, catalog, mods, {}, rng);
    std::vector<int> tops;
    for (int cell : fired) {
      // Cells are numbered reel by reel from the top. With 3 rows, cell 5 is reel 1, row 2, first
      // cell 3: cell 4 drops into 5, 3 into 4, and a new symbol is drawn into 3.
      int reel = cell / run.rows, row = cell % run.rows, first = reel * run.rows;
      for (int r = row; r > 0; --r) run.grid[static_cast<std::size_t>(first + r)] = run.grid[static_cast<std::size_t>(first + r - 1)];
      // The uids still in the reel below the top cell go along with the draw.
      Drawer::ReelDraws draws;
      for (int r = 1; r < run.rows; ++r)
        if (const Cell& c = run.grid[static_cast<std::size_t>(first + r)]) draws.uids.insert(c->uid);
      run.grid[static_cast<std::size_t>(first)] = drawer.draw(reel, draws);
    }
    // The snub is applied after the fall, so newly drawn cells of that kind are emptied too. It
    // arrives as an argument because the fight's own field has been cleared by then.
    if (!snub.empty()) {
      std::vector<int> slots;
      for (int cell = 0; cell < cells(); ++cell)
        if (run.grid[static_cast<std::size_t>(cell)] && run.grid[static_cast<std::size_t>(cell)]->kind == snub) {
          run.grid[static_cast<std::size_t>(cell)].reset();
          slots.push_back(cell);
        }
      if (!slots.empty()) emit(Json{{"type", "snubbed"}, {"kind", snub}, {"slots", slots}});
    }
    FightRecord& f = run.fight;
    emit(Json{{"type", "tumbled"}, {"step", f.combo.step}, {"x", stored::numberJson(cascadeMultiplier(f.combo.step))}});
    for (int cell : path) tops.push_back((cell / run.rows) * run.rows);
    landCells(run, tops, drawer.dust, mods, catalog);
  }

  // The outlaw's kisses: cells of one random line that the next line must pass through.
  std::vector<int> kisses(const OutlawTurn::Hearts& hearts) {
    std::vector<Path> lines = allLines({run.reels, run.rows});
    // When only straight lines may be played, the kisses must lie on one, or no line could pass
    // through them all.
    if (mods.straight) {
      std::vector<Path> straight;
      for (const auto& l : lines)
        if (std::all_of(l.begin(), l.end(), [&](int c) { return c % run.rows == l[0] % run.rows; })) straight.push_back(l);
      lines = straight;
    }
    if (lines.empty()) return {};
    Path line = lines[static_cast<std::size_t>(randomIndex(rng, static_cast<int>(lines.size())))];
    // Both bounds are capped at the number of reels. With min 2, max 3 and 5 reels, the count is 2
    // plus a random 0 or 1; a max below min gives min.
    int lo = std::min(static_cast<int>(hearts.min), run.reels), hi = std::min(static_cast<int>(hearts.max), run.reels);
    int count = lo + randomIndex(rng, std::max(0, hi - lo) + 1);
    std::vector<int> picked = pickWithoutReplacement(rng, line, count);
    std::sort(picked.begin(), picked.end());
    return picked;
  }

  // The outlaw's snub: a non-Sin copy on the grid whose kind is still in the bag.
  std::optional<int> snubPick() {
    std::vector<int> candidates;
    for (int cell = 0; cell < cells(); ++cell) {
      const Cell& c = run.grid[static_cast<std::size_t>(cell)];
      const SymbolDef* d = def(c);
      if (!d || d->suit == "sin") continue;
      if (std::any_of(run.bag.begin(), run.bag.end(), [&](const SymbolInstance& s) { return s.kind == c->kind; }))
        candidates.push_back(cell);
    }
    if (candidates.empty()) return std::nullopt;
    return candidates[static_cast<std::size_t>(randomIndex(rng, static_cast<int>(candidates.size())))];
  }

  // The turn's closing coins: the charms' turn coins, and the income deals unless the outlaw went down.
  void turnCoins(bool income) {
    // The event carries the change in the purse after clamping, while the log receives the two
    // sources separately as they stand. This writes to the open log, so it must run before the log
    // is closed.
    int charms = static_cast<int>(mods.turnCoins);
    int deals = income ? run.deals.income : 0;
    if (charms + deals != 0) {
      int before = run.coins;
      run.coins = clampCoins(static_cast<long>(run.coins) + charms + deals);
      emit(Json{{"type", "turn-coins"}, {"coins", run.coins - before}});
    }
    addCoins(draft(), "charms", charms);
    addCoins(draft(), "income", deals);
  }

  void resetCombo() { run.fight.combo = Combo{}; }
};

// Takes both ordinary lines and gauge rows; the flag must match whether a gauge round is running.
// A refused move returns the input pointer itself, so callers can tell that nothing happened by
// comparing pointers.
RunPtr fire(const RunPtr& input, const Path& given, const Catalog& catalog, bool gaugeRow) {
  const Run& in = *input;
  if (in.phase != "line" || in.gaugeRound.has_value() != gaugeRow) return input;
  if (static_cast<int>(in.grid.size()) != in.reels * in.rows || in.fight.hp <= 0) return input;
  Fire w(in, catalog);
  if (!isValidLine(in, given, catalog, w.mods)) return input;
  Run& run = w.run;
  FightRecord& f = run.fight;
  Path path = sortedByReel(given, {run.reels, run.rows});
  if (!gaugeRow) f.gaugeBlanks.clear();
  // Opens the log now, while coins and health are still those from before the line.
  w.draft();

  // The line fires on the real grid, blind reels and all.
  ScoreContext ctx = scoreContextOf(run, catalog, w.mods);
  ctx.rng = &w.rng;
  ctx.explain = true;
  LineResult line = scoreLine(run.grid, path, run.rows, ctx, catalog);
  bool complete = isCompleteChain(run.grid, path, run.rows, w.mods, false, catalog);
  // Has to be worked out before the bag update, which can empty cells on the path.
  int gain = chargeGain(run, path, catalog, w.mods);
  // Coins, health and path are captured by value, because the run changes before the event may be
  // written.
  w.emitLater("fired", [coins = run.coins, hp = f.hp, path] {
    return SortedObject().add("coins", coins).add("hp", hp).add("path", path).add("type", "fired").done();
  });
  int bonusAttack = roundHalfUp(f.combo.attack.value_or(0)), bonusCoins = roundHalfUp(f.combo.coins.value_or(0));
  if (bonusAttack != 0 || bonusCoins != 0 || !w.draft().bonuses.empty())
    w.emit(Json{{"type", "bonus-block"}, {"guard", f.combo.guard}, {"attack", bonusAttack}, {"coins", bonusCoins}});
  // Blooming follows the scoring, so its boosts are not in this line's totals, and precedes the
  // bag update, which may empty the blooming cell.
  w.bloom(line);

  // Adds the echo left by the previous line; the new one is set further down.
  Amounts t{line.totals.shoot + f.echo.shoot, line.totals.guard + f.echo.guard, line.totals.pays + f.echo.pays};
  TurnOutcome o = resolveTurn(run, t, line.hex, complete, line, catalog);

  addCoins(w.draft(), "line", t.pays);
  addCoins(w.draft(), "bonus", bonusCoins);
  addCoins(w.draft(), "curse", -line.hex);
  // Recorded before the ledgers are moved out of the acts and while the grid still shows the line
  // as it was fired.
  w.draft().plays.push_back(playRecord(run, path, line, t, o));

  if (o.guard > 0) w.emit(Json{{"type", "braced"}, {"guard", o.guard}});
  if (line.lull > 0) w.emit(Json{{"type", "lulled"}});
  for (auto& act : line.acts) {
    // The act's ledger goes with its event: what follows reads only its figures.
    std::optional<Ledger> why = std::move(act.why);
    // A moved-from optional still holds a value, so it is reset to make the copy into the event
    // carry no ledger.
    act.why.reset();
    auto event = std::make_shared<ActEvent>(act);
    event->act.why = std::move(why);
    w.run.events.push_back(RunEvent("act", std::move(event)));
  }
  for (const auto& act : line.acts)
    if (act.gored > 0) w.emit(Json{{"type", "gore"}, {"slot", act.slot}, {"damage", act.gored}});
  if (line.flat > 0) {
    // The event names the first acting symbol with the Jackpot word, or an empty kind if none is
    // found.
    std::string kind;
    for (const auto& act : line.acts)
      if (const SymbolDef* d = catalog.symbol(act.kind); d && d->has(Word::Jackpot)) {
        kind = act.kind;
        break;
      }
    w.emit(Json{{"type", "jackpot"}, {"kind", kind}, {"damage", line.flat}});
  }
  // Volleys have their own event, so their damage is taken out of the hit: 10 in all with 3 from
  // volleys shows as a hit of 7.
  int volleyDamage = 0;
  for (const auto& v : o.volleys) volleyDamage += v.damage;
  w.emitLater("hit", [blocked = o.used, damage = o.damage - volleyDamage, open = o.open] {
    return SortedObject().add("blocked", blocked).add("damage", damage).add("open", open).add("type", "hit").done();
  });
  if (!o.volleys.empty()) {
    Json shots = Json::array();
    for (const auto& v : o.volleys)
      shots.push_back(Json{{"slot", v.slot}, {"from", v.from}, {"damage", v.damage}, {"blocked", v.blocked},
                           {"lucky", v.lucky ? Json(stored::numberJson(*v.lucky)) : Json(nullptr)}});
    w.emit(Json{{"type", "volley"}, {"shots", shots}});
  }
  int size = chargeSize(w.rig);
  // Charge beyond the rig's size is lost, though the event is still sent for a gain on a full
  // charge.
  run.charge = std::min(size, run.charge + gain);
  if (gain > 0) w.emit(Json{{"type", "charged"}, {"charge", run.charge}});

  w.updateBag(path, line);
  run.bestHit = std::max(run.bestHit, o.damage);
  run.coins = o.coinsAfterLine;
  f.hp = o.hpAfterLine;
  f.combo.attack.reset();  // banked bonus amounts join this line only
  f.combo.coins.reset();
  f.respins += line.respin;
  f.primed = line.next;
  f.hearts.clear();
  f.blind.clear();
  // Kept aside before clearing, since a cascade still needs it for the tumble.
  std::string snub = std::move(f.snub);
  f.snub.clear();
  f.rebate = line.rebate;
  // The echo is a share of this line's own totals without the echo it received, so echoes do not
  // compound. At 50 percent, a total of 7 leaves 3.5, rounded to 4.
  auto echo = [&](int total) { return roundHalfUp(total * w.mods.echoPct / 100); };
  f.echo = {echo(line.totals.shoot), echo(line.totals.guard), echo(line.totals.pays)};
  // The strongest lull among this line and the gauge rows before it counts.
  int lull = std::max(line.lull, run.gaugeRound ? run.gaugeRound->lull : 0);

  const OutlawDef& outlaw = catalog.outlawAt(f.outlaw);
  // Checked before the gauge and cascade branches, so a beaten outlaw ends the fight even with
  // rows or a tumble still to come.
  if (f.hp == 0) {
    w.turnCoins(false);
    w.resetCombo();
    logTurn(run, catalog, std::nullopt);
    defeatOutlaw(run, catalog, w.mods);
    return w.finish();
  }
  // With 80 max health and a threshold of 50, fury starts at 40 or less. The flag is not taken
  // back here, so healing above the threshold does not end it.
  if (outlaw.hasFury() && !f.fury && f.hp <= f.maxHp.value_or(f.hp) * *outlaw.furyAt / 100) {
    w.emit(Json{{"type", "fury"}});
    f.fury = true;
  }
  double weakness = std::min(100.0, f.combo.weakness.value_or(0) + line.weakness);
  // The row's guard, blocked damage and weakness are carried into the next row, and the log stays
  // open. Cells are set back to their bag copies, dropping anything only the grid's copy held; a
  // cell whose uid is not in the bag keeps its symbol.
  if (run.gaugeRound && run.gaugeRound->index < static_cast<int>(run.gaugeRound->paths.size())) {
    // A gauge row with rows to come: the line banks into the combo and the outlaw waits.
    for (auto& cell : run.grid)
      if (cell)
        for (const auto& s : run.bag)
          if (s.uid == cell->uid) cell = s;
    f.combo.step = 0;
    f.combo.guard = std::min(tuning.GUARD_MAX, f.combo.guard + t.guard);
    f.combo.braced += o.blocked;
    f.combo.weakness = weakness;
    run.gaugeRound->lull = lull;
    return w.finish();
  }
  if (o.cascades) {
    // The step goes up before the tumble, whose event reports the new step and its multiplier.
    f.combo.step += 1;
    f.combo.guard = std::min(tuning.GUARD_MAX, f.combo.guard + t.guard);
    f.combo.braced += o.blocked;
    f.combo.weakness = weakness;
    w.tumble(path, line, snub);
    return w.finish();
  }
  // A last stand ends with this line: the outlaw is still standing and nothing cascades, so the
  // run is lost without a reply or turn coins.
  if (run.lastStand) {
    logTurn(run, catalog, std::nullopt);
    run.phase = "lost";
    w.emit(Json{{"type", "busted"}});
    return w.finish();
  }

  // The outlaw acts.
  const OutlawTurn& turn = o.turn;
  // Stays 0 when the catalog does not know the corruption symbol. Otherwise each new copy gets its
  // own uid: 2 copies with the next uid at 41 take 41 and 42 and leave 43.
  int corrupted = 0;
  if (turn.corrupt && catalog.symbol(outlaw.corruption)) {
    corrupted = static_cast<int>(*turn.corrupt);
    for (int i = 0; i < corrupted; ++i) run.bag.push_back({run.nextUid++, outlaw.corruption, 0, 0, std::nullopt, std::nullopt});
  }
  // Kisses and snub draw from the same random source, so swapping them would change both results.
  // Both also need the grid before the kissed reels are thinned out below.
  std::vector<int> hearts = turn.hearts ? w.kisses(*turn.hearts) : std::vector<int>{};
  std::optional<int> snubAt = turn.snub ? w.snubPick() : std::nullopt;
  std::string snubKind;
  Json snubCell(nullptr);
  if (snubAt) {
    snubKind = run.grid[static_cast<std::size_t>(*snubAt)]->kind;
    snubCell = *snubAt;
  }
  // The steal doubles with each rampage until it reaches the cap. From a steal of 10 and a cap of
  // 80, 2 earlier rampages give 40 and allow another; after 3 it is 80 and stops.
  bool doubles = turn.rampage && turn.steal && *turn.steal * std::pow(2.0, f.enraged) < *turn.rampage;
  const std::vector<OutlawTurn>& cycle = f.fury && outlaw.hasFury() ? outlaw.furyTurns : outlaw.turns;
  // An empty cycle gives position 0 instead of a remainder by zero. The position is read before
  // the turn counter moves on.
  int position = cycle.empty() ? 0 : f.turn % static_cast<int>(cycle.size());
  int blind = static_cast<int>(turn.blind.value_or(0)), enrage = static_cast<int>(turn.enrage.value_or(0));
  int tax = static_cast<int>(turn.tax.value_or(0));
  auto said = std::make_shared<OutlawEvent>();  // every turn says one
  said->blind = blind;
  said->blocked = o.guarded;
  said->corrupted = corrupted;
  said->enrage = enrage;
  said->enraged = doubles;
  said->fury = f.fury;
  said->healed = o.healed;
  said->hearts = hearts;
  said->reflected = o.reflected;
  said->snub = snubKind;
  said->snubAt = snubCell;
  said->stole = o.stolen;
  said->tag = turn.tag;
  said->tax = tax;
  said->text = turn.text;
  said->turn = position;
  run.events.push_back(RunEvent("outlaw", std::move(said)));
  run.coins = clampCoins(static_cast<long>(run.coins) - o.stolen + o.spare);
  // Healing and thorns are netted before the floor at 0: 3 health, 2 healed and 6 reflected leave
  // 0, which the check after the reply treats as a defeat.
  f.hp = std::max(0, f.hp + o.healed - o.reflected);
  f.turn += 1;
  f.armor = o.armorKept;
  f.hearts = hearts;
  // A kissed reel keeps only its kissed cells. With 3 rows and a kiss on cell 4, cells 3 and 5 are
  // emptied.
  for (int cell = 0; cell < w.cells(); ++cell) {
    int reel = cell / run.rows;
    bool kissedReel = std::any_of(hearts.begin(), hearts.end(), [&](int h) { return h / run.rows == reel; });
    if (kissedReel && !contains(hearts, cell)) run.grid[static_cast<std::size_t>(cell)].reset();
  }
  f.blinding = blind;
  if (snubAt) f.snubbing = snubKind;
  if (doubles) f.enraged += 1;
  // A lull of 2 sets one turn of dozing; any other value lets a running doze count down to 0.
  f.dozing = lull == 2 ? 1 : std::max(0, f.dozing - 1);
  f.rage += enrage;
  f.tax = tax;
  addCoins(w.draft(), "stolen", -o.stolen);
  addCoins(w.draft(), "spare", o.spare);

  Reply reply;
  reply.text = turn.text;
  reply.stole = o.stolen;
  reply.blocked = o.guarded;
  reply.healed = o.healed;
  reply.reflected = o.reflected;
  reply.spare = o.spare;
  // Moves with nothing to show are dropped, except where zero is kept. A steal that got nothing is
  // listed with 0, while a turn without a steal passes -1 and is not listed.
  auto move = [&](const char* kind, int n, bool keepZero = false) {
    if (n > 0 || (keepZero && n == 0)) reply.did.push_back({kind, n});
  };
  if (turn.guard) move("guard", o.blocked);
  move("steal", turn.steal ? o.stolen : -1, true);
  move("rampage", doubles ? 1 : 0);
  move("heal", turn.heal ? o.healed : -1, true);
  move("corrupt", corrupted);
  move("hearts", static_cast<int>(hearts.size()));
  move("blind", blind);
  move("snub", snubAt ? 1 : 0);
  move("enrage", enrage);
  move("tax", tax);
  move("thorns", o.reflected);
  // A reply with no moves is logged as a doze.
  if (reply.did.empty() && o.reflected == 0) reply.did.push_back({"doze", 0});

  // The outlaw had already acted, so its reply is logged, unlike when the line itself brings it
  // down.
  if (f.hp == 0) {
    // Thorns brought the outlaw down.
    w.turnCoins(false);
    w.resetCombo();
    logTurn(run, catalog, reply);
    defeatOutlaw(run, catalog, w.mods);
    return w.finish();
  }
  // Turn coins are paid before the log closes and before the purse is tested, so income can still
  // save the player from going bust.
  w.turnCoins(true);
  w.resetCombo();
  logTurn(run, catalog, reply);
  // The phase stays `line`, which lets the player fire again on the same grid. The flag is set for
  // that second line and cleared after it, so there is no third.
  if (w.mods.clockwork && !f.second) {
    f.second = true;  // a second line on the same grid
    return w.finish();
  }
  f.second = false;
  if (cannotPaySpin(run, catalog)) {
    goBust(run, catalog, true);  // the end of a turn may fall back on the last stand
    return w.finish();
  }
  run.phase = "spin";
  run.bet = affordableBet(run, catalog);
  return w.finish();
}

}  // namespace

std::vector<int> bloomTargets(const Grid& grid, int reels, int rows, int slot, const Catalog& catalog) {
  std::vector<int> out;
  // A slot outside the board has no neighbours and gives an empty list.
  if (rows <= 0 || slot < 0 || slot >= reels * rows) return out;
  const int reel = slot / rows, row = slot % rows;
  const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  for (const auto& s : steps) {
    const int r = reel + s[0], w = row + s[1];
    // Reel and row are checked separately because neighbouring numbers can lie on different reels:
    // with 3 rows, cell 2 is the bottom of reel 0 and cell 3 the top of reel 1.
    if (r < 0 || r >= reels || w < 0 || w >= rows) continue;
    const int at = r * rows + w;
    if (at >= static_cast<int>(grid.size())) continue;
    const Cell& other = grid[static_cast<std::size_t>(at)];
    const SymbolDef* od = other ? catalog.symbol(other->kind) : nullptr;
    if (od && hasStat(*od, catalog)) out.push_back(at);
  }
  // The steps find up, down, left, right, so with 3 rows slot 4 gives 3, 5, 1, 7, sorted to 1, 3,
  // 5, 7.
  std::sort(out.begin(), out.end());
  return out;
}

RunPtr fireLine(const RunPtr& run, const Path& path, const Catalog& catalog) { return fire(run, path, catalog, false); }

RunPtr fireGaugeRow(const RunPtr& run, const Path& path, const Catalog& catalog) { return fire(run, path, catalog, true); }

std::optional<TurnOutcome> turnPreview(const Run& run, const Path& given, const Catalog& catalog) {
  if (run.phase != "line" || static_cast<int>(run.grid.size()) != run.reels * run.rows) return std::nullopt;
  // No random source is set on the context, unlike when firing.
  ScoreContext ctx = scoreContextOf(run, catalog);
  if (!isValidLine(run, given, catalog, ctx.mods)) return std::nullopt;
  Path path = sortedByReel(given, {run.reels, run.rows});
  Grid grid = visibleGrid(run);
  LineResult line = scoreLine(grid, path, run.rows, ctx, catalog);
  bool complete = isCompleteChain(grid, path, run.rows, ctx.mods, false, catalog);
  const FightRecord& f = run.fight;
  Amounts t{line.totals.shoot + f.echo.shoot, line.totals.guard + f.echo.guard, line.totals.pays + f.echo.pays};
  TurnOutcome o = resolveTurn(run, t, line.hex, complete, line, catalog);
  // Same test as in firing: a gauge row with rows after it does not end the turn.
  bool rowsLeft = run.gaugeRound && run.gaugeRound->index < static_cast<int>(run.gaugeRound->paths.size());
  // Turn coins and income belong to a finished turn, so a cascade, a last stand or a gauge row
  // with more to come adds none, just as when firing.
  if (!o.down && !o.cascades && !run.lastStand && !rowsLeft)
    o.coins = clampCoins(static_cast<long>(o.coins) + static_cast<int>(ctx.mods.turnCoins) + run.deals.income);
  return o;
}

}  // namespace jamboree::rules
