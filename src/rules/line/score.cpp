/*
 * Scores a line of cells: it walks the symbols in reel order and turns their words, the modifiers
 * and the fight's state into acts, totals and side effects. scoreContextOf gathers that state,
 * cellDefs looks the symbols up, and Scorer makes a forward pass and, with a mirror, a reversed
 * one without what broke or burnt. Draws come from the context's generator in code order, so
 * moving a roll changes the results after it. The chain, charge, preview and range functions apply
 * the same rules to tell what a line would do.
 */
#include "rules/line/score.hpp"

#include <algorithm>
#include <cmath>

#include "rules/machine/rig.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {

// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
double roundHalfUp(double x) { return std::floor(x + 0.5); }

// The ledger's keys by action number. The pass uses the same 0, 1 and 2 for Figures::of and
// SymbolDef::stat, so the order must not change alone.
const char* kActions[] = {"shoot", "guard", "pays"};

// Midas's suit: every symbol reads as gold.
const std::string& goldSuit() {
  static const std::string gold = "gold";
  return gold;
}

// The suit of a position that counts as empty.
const std::string& noSuit() {
  static const std::string none;
  return none;
}

bool contains(const std::vector<int>& list, int x) { return std::find(list.begin(), list.end(), x) != list.end(); }

// One position of the line as the pass sees it.
struct Position {
  int slot = -1;
  // Points into the grid being scored; null when the cell is empty, off the grid, already gone or
  // held back by a bullet.
  const SymbolInstance* copy = nullptr;  // the copy in the cell, Dust included
  const SymbolDef* def = nullptr;        // null when the position counts as empty
  const std::string* suitId = &noSuit();  // effective suit, the catalog's own text
  int suitNo = -1;                         // and its number (see SymbolDef::suitNo)
  const std::string& suit() const { return *suitId; }
  bool wild = false;
  bool dustCopy = false;  // the cell holds Dust (fired or not)
  double shatter = 1, multiply = 1;  // its pickaxe and multiplier factors on the other positions
};

// A word's value at a tier: a = 2 and b = 1 give 4 at tier 2.
double stepped(const SymbolWord& w, int tier) { return w.a + w.b * tier; }

// The ledger parts of an amount, kept only when the score is explained: a
// preview needs the amounts alone.
struct Parts {
  explicit Parts(bool keep) : keep(keep) {}
  bool keep;
  std::vector<LedgerEntry> list;
  void add(const char* id, char op, double n) {
    if (keep) push(id, op, n);
  }
  // Out of line, so that add stays a test the compiler inlines.
  [[gnu::noinline]] void push(const char* id, char op, double n) { list.push_back({id, op, n}); }
};

// Holds the grid, definitions, context and catalog by reference, so it must not outlive them. It
// is built for one call of score(): extraShoot_ adds up over the passes and is not reset.
class Scorer {
 public:
  Scorer(const Grid& grid, const CellDefs& defs, const Path& path, int rows, const ScoreContext& ctx,
         const Catalog& catalog)
      : grid_(grid), rows_(rows), ctx_(ctx), mods_(ctx.mods), catalog_(catalog), defs_(defs) {
    int reels = rows > 0 ? static_cast<int>(grid.size()) / rows : 0;
    // Both sizes are raised to at least 1, so that sorting never divides by zero rows.
    sorted_ = sortedByReel(path, {std::max(reels, 1), std::max(rows, 1)});
    oneRow_ = !sorted_.empty();
    for (int cell : sorted_) oneRow_ = oneRow_ && rows > 0 && cell % rows == sorted_[0] % rows;
    for (int cell : sorted_) {
      const SymbolDef* d = cell >= 0 && cell < static_cast<int>(defs_.size()) ? defs_[static_cast<std::size_t>(cell)] : nullptr;
      // Lets the pass skip counting kinds on the many lines where no symbol reads the count.
      jackpots_ = jackpots_ || (d && (d->has(Word::Jackpot) || d->has(Word::Lullaby)));
    }
    if (mods_.midas) goldNo_ = catalog.suitNumber(goldSuit());
  }

  LineResult score() {
    // A fixedLuck that is present, even as an empty set, takes the generator away: nothing is
    // drawn, odds follow the marked slots, and a break or wreck below 100 needs sureAll or it does
    // not happen.
    RandomHolder* rng = ctx_.fixedLuck ? nullptr : ctx_.rng;
    LineResult forward = pass(sorted_, false, mods_.lineX, rng, {});
    if (mods_.mirrorPct > 0) {
      std::set<int> gone;
      bool sureLine = mods_.sureAll || anySymbolWord(Word::Sure);
      // The forward acts carry their effective suits, so a suit made sure by a modifier is found
      // here without building the positions again.
      for (const auto& act : forward.acts)
        if (suitValue(mods_.suitSure, act.suit) > 0) sureLine = true;
      if (mods_.mirrorShatterPct > 0) {
        for (auto& act : forward.acts) {
          if (act.broke || act.burnt || act.legendary) continue;
          // Nothing is drawn when the break is certain, nor for acts skipped above, so the number
          // of draws depends on the line.
          bool breaks = sureLine || (rng && nextRandom(*rng) * 100 < mods_.mirrorShatterPct * mods_.luckX);
          if (breaks) act.broke = true;
        }
      }
      // Collected after the mirror's own breaks are settled: a symbol the mirror shatters has
      // fired forward but must not fire again on the way back.
      for (const auto& act : forward.acts)
        if (act.broke || act.burnt) gone.insert(act.slot);
      // Walking the other way turns round all that depends on order: what a boost reaches, which
      // symbol a mimic copies and which position counts as first or last.
      std::vector<int> reversed(sorted_.rbegin(), sorted_.rend());
      LineResult mirror = pass(reversed, true, mods_.lineX * mods_.mirrorPct / 100, rng, gone);
      for (auto& act : mirror.acts) forward.acts.push_back(std::move(act));
      forward.hex += mirror.hex;
      forward.next += mirror.next;
      forward.respin += mirror.respin;
      forward.weakness += mirror.weakness;
      forward.rebate += mirror.rebate;
      for (auto& v : mirror.volley) forward.volley.push_back(v);
    }
    // Runs once the mirror's acts are appended, because the cut is taken from the running guard of
    // both passes, and before the totals are summed.
    guardCut(forward);
    // Totals from the acts plus what no act carries (blank shots).
    Figures sum;
    // Blank shots belong to no act, so a total taken from the acts alone would lose them.
    sum.shoot = extraShoot_;
    for (const auto& act : forward.acts) {
      sum.shoot += act.amounts.shoot;
      sum.guard += act.amounts.guard;
      sum.pays += act.amounts.pays;
    }
    if (mods_.guardPct < 100) sum.guard = cutGuardTotal_;
    forward.totals = {static_cast<int>(roundHalfUp(sum.shoot)), static_cast<int>(roundHalfUp(sum.guard)),
                      static_cast<int>(roundHalfUp(sum.pays))};
    return forward;
  }

 private:
  // Asks about every copy on the line, including Dust and copies a bullet holds back, which
  // positions() would count as empty.
  bool anySymbolWord(Word w) const {
    for (int cell : sorted_) {
      const Cell& c = grid_[static_cast<std::size_t>(cell)];
      if (!c) continue;
      const SymbolDef* d = catalog_.symbol(c->kind);
      if (d && d->has(w)) return true;
    }
    return false;
  }

  std::vector<Position> positions(const std::vector<int>& cells, const std::set<int>& gone) const {
    std::vector<Position> out;
    out.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      Position p;
      p.slot = cells[i];
      if (p.slot < 0 || p.slot >= static_cast<int>(grid_.size())) {
        // A cell off the grid still takes a place as an empty position, so indexes stay in step
        // with the path and the neighbours of a bite or wreck stay right.
        out.push_back(p);
        continue;
      }
      const Cell& c = grid_[static_cast<std::size_t>(p.slot)];
      // With a bullet only the lowest reel's cell fires, in either pass.
      bool firing = !(mods_.bullet > 0 && p.slot != sorted_.front()) && !gone.count(p.slot);
      if (c && firing) {
        p.copy = &*c;
        const SymbolDef* d = defs_[static_cast<std::size_t>(p.slot)];
        p.dustCopy = d && d->dust;
        // Dust without `ghost` keeps its copy but gets no def: it fires nothing and breaks an
        // unbridged chain, yet the pass can still roll for its break.
        if (d && (!d->dust || mods_.ghost)) {
          p.def = d;
          p.suitId = mods_.midas ? &goldSuit() : &d->suit;
          p.suitNo = mods_.midas ? goldNo_ : d->suitNo;
          // Under `straight` a line along one row makes each symbol on it wild, so its suits no
          // longer matter for matching.
          p.wild = d->wild || (mods_.ghost && d->dust) || (mods_.straight && oneRow_);
        }
      }
      out.push_back(std::move(p));
    }
    return out;
  }

  // Two suits match when they are one suit (told by number) or twins.
  bool sameSuit(int a, const std::string& aText, int b, const std::string& bText) const {
    // Numbers settle the common case; the text is compared only when some suits are linked.
    return a == b || (!mods_.links.empty() && suitsMatch(mods_, aText, bText));
  }
  bool sameSuit(const Position& a, const Position& b) const { return sameSuit(a.suitNo, a.suit(), b.suitNo, b.suit()); }

  // An empty position matches nothing, not even a wild.
  bool matches(const Position& a, const Position& b) const {
    return a.def && b.def && (a.wild || b.wild || sameSuit(a, b));
  }

  // Other cells of the grid with a copy of the suit or a wild (every copy for a wild position).
  int boardCount(const Position& p) const {
    int n = 0;
    for (int cell = 0; cell < static_cast<int>(grid_.size()); ++cell) {
      if (cell == p.slot) continue;
      const SymbolDef* d = defs_[static_cast<std::size_t>(cell)];
      if (!d) continue;
      if (p.wild) {
        ++n;
        continue;
      }
      if (d->wild || (mods_.midas ? sameSuit(goldNo_, goldSuit(), p.suitNo, p.suit())
                                  : sameSuit(d->suitNo, d->suit, p.suitNo, p.suit())))
        ++n;
    }
    return n;
  }

  // Luck in order of weight: a forced hit wins, then fixed luck makes every unmarked slot miss,
  // then the generator decides. With none of these only a chance of 100 or more hits, which is
  // what a preview without a generator shows. A draw of 0.3 hits at 35 percent, since 30 < 35.
  bool chance(double pct, bool fixed, RandomHolder* rng) const {
    if (ctx_.lucky || fixed) return true;
    if (ctx_.fixedLuck) return false;
    if (rng) return nextRandom(*rng) * 100 < pct;
    return pct >= 100;
  }

  void record(Act& act, int action, const std::vector<LedgerEntry>& parts, double result) {
    if (!ctx_.explain) return;
    if (!act.why) act.why = Ledger{};
    auto& list = (*act.why)[kActions[action]];
    // The first amount for an action writes all its parts, leaving out those that change nothing
    // (+0 and x1), and closes with the rounded result. Later amounts add one line each, named
    // after their first part, because they are already rounded.
    if (list.empty()) {
      for (const auto& e : parts)
        if ((e.op == '+' && e.n != 0) || (e.op == 'x' && e.n != 1) || e.op == '=') list.push_back(e);
      list.push_back({"round", '=', result});
    } else if (result != 0 && !parts.empty()) {
      list.push_back({parts.front().id, '+', result});
    }
  }

  // A zero leaves no line, so callers need not test for it.
  void recordAdd(Act& act, int action, const std::string& id, double result) {
    if (result == 0) return;
    record(act, action, {{id, '+', result}}, result);
  }

  // One walk over the line in the order given. Facts that touch the whole line are gathered first,
  // then each position makes its act, and last come the steps that need every act's amounts.
  // `gone` holds slots that no longer fire, and `lineX` already includes the mirror's share.
  LineResult pass(const std::vector<int>& cells, bool back, double lineX, RandomHolder* rng, const std::set<int>& gone) {
    LineResult out;
    std::vector<Position> pos = positions(cells, gone);
    int n = static_cast<int>(pos.size());
    out.acts.reserve(pos.size());
    // The bet multiplies attack and guard but not coins; each amount below applies it for itself.
    const double k = ctx_.betX;

    // Line facts.
    bool bridge = mods_.bridge, sure = mods_.sureAll, jinx = false;
    double aim = 0, dbl = 0;
    std::set<std::string> suits;
    bool shatterLine = false;
    // These facts need a loop of their own: a jinx or a sure symbol at the end of the line also
    // governs the odds of the first one.
    for (int i = 0; i < n; ++i) {
      Position& p = pos[static_cast<std::size_t>(i)];
      if (!p.def) continue;
      int tier = p.copy->tierNumber();
      if (!mods_.suitRespin.empty()) suits.insert(p.suit());  // only a suit's respins read them
      for (const auto& w : p.def->words) {
        switch (w.word) {
          case Word::Bridge: bridge = true; break;
          case Word::Sure: sure = true; break;
          case Word::Jinx: jinx = true; break;
          case Word::Aim: aim += stepped(w, tier); break;
          case Word::Double: dbl += stepped(w, tier); break;
          case Word::Shatter: p.shatter *= stepped(w, tier); shatterLine = true; break;
          case Word::Multiply: p.multiply *= w.a; break;
          default: break;
        }
      }
      if (suitValue(mods_.suitSure, p.suit()) > 0) sure = true;
    }
    // Holds indexes along the pass, not cells. The ends may add -1 or n, which the walk never
    // looks up.
    std::set<int> hit;  // positions a bite or wreck breaks
    for (int i = 0; i < n; ++i) {
      const Position& p = pos[static_cast<std::size_t>(i)];
      if (p.def && p.def->has(Word::Bite)) {
        hit.insert(i - 1);
        hit.insert(i + 1);
      }
    }
    for (int i = 0; i < n; ++i) {
      const Position& p = pos[static_cast<std::size_t>(i)];
      if (!p.def) continue;
      double w = p.def->sum(Word::Wreck);
      if (w <= 0) continue;
      // Wrecks are drawn before the walk, ahead of any odds, and a certain one draws nothing.
      if (w >= 100 || mods_.sureAll || (rng && nextRandom(*rng) * 100 < w)) {
        hit.insert(i - 1);
        hit.insert(i + 1);
      }
    }
    double flush = 1;
    // Needs three or more positions, all filled and all of different suits: a flushX of 0.5 over
    // three suits gives 1.5. Under Midas every suit reads as gold, so it cannot happen.
    if (mods_.flushX > 0 && n >= 3) {
      std::set<std::string> distinct;
      bool all = true;
      for (const auto& p : pos) {
        all = all && p.def;
        if (p.def) distinct.insert(p.suit());
      }
      if (all && static_cast<int>(distinct.size()) == n) flush = mods_.flushX * n;
    }
    double chainX = ctx_.alone ? 1 : chainMultiplier(completeChain(pos, bridge), mods_);
    // The factor shared by the whole pass. It goes into every symbol's multiplier, the blank shots
    // and the volleys.
    double A = lineX * ctx_.comboX * flush * chainX;
    // The set makes a suit's respins count once a pass, however many of its symbols lie on the
    // line.
    for (const auto& suit : suits) out.respin += static_cast<int>(suitValue(mods_.suitRespin, suit));

    // The walk.
    int chainCount = 0;
    // Points into pos, as `herald` does, so pos must not grow or be reordered during the walk.
    const Position* chainSuit = nullptr;  // the position whose suit the chain follows
    double carried = 1, rally = 1;
    const Position* herald = nullptr;  // the eagle's position, and its factor
    double heraldBy = 1;
    bool hasPrevious = false;  // the last symbol that fired, for mimic
    Figures previous;
    for (int i = 0; i < n; ++i) {
      const Position& p = pos[static_cast<std::size_t>(i)];
      if (!p.def) {
        // Dust that fires nothing still needs an act when a modifier can break it, as the act is
        // what reports the break. Its amounts stay as a new act has them.
        if (p.dustCopy && p.copy && suitValue(mods_.brittle, p.copy->kind) > 0) {
          Act& act = out.acts.emplace_back();
          act.slot = p.slot;
          act.uid = p.copy->uid;
          act.kind = p.copy->kind;
          act.back = back;
          double chanceB = suitValue(mods_.brittle, p.copy->kind);
          act.broke = breakRoll(chanceB, rng);
        }
        // Each empty position shoots by itself and is rounded by itself. Under a bullet the other
        // positions are empty by rule, so they must not shoot.
        if (mods_.blankShot > 0 && mods_.bullet == 0) extraShoot_ += roundHalfUp(mods_.blankShot * k * A);
        // Without a bridge an empty position ends all that passes from one symbol to the next.
        // `rally` is left alone, as it lasts to the end of the pass.
        if (!bridge) {
          chainCount = 0;
          chainSuit = nullptr;
          carried = 1;
          herald = nullptr;
          hasPrevious = false;
        }
        continue;
      }
      const SymbolDef& d = *p.def;
      const SymbolInstance& copy = *p.copy;
      int tier = copy.tierNumber();
      auto uidKey = [&] { return std::to_string(copy.uid); };
      // A spent vein still fires, but as a bare symbol: its values fall to 1 and it loses its
      // tier, its buff and its stored vein.
      bool tapped = d.has(Word::Vein) && contains(ctx_.spent, copy.uid);

      // A wild joins any running chain, and a chain of wilds takes the suit of the first symbol
      // that has one: wild, gold, gold count 1, 2, 3, and an unrelated suit after them starts
      // again at 1.
      if (chainCount > 0 && (p.wild || !chainSuit || sameSuit(p, *chainSuit))) {
        ++chainCount;
      } else {
        chainCount = 1;
        chainSuit = nullptr;
      }
      if (!p.wild && !chainSuit) chainSuit = &p;

      // The grid's cells that count with this one: counted only when something reads them.
      std::optional<int> counted;
      auto board = [&] {
        if (!counted) counted = boardCount(p);
        return *counted;
      };
      // Others of its kind normally means the line's matching positions; `wideKin` reads the whole
      // grid in their place.
      int kinCount = 0;
      if (suitValue(mods_.wideKin, p.suit()) > 0) {
        kinCount = board();
      } else {
        for (int j = 0; j < n; ++j)
          if (j != i && matches(p, pos[static_cast<std::size_t>(j)])) ++kinCount;
      }
      // Added on top of the count above, so a wild on the line counts twice for such a suit.
      if (suitValue(mods_.gang, p.suit()) > 0)
        for (int j = 0; j < n; ++j)
          if (j != i && pos[static_cast<std::size_t>(j)].def && pos[static_cast<std::size_t>(j)].wild) ++kinCount;
      int others = 0;
      // Compares suit numbers alone, so linked suits still count as different here.
      for (int j = 0; j < n; ++j)
        if (j != i && pos[static_cast<std::size_t>(j)].def && pos[static_cast<std::size_t>(j)].suitNo != p.suitNo) ++others;
      double partners = suitValue(mods_.partner, p.suit()) * others;

      // Base addition, added up in ledger order.
      Parts baseParts(ctx_.explain);
      // Goes to every value the symbol makes: one that both shoots and guards gets the full
      // addition twice.
      double base = 0;
      auto addBase = [&](const char* id, double n) {
        base += n;
        baseParts.add(id, '+', n);
      };
      addBase("grown", static_cast<double>(copy.bonus));
      addBase("suit", suitValue(mods_.suitBoost, p.suit()));
      addBase("primed", static_cast<double>(ctx_.primed));
      addBase("haunt", -static_cast<double>(ctx_.beguiled));
      addBase("saw", mods_.saw * ctx_.sawn);
      addBase("wagon", mods_.wagon * ctx_.emptySlots);
      double posseX = suitValue(mods_.suitPosse, p.suit()) + mods_.posseAll;
      // The zero test saves counting the grid when no posse applies.
      addBase("posse", posseX * (posseX == 0 ? 0 : board()));
      for (const auto& w : d.words) {
        if (w.word == Word::Vein && !tapped) {
          // Veins and buffs are stored under the copy's uid as text, so two copies of one kind
          // keep separate amounts.
          auto v = ctx_.veins.find(uidKey());
          addBase("vein", v == ctx_.veins.end() ? 0.0 : v->second);
        } else if (w.word == Word::Kin) {
          addBase("kin", w.a * kinCount);
        } else if (w.word == Word::Posse) {
          addBase("posse", w.a * board());
        }
      }
      // Added to attack only. The divisions step down to whole numbers: 7 armor at one for every 3
      // gives 2.
      double edge = 0;
      if (double a = suitValue(mods_.armorShot, p.suit()); a > 0) edge += std::floor(ctx_.armor / a);
      edge += suitValue(mods_.boneyard, p.suit()) * ctx_.burnt;
      if (double g = suitValue(mods_.gilded, p.suit()); g > 0) edge += std::floor(ctx_.coins / g);
      // Percentage points for the ends of the pass. On a line of one position both apply, and in
      // the mirror pass the two ends change places.
      double extra = (i == 0 ? suitValue(mods_.firstAim, p.suit()) : 0) + (i == n - 1 ? suitValue(mods_.lastAim, p.suit()) : 0);
      bool fixed = ctx_.fixedLuck && ctx_.fixedLuck->count(p.slot);

      // Chances.
      bool oddsIn = false, oddsMissed = false, hasOdds = false;
      double luckyMult = 1;
      for (const auto& w : d.words) {
        if (w.word != Word::Odds) continue;
        hasOdds = true;
        // A jinx beats everything, even a sure line, and is tested first so that no draw is spent
        // on it. Each Odds word rolls for itself.
        bool in = !jinx && (sure || chance(w.a * mods_.luckX + aim + extra, fixed, rng));
        if (jinx) in = false;
        oddsIn = oddsIn || in;
      }
      if (hasOdds && !oddsIn) oddsMissed = true;
      // One hit is enough for every Odds word to multiply: words worth 2 and 3 give 6 even if a
      // single one came in.
      if (oddsIn) {
        for (const auto& w : d.words)
          if (w.word == Word::Odds) {
            double lx = suitValue(mods_.luckyX, p.suit());
            luckyMult *= lx > 0 ? lx : w.b;
          }
      }
      bool star = dbl > 0 && !jinx && (sure || chance(dbl * mods_.luckX + aim + extra, fixed, rng));
      // Exempt by the printed suit, not the effective one, so a "sin" symbol stays unbreakable in
      // this way even when Midas turns it gold.
      double glass = (mods_.fragileX == 1 || d.suit == "sin" || d.dust) ? 1 : mods_.fragileX;  // 1 unless fragile
      // Kept out of the multiplier `m` and applied to the finished amounts, so it also scales what
      // a mimic copies and what Lawful adds.
      double own = glass * (star ? 2 : 1);
      double breakChance = d.sum(Word::Brittle) + suitValue(mods_.brittle, copy.kind) + (p.wild ? mods_.brittleWilds : 0);
      // Drawn after the symbol's odds and star and before the next position's; moving it would
      // shift every later draw.
      bool brokeRoll = breakRoll(breakChance, rng);

      double othersF = 1, shatterOthers = 1, multiplyOthers = 1;
      // A symbol's pickaxe and multiplier act on the other positions, never on its own. A bonus
      // symbol takes neither.
      if (!d.bonus)
        for (int j = 0; j < n; ++j)
          if (j != i) {
            shatterOthers *= pos[static_cast<std::size_t>(j)].shatter;
            multiplyOthers *= pos[static_cast<std::size_t>(j)].multiply;
          }
      othersF = shatterOthers * multiplyOthers;
      // Only an odd line has a center: position 1 of three, none of four.
      double center = (n % 2 == 1 && i == n / 2) ? suitValue(mods_.centerX, p.suit(), 1) : 1;
      double bullet = mods_.bullet > 0 ? mods_.bullet : 1;
      double fuse = d.once ? mods_.fuseX : 1;
      double positionF = center * bullet * fuse;
      // The factor skips a symbol of the herald's own suit.
      double heraldX = (herald && herald->suitNo != p.suitNo) ? heraldBy : 1;
      // `alone` asks what the symbol makes by itself, so all that its neighbours bring becomes 1.
      double chainSym = ctx_.alone ? 1 : carried * heraldX * rally * othersF;
      double tierF = tapped ? 1 : tierMultiplier(tier);
      double m = chainSym * luckyMult * tierF * positionF * A;
      double boost = 0;
      if (d.stat >= 0 && !tapped) {
        int given = 0;  // most fights bloom nothing: no copy's id to write out then
        if (!ctx_.buffs.empty())
          if (auto b = ctx_.buffs.find(uidKey()); b != ctx_.buffs.end()) given = b->second;
        // Divided by the tier factor because the multiplier brings it back: a buff of 4 at a
        // factor of 2 is kept as 2 and ends up adding 4, not 8.
        boost = (mods_.buff + given) / tierF;
      }

      // The multiplier parts, for the ledger.
      Parts multParts(ctx_.explain);
      // These parts were left out of the multiplier when alone, so the ledger must leave them out
      // too.
      if (!ctx_.alone) {
        multParts.add("boost", 'x', carried);
        multParts.add("eagle", 'x', heraldX);
        multParts.add("rally", 'x', rally);
        multParts.add("multiplier", 'x', multiplyOthers);
        multParts.add("pickaxe", 'x', shatterOthers);
      }
      multParts.add("lucky", 'x', luckyMult);
      multParts.add("tier", 'x', tierF);
      multParts.add("center", 'x', center);
      multParts.add("bullet", 'x', bullet);
      multParts.add("fuse", 'x', fuse);
      multParts.add("flush", 'x', flush);
      multParts.add("cascade", 'x', ctx_.comboX);
      multParts.add("chain", 'x', chainX);
      // The mirror's lineX is a product already; it is split here into the charms' share and the
      // mirror's percentage.
      if (back) {
        multParts.add("charms", 'x', mods_.lineX);
        multParts.add("mirror", 'x', mods_.mirrorPct / 100);
      } else {
        multParts.add("charms", 'x', lineX);
      }

      // Written in place: the acts were reserved, one a position.
      Act& act = out.acts.emplace_back();
      act.slot = p.slot;
      act.uid = copy.uid;
      act.kind = copy.kind;
      act.chain = chainCount;
      act.mult = m;
      act.back = back;
      act.tierFactor = tierF;
      act.glass = glass;
      act.ownFactor = own;
      act.suit = p.suit();
      act.legendary = d.legendary;

      Figures made;
      // Turns one word's value into a rounded amount that is never below 0, even when the haunt
      // outweighs the rest. Value 3, base 1, multiplier 1.5 and bet 2 give 12 in attack, but 6 in
      // coins.
      auto contribute = [&](int action, double value, const std::string& valueId, double additions,
                            const Parts& addParts) {
        double betK = action == 2 ? 1 : k;
        double result = std::max(0.0, roundHalfUp((value + base + additions) * m * betK));
        made.of(action) += result;
        if (ctx_.explain) {
          std::vector<LedgerEntry> parts{{valueId, '+', value}};
          parts.insert(parts.end(), baseParts.list.begin(), baseParts.list.end());
          parts.insert(parts.end(), addParts.list.begin(), addParts.list.end());
          parts.insert(parts.end(), multParts.list.begin(), multParts.list.end());
          if (action != 2) parts.push_back({"bet", 'x', k});
          record(act, action, parts, result);
        }
      };
      for (const auto& w : d.words) {
        int action = -1;
        double value = 0;
        switch (w.word) {
          case Word::Shoot:
            action = 0;
            value = tapped ? 1 : w.a;
            break;
          case Word::Guard:
            action = 1;
            value = tapped ? 1 : w.a;
            break;
          case Word::Pays:
            action = 2;
            // A copy's own coin value grows with the tier factor. The word's value already steps
            // by tier, so the factor is divided out first: a = 2, b = 1 at tier 2 pays 4 before
            // other factors.
            value = tapped ? 1 : copy.coinValue ? *copy.coinValue : stepped(w, tier) / tierF;
            break;
          case Word::Bankroll:
            action = 0;
            // Cut to whole units before multiplying: 5 percent of 250 coins is 12.
            value = std::floor(ctx_.coins * w.a / 100);
            break;
          case Word::Harvest:
            action = 2;
            value = w.a * (1 + board());
            break;
          default:
            break;
        }
        if (action < 0) continue;
        // Buffs reach the symbol's main action only, so a second effect does not get them as well.
        bool isStat = d.stat == action;
        double additions = isStat ? boost : 0;
        Parts addParts(ctx_.explain);
        if (action == 0) {
          additions += edge + mods_.sharpen;
          addParts.add("edge", '+', edge);
          addParts.add("sharpen", '+', mods_.sharpen);
        } else if (action == 2) {
          additions += partners;
          addParts.add("partners", '+', partners);
        }
        if (isStat) addParts.add("buff", '+', boost);
        contribute(action, value, "base", additions, addParts);
      }
      // A symbol with no attack word still shoots its edge. Those with Shoot or Bankroll have had
      // it among their additions and would count it twice.
      if (edge > 0 && !d.has(Word::Shoot) && !d.has(Word::Bankroll)) {
        double r = std::max(0.0, roundHalfUp(edge * m * k));
        made.shoot += r;
        recordAdd(act, 0, "edge", r);
      }
      for (const auto& w : d.words)
        if (w.word == Word::Weakness) out.weakness += stepped(w, tier) * (m / tierF) * k;
      double spice = 0;
      for (const auto& w : d.words)
        if (w.word == Word::Spice) spice += w.a + w.b * (tapped ? 0 : tier);
      if (spice != 0) {
        // Paid for each matching symbol, so with none of its kin it adds nothing. The tier factor
        // is taken out, as the steps already count the tier.
        double r = std::max(0.0, roundHalfUp(spice * kinCount * (m / tierF) * k));
        made.shoot += r;
        recordAdd(act, 0, "spice", r);
      }
      if (double pct = suitValue(mods_.suitBankroll, p.suit()); pct > 0) {
        double r = roundHalfUp(std::floor(ctx_.coins * pct / 100) * m * k);
        made.shoot += r;
        recordAdd(act, 0, "lode", r);
      }
      // Coins become attack here and the coins are given up. The bet comes in now because coins
      // were made without it.
      if (double b = suitValue(mods_.bullion, p.suit()); b > 0 && made.pays > 0) {
        double r = roundHalfUp(made.pays * b * k);
        made.shoot += r;
        recordAdd(act, 0, "bullion", r);
        record(act, 2, {{"bullion", '=', 0}}, 0);
        made.pays = 0;
      }
      // Follows the bullion step, so coins that can become attack do so before Midas takes the
      // rest.
      if (mods_.midas && made.pays != 0) {
        record(act, 2, {{"midas", '=', 0}}, 0);
        made.pays = 0;
      }
      // Copies the finished amounts of the last symbol that fired, its glass and star included,
      // and a row of mimics passes on what it copied. As this comes after the bullion step, copied
      // coins stay coins.
      if (hasPrevious && (d.has(Word::Mimic) || suitValue(mods_.suitMimic, p.suit()) > 0)) {
        made.shoot += previous.shoot;
        made.guard += previous.guard;
        made.pays += previous.pays;
        for (int a = 0; a < 3; ++a) recordAdd(act, a, "mimic", previous.of(a));
      }
      double cost = d.sum(Word::Hex);
      if (oddsMissed) cost += suitValue(mods_.misfire, p.suit());
      if (mods_.idolShot > 0 && d.rarity == "cursed") {
        double r = roundHalfUp(mods_.idolShot * m * k);
        made.shoot += r;
        recordAdd(act, 0, "idol", r);
        // The idol trades the whole cost for a shot, the misfire's share included.
        cost = 0;
      }
      // Rounded up, so a cost never vanishes in the mirror while its percentage is above 0: 1 at
      // 50 percent stays 1.
      if (back) cost = std::ceil(cost * mods_.mirrorPct / 100);
      act.hex = static_cast<int>(cost);
      if (d.fires) fireVolley(*d.fires, k * A, p.slot, rng, jinx, sure, aim, out.volley);
      // Reads the attack made so far, mimicked and idol shots included, so it must follow every
      // step that adds to it. Attack from Gore comes later and is not copied.
      if (d.has(Word::Lawful)) {
        made.guard += made.shoot;
        recordAdd(act, 1, "lawful", made.shoot);
      }
      // The factors came after rounding, so they close each action's list instead of standing
      // among its multipliers.
      if (own != 1 && ctx_.explain && act.why) {
        for (auto& [name, list] : *act.why) {
          if (glass != 1) list.push_back({"fragile", 'x', glass});
          if (star) list.push_back({"star", 'x', 2});
        }
      }
      made.shoot *= own;
      made.guard *= own;
      made.pays *= own;
      act.amounts = made;
      out.rebate += static_cast<int>(suitValue(mods_.rebate, p.suit()));
      act.lucky = oddsIn || (star && made.any()) || d.has(Word::Gore);
      act.next = static_cast<int>(d.sum(Word::Next) + suitValue(mods_.prime, p.suit()));
      act.respin = static_cast<int>(d.sum(Word::Respin));
      act.grows = static_cast<int>(d.sum(Word::Grows) + suitValue(mods_.suitGrows, p.suit()));
      act.burnt = d.once;
      // A legendary symbol withstands pickaxes, bites and wrecks, but not its own break roll.
      act.broke = (shatterLine && !act.legendary) || brokeRoll || (hit.count(i) && !act.legendary);
      out.hex += act.hex;
      out.next += act.next;
      out.respin += act.respin;

      // A boost serves the next symbol that fires and no further; an empty position under a bridge
      // lets it wait.
      carried = 1;
      for (const auto& w : d.words)
        if (w.word == Word::Boost) carried *= w.a;
      if (double h = suitValue(mods_.herald, p.suit()); h > 0) herald = &p, heraldBy = h;
      else herald = nullptr;
      // Unlike a boost, a rally keeps multiplying for every later position, and starts only after
      // the symbol that brings it.
      for (const auto& w : d.words)
        if (w.word == Word::Rally) rally *= w.a;
      if (double r = suitValue(mods_.suitRally, p.suit()); r > 0) rally *= r;
      previous = made;
      hasPrevious = true;
    }

    // Volleys from modifiers fire once a line, so the mirror leaves them out; -1 says no symbol of
    // the line set them off.
    if (!back)
      for (const auto& id : mods_.volleys) fireVolley(id, k * A, -1, rng, jinx, sure, aim, out.volley);

    // Gore: attack from the guard made so far.
    double guardSoFar = 0;
    // Summed after the walk, so guard made further along the line counts as well. It is read once,
    // before any Gore attack is added.
    for (const auto& act : out.acts) guardSoFar += act.amounts.guard;
    for (auto& act : out.acts) {
      const SymbolDef* d = defs_[static_cast<std::size_t>(act.slot)];  // the act's own cell
      if (!d || !d->has(Word::Gore)) continue;
      double r = roundHalfUp(guardSoFar * act.tierFactor * act.ownFactor);
      act.amounts.shoot += r;
      act.gored = static_cast<int>(r);
      recordAdd(act, 0, "gore", r);
    }
    if (mods_.rearguardPct > 0) {
      // Counts this pass's attack, Gore included, with the blank shots so far. Each "desert" act
      // then gets the whole share, not a part of it. The guard added here comes too late to feed
      // Gore.
      double attack = extraShoot_;
      for (const auto& act : out.acts) attack += act.amounts.shoot;
      double r = roundHalfUp(attack * mods_.rearguardPct / 100);
      for (auto& act : out.acts)
        if (act.suit == "desert" && r != 0) {
          act.amounts.guard += r;
          recordAdd(act, 1, "rearguard", r);
        }
    }
    // Tested last, so a symbol whose only amount came from Gore or the rearguard can break too.
    // One that made nothing is spared.
    if (mods_.fragileBreakPct > 0)
      for (auto& act : out.acts)
        if (act.glass > 1 && !act.legendary && act.amounts.any()) {
          bool breaks = mods_.fragileBreakPct >= 100 || mods_.sureAll ||
                        (rng && nextRandom(*rng) * 100 < mods_.fragileBreakPct);
          if (breaks) act.broke = true;
        }
    // Counts kinds, not suits, and pays once a kind however many copies carry the word. The
    // forward pass alone does it, or a mirror would pay twice.
    if (!back && jackpots_) {
      std::map<std::string, int> kinds;
      for (const auto& p : pos)
        if (p.def) kinds[p.copy->kind] += 1;
      for (const auto& [kind, count] : kinds) {
        const SymbolDef* d = catalog_.symbol(kind);
        if (!d) continue;
        for (const auto& w : d->words) {
          if (w.word == Word::Jackpot) {
            // Flat pay stands apart from the totals, so neither bet nor multiplier touches it.
            if (count >= tuning.TRIPS) out.flat += static_cast<int>(w.a);
            else if (count == 2) out.flat += static_cast<int>(w.b);
          }
          if (w.word == Word::Lullaby) out.lull = std::max(out.lull, count >= tuning.TRIPS ? 2 : count == 2 ? 1 : 0);
        }
      }
    }
    return out;
  }

  // Whether the path is a line shape, found once for both passes.
  bool lineShape() const {
    // Remembered because both passes ask the same question of the same cells.
    if (!lineShape_) {
      int reels = rows_ > 0 ? static_cast<int>(grid_.size()) / rows_ : 0;
      lineShape_ = isLineShape(sorted_, {reels, rows_});
    }
    return *lineShape_;
  }

  // Certain and impossible breaks draw nothing. `sureAll` turns any chance above 0 into a break,
  // and without a generator an open chance holds.
  bool breakRoll(double chance, RandomHolder* rng) const {
    if (chance >= 100) return true;
    if (chance <= 0) return false;
    if (mods_.sureAll) return true;
    return rng && nextRandom(*rng) * 100 < chance;
  }

  bool completeChain(const std::vector<Position>& pos, bool bridge) const {
    if (pos.empty() || mods_.bullet > 0) return false;
    // A group needs no line shape, and `lineShaped` is the caller's word that the shape was
    // already checked.
    if (!ctx_.group && !ctx_.lineShaped && !lineShape()) return false;
    const Position* suit = nullptr;
    bool any = false;
    for (const auto& p : pos) {
      if (!p.def) {
        if (!bridge) return false;
        continue;
      }
      any = true;
      if (p.wild) continue;
      // Every suit is held against the first one that is not wild. A line of wilds alone is
      // complete; a bridged line with no symbol is not.
      if (!suit) suit = &p;
      else if (!sameSuit(p, *suit)) return false;
    }
    return any;
  }

  // Fires every copy of the kind on the grid, on the line or off it, broken or not. The shots
  // leave through `out`, not through the acts, so they are in no total here. `lineMult` already
  // holds the bet.
  void fireVolley(const std::string& kind, double lineMult, int from, RandomHolder* rng, bool jinx, bool sure,
                  double aim, std::vector<VolleyShot>& out) const {
    const SymbolDef* d = catalog_.symbol(kind);
    if (!d) return;
    for (int cell = 0; cell < static_cast<int>(grid_.size()); ++cell) {
      const Cell& c = grid_[static_cast<std::size_t>(cell)];
      if (!c || c->kind != kind) continue;
      int tier = c->tierNumber();
      std::string suit = mods_.midas ? "gold" : d->suit;
      bool in = false;
      for (const auto& w : d->words)
        if (w.word == Word::Odds) {
          bool hitChance = !jinx && (ctx_.lucky || sure ||
                                     (rng ? nextRandom(*rng) * 100 < w.a * mods_.luckX + aim : w.a * mods_.luckX + aim >= 100));
          in = in || hitChance;
        }
      double luckyMult = 1;
      if (in)
        for (const auto& w : d->words)
          if (w.word == Word::Odds) {
            double lx = suitValue(mods_.luckyX, suit);
            luckyMult *= lx > 0 ? lx : w.b;
          }
      double tierF = tierMultiplier(tier);
      double boost = 0;
      if (d->stat == 0) {
        auto b = ctx_.buffs.find(std::to_string(c->uid));
        boost = (mods_.buff + (b == ctx_.buffs.end() ? 0 : b->second)) / tierF;
      }
      double glass = (d->suit == "sin" || d->dust) ? 1 : mods_.fragileX;
      double sum = d->sum(Word::Shoot) + c->bonus + boost;
      VolleyShot shot;
      shot.slot = cell;
      shot.from = from;
      // Shoot 4 with a bonus of 1, no buff, all other factors 1 and a line multiplier of 2 shoots
      // 10.
      shot.shot = static_cast<int>(std::max(0.0, roundHalfUp(sum * luckyMult * tierF * lineMult * glass)));
      if (in) shot.lucky = luckyMult;
      out.push_back(shot);
    }
  }

  // Cuts the running sum, not each act, so rounding loses less than one point in all. Two acts of
  // 3 at 50 percent keep 1 and 2, where cutting each alone would keep 1 and 1.
  void guardCut(LineResult& result) {
    if (mods_.guardPct >= 100) return;
    double running = 0, before = 0;
    for (auto& act : result.acts) {
      running += act.amounts.guard;
      double floored = std::floor(running * mods_.guardPct / 100);
      double kept = floored - before;
      if (kept != act.amounts.guard) recordAdd(act, 1, "guard-cut", kept - act.amounts.guard);
      act.amounts.guard = kept;
      before = floored;
    }
    cutGuardTotal_ = before;
  }

  const Grid& grid_;
  int rows_;
  const ScoreContext& ctx_;
  const Modifiers& mods_;
  const Catalog& catalog_;
  const CellDefs& defs_;
  std::vector<int> sorted_;
  bool oneRow_ = false;
  bool jackpots_ = false;  // a symbol on the line pays for pairs and trips of its kind
  int goldNo_ = -1;        // Midas's suit's number, under Midas
  mutable std::optional<bool> lineShape_;
  // extraShoot_ collects blank shots over both passes, and cutGuardTotal_ is set by guardCut for
  // score() to read.
  double extraShoot_ = 0, cutGuardTotal_ = 0;
};

}  // namespace

// One entry a cell, in grid order, null where there is no symbol. The pointers lead into the
// catalog, so the list lasts only as long as it does, and it must be made anew when the grid
// changes.
CellDefs cellDefs(const Grid& grid, const Catalog& catalog) {
  CellDefs defs;
  defs.reserve(grid.size());
  for (const auto& cell : grid) defs.push_back(cell ? catalog.symbol(cell->kind) : nullptr);
  return defs;
}

// Looks the symbols up on every call; to score many lines on one grid, make the definitions once
// and call the other form.
LineResult scoreLine(const Grid& grid, const Path& path, int rows, const ScoreContext& context, const Catalog& catalog) {
  return scoreLine(grid, cellDefs(grid, catalog), path, rows, context, catalog);
}

// `defs` must come from this very grid, as cells are looked up in both by the same index.
LineResult scoreLine(const Grid& grid, const CellDefs& defs, const Path& path, int rows, const ScoreContext& context,
                     const Catalog& catalog) {
  Scorer scorer(grid, defs, path, rows, context, catalog);
  return scorer.score();
}

double chainMultiplier(bool complete, const Modifiers& mods) {
  return complete && !mods.flatChains ? tuning.CHAIN_X + mods.chainBonus : 1;
}

namespace {
struct ChainCell {
  const SymbolDef* def = nullptr;  // null: empty (Dust counted empty unless ghost)
  bool wild = false;
  const std::string* suit = nullptr;  // the effective suit, with a symbol
};

// Applies the same reading of Dust, Midas and `straight` as Scorer::positions, and the two must
// agree. It knows no bullet and no broken symbols; callers deal with the bullet themselves.
std::vector<ChainCell> chainCells(const CellDefs& defs, const Path& path, int rows, const Modifiers& mods,
                                  bool& oneRow) {
  int reels = rows > 0 ? static_cast<int>(defs.size()) / rows : 0;
  Path sorted = sortedByReel(path, {std::max(reels, 1), std::max(rows, 1)});
  oneRow = !sorted.empty();
  for (int cell : sorted) oneRow = oneRow && rows > 0 && cell % rows == sorted[0] % rows;
  std::vector<ChainCell> out;
  out.reserve(sorted.size());
  for (int cell : sorted) {
    ChainCell c;
    if (cell >= 0 && cell < static_cast<int>(defs.size())) {
      const SymbolDef* d = defs[static_cast<std::size_t>(cell)];
      if (d && (!d->dust || mods.ghost)) {
        c.def = d;
        c.suit = mods.midas ? &goldSuit() : &d->suit;
        c.wild = d->wild || (mods.ghost && d->dust) || (mods.straight && oneRow);
      }
    }
    out.push_back(c);
  }
  return out;
}
}  // namespace

// The chain test of the scoring pass for callers that need no score. A change to one belongs in
// the other, or the shown chain and the paid one would part.
bool isCompleteChain(const Grid& grid, const Path& path, int rows, const Modifiers& mods, bool group,
                     const Catalog& catalog) {
  if (path.empty() || mods.bullet > 0) return false;
  int reels = rows > 0 ? static_cast<int>(grid.size()) / rows : 0;
  if (!group && !isLineShape(path, {reels, rows})) return false;
  bool oneRow = false;
  auto cells = chainCells(cellDefs(grid, catalog), path, rows, mods, oneRow);
  bool bridge = mods.bridge;
  for (const auto& c : cells)
    if (c.def && c.def->has(Word::Bridge)) bridge = true;
  const std::string* suit = nullptr;
  bool any = false;
  for (const auto& c : cells) {
    if (!c.def) {
      if (!bridge) return false;
      continue;
    }
    any = true;
    if (c.wild) continue;
    if (!suit) suit = c.suit;
    else if (!suitsMatch(mods, *c.suit, *suit)) return false;
  }
  return any;
}

namespace {
// The suits a charge chain's cells give: none for a wild, `blank` (the blank
// suit) for an empty cell; none at all when two of them do not match.
std::optional<std::vector<const std::string*>> chargeSuits(const std::vector<ChainCell>& cells, const Modifiers& mods,
                                                           const std::string& blank) {
  std::vector<const std::string*> given;
  given.reserve(cells.size());
  for (const auto& c : cells) {
    if (!c.def) given.push_back(&blank);
    else if (!c.wild) given.push_back(c.suit);
  }
  for (const std::string* a : given)
    for (const std::string* b : given)
      if (!suitsMatch(mods, *a, *b)) return std::nullopt;
  return given;
}

// Whether the suits chargeSuits would give all match, without listing them.
bool chargeSuitsMatch(const std::vector<ChainCell>& cells, const Modifiers& mods, const std::string& blank) {
  auto given = [&](const ChainCell& c) -> const std::string* { return !c.def ? &blank : c.wild ? nullptr : c.suit; };
  for (const auto& x : cells)
    if (const std::string* a = given(x))
      for (const auto& y : cells)
        if (const std::string* b = given(y); b && !suitsMatch(mods, *a, *b)) return false;
  return true;
}

bool chargeChainOf(const std::vector<ChainCell>& cells, bool oneRow, const Modifiers& mods, const std::string& blank) {
  // Along one row under `straight` the suits do not matter, but every cell needs a symbol.
  // Otherwise an empty cell is no gap: it takes part as the blank suit.
  if (mods.straight && oneRow) {
    for (const auto& c : cells)
      if (!c.def) return false;
    return !cells.empty();
  }
  return chargeSuitsMatch(cells, mods, blank);
}

bool chargeChainOn(const CellDefs& defs, const Path& path, int rows, const Modifiers& mods, const std::string& blank) {
  bool oneRow = false;
  auto cells = chainCells(defs, path, rows, mods, oneRow);
  return chargeChainOf(cells, oneRow, mods, blank);
}

bool sinLineOn(const CellDefs& defs, const Path& path, int rows, const Modifiers& mods, const std::string& blank) {
  bool oneRow = false;
  auto cells = chainCells(defs, path, rows, mods, oneRow);
  if (!chargeChainOf(cells, oneRow, mods, blank)) return false;
  auto given = chargeSuits(cells, mods, blank);
  // A line of wilds alone gives no suits and so is no sin line, though it can be a charge chain.
  if (!given || given->empty()) return false;
  for (const std::string* s : *given)
    if (*s != blank) return false;
  return true;
}
}  // namespace

bool isChargeChain(const Grid& grid, const Path& path, int rows, const Modifiers& mods, const Catalog& catalog) {
  return chargeChainOn(cellDefs(grid, catalog), path, rows, mods, catalog.blankSuit());
}

bool isSinLine(const Grid& grid, const Path& path, int rows, const Modifiers& mods, const Catalog& catalog) {
  return sinLineOn(cellDefs(grid, catalog), path, rows, mods, catalog.blankSuit());
}

// Works on a copy: cells of blind reels are emptied there, so a preview counts them as empty and
// does not give away what they hold.
Grid visibleGrid(const Run& run) {
  Grid grid = run.grid;
  for (int cell = 0; cell < static_cast<int>(grid.size()); ++cell)
    if (run.rows > 0 && contains(run.fight.blind, cell / run.rows)) grid[static_cast<std::size_t>(cell)].reset();
  return grid;
}

ScoreContext scoreContextOf(const Run& run, const Catalog& catalog) {
  // A catalog without a modifiers function scores with the plain defaults.
  return scoreContextOf(run, catalog, catalog.modifiers ? catalog.modifiers(run) : Modifiers{});
}

// Gathers what scoring reads from the run. No generator is set here, so a caller that wants real
// rolls has to add one.
ScoreContext scoreContextOf(const Run& run, const Catalog& catalog, Modifiers mods) {
  ScoreContext ctx;
  ctx.mods = std::move(mods);
  Rig rig = rigOf(run, catalog);
  ctx.primed = run.fight.primed;
  ctx.beguiled = run.deals.haunt;
  ctx.coins = run.coins;
  ctx.armor = run.fight.armor;
  ctx.burnt = run.burnt;
  ctx.sawn = run.sawn;
  // Held at 0, so a run with more charms than slots does not turn the wagon's addition negative.
  ctx.emptySlots = std::max(0, tuning.MAX_CHARMS + rig.slots - static_cast<int>(run.charms.size()));
  ctx.betX = run.bet;
  ctx.comboX = (run.fight.combo.step > 0 ? cascadeMultiplier(run.fight.combo.step) : 1) *
               (run.lastStand && ctx.mods.deadSwitch > 0 ? ctx.mods.deadSwitch : 1);
  ctx.veins = run.fight.veins;
  ctx.buffs = run.fight.buffs;
  ctx.spent = run.fight.spent;
  Path line = practiceLine(run, catalog);
  if (!line.empty()) {
    // practiceLine gave a line, so this script exists and has as many rows as the run.
    const PracticeSpin* script = catalog.practiceSpin(run.spins);
    std::set<int> lucky;
    for (int row = 0; row < run.rows; ++row)
      for (int reel = 0; reel < run.reels; ++reel)
        if (script->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(reel)].lucky) lucky.insert(reel * run.rows + row);
    // Set even when no cell is marked lucky, since its presence is what makes the other odds miss.
    ctx.fixedLuck = lucky;
  }
  return ctx;
}

namespace {
// The charge a line adds on a grid as the player sees it (its symbols looked
// up), with the run's modifiers and charge size.
int chargeOn(const Run& run, const CellDefs& defs, const Path& path, const Modifiers& mods, int size,
             const std::string& blank) {
  if (mods.bullet > 0 && path.size() > 1) return 0;
  // A full charge gains nothing, and the subtraction below therefore stays above 0: size 5 with 2
  // charged gives 3 for a sin line.
  if (run.charge >= size) return 0;
  if (!chargeChainOn(defs, path, run.rows, mods, blank)) return 0;
  if (mods.confess > 0 && sinLineOn(defs, path, run.rows, mods, blank)) return size - run.charge;
  return 1;
}
}  // namespace

int chargeGain(const Run& run, const Path& path, const Catalog& catalog) {
  return chargeGain(run, path, catalog, catalog.modifiers ? catalog.modifiers(run) : Modifiers{});
}

int chargeGain(const Run& run, const Path& path, const Catalog& catalog, const Modifiers& mods) {
  return chargeOn(run, cellDefs(visibleGrid(run), catalog), path, mods, chargeSize(rigOf(run, catalog)),
                  catalog.blankSuit());
}

// Does the work that all lines share once, so a search can try many cheaply. A change to the fight
// or the grid afterwards needs a new previewer.
LinePreviewer::LinePreviewer(const Run& run, const Catalog& catalog)
    : run_(run),
      catalog_(catalog),
      ctx_(scoreContextOf(run, catalog)),
      grid_(visibleGrid(run)),
      defs_(cellDefs(grid_, catalog)),
      blankSuit_(catalog.blankSuit()),
      chargeSize_(chargeSize(rigOf(run, catalog))) {
  ctx_.lineShaped = true;  // every path previewed is checked to be a valid line first
}

std::optional<LinePreview> LinePreviewer::preview(const Path& path) const {
  // This test backs the lineShaped promise made in the constructor; without it a broken shape
  // could be paid as a chain.
  if (!isValidLine(run_, path, catalog_, ctx_.mods)) return std::nullopt;
  LineResult result = scoreLine(grid_, defs_, path, run_.rows, ctx_, catalog_);
  LinePreview preview;
  preview.totals = result.totals;
  preview.weakness = result.weakness;
  preview.hex = result.hex;
  preview.charge = chargeOn(run_, defs_, path, ctx_.mods, chargeSize_, blankSuit_);
  preview.charges = preview.charge > 0;
  preview.lull = result.lull;
  return preview;
}

// The cheaper form for a search: it leaves out the charge, which would walk the line again.
std::optional<Amounts> LinePreviewer::totals(const Path& path) const {
  if (!isValidLine(run_, path, catalog_, ctx_.mods)) return std::nullopt;
  return scoreLine(grid_, defs_, path, run_.rows, ctx_, catalog_).totals;
}

std::optional<LinePreview> linePreview(const Run& run, const Path& path, const Catalog& catalog) {
  return LinePreviewer(run, catalog).preview(path);
}

namespace {
Amounts rounded(const Figures& f) {
  return {static_cast<int>(roundHalfUp(f.shoot)), static_cast<int>(roundHalfUp(f.guard)), static_cast<int>(roundHalfUp(f.pays))};
}
}  // namespace

// Finds for each cell the least and the most it can make over all line shapes, whether or not this
// turn allows them. The low side counts the symbol alone with open odds missing, the high side
// takes every odds as a hit with its neighbours helping.
std::vector<CellRange> cellRanges(const Run& run, const Catalog& catalog) {
  int cells = run.reels * run.rows;
  std::vector<CellRange> ranges(static_cast<std::size_t>(cells));
  Grid grid = visibleGrid(run);
  // The acts' slots index `ranges`, so a grid of another size returns the untouched ranges.
  if (static_cast<int>(grid.size()) != cells) return ranges;
  ScoreContext low = scoreContextOf(run, catalog);
  low.fixedLuck.reset();
  low.alone = true;
  ScoreContext high = scoreContextOf(run, catalog);
  high.fixedLuck.reset();
  high.lucky = true;
  std::vector<bool> seen(static_cast<std::size_t>(cells), false);
  for (const Path& line : allLines({run.reels, run.rows})) {
    LineResult lo = scoreLine(grid, line, run.rows, low, catalog);
    LineResult hi = scoreLine(grid, line, run.rows, high, catalog);
    for (const auto& act : lo.acts) {
      // Mirror acts share a slot with the forward ones and would pull the low down with their
      // smaller share.
      if (act.back) continue;
      auto& r = ranges[static_cast<std::size_t>(act.slot)];
      Amounts a = rounded(act.amounts);
      if (!seen[static_cast<std::size_t>(act.slot)]) {
        r.low = a;
        r.hex = act.hex;
        const SymbolDef* d = catalog.symbol(act.kind);
        r.odds = d && d->has(Word::Odds);
        r.fired = true;
      } else {
        r.low = {std::min(r.low.shoot, a.shoot), std::min(r.low.guard, a.guard), std::min(r.low.pays, a.pays)};
      }
    }
    for (const auto& act : hi.acts) {
      if (act.back) continue;
      auto& r = ranges[static_cast<std::size_t>(act.slot)];
      Amounts a = rounded(act.amounts);
      if (!seen[static_cast<std::size_t>(act.slot)]) r.high = a;
      else r.high = {std::max(r.high.shoot, a.shoot), std::max(r.high.guard, a.guard), std::max(r.high.pays, a.pays)};
    }
    // Marked after both loops: done inside the first, the high side would compare its first amount
    // with the default instead of taking it.
    for (const auto& act : lo.acts)
      if (!act.back) seen[static_cast<std::size_t>(act.slot)] = true;
  }
  return ranges;
}

std::vector<LineCellRange> lineRanges(const Run& run, const Path& path, const Catalog& catalog) {
  std::vector<LineCellRange> out;
  ScoreContext ctx = scoreContextOf(run, catalog);
  if (!isValidLine(run, path, catalog, ctx.mods)) return out;
  Grid grid = visibleGrid(run);
  ScoreContext high = ctx;
  high.lucky = true;
  // The low side keeps a practice spin's fixed luck, so a marked cell shows its hit in both
  // figures.
  LineResult lo = scoreLine(grid, path, run.rows, ctx, catalog);
  LineResult hi = scoreLine(grid, path, run.rows, high, catalog);
  bool anyDouble = false;
  for (const auto& act : lo.acts)
    if (const SymbolDef* d = catalog.symbol(act.kind); d && d->has(Word::Double)) anyDouble = true;
  // Both results come from the same line, so acts pair by index; where the high one has no such
  // act, the low figure stands in.
  for (std::size_t i = 0; i < lo.acts.size(); ++i) {
    const Act& a = lo.acts[i];
    LineCellRange r;
    r.slot = a.slot;
    r.low = rounded(a.amounts);
    r.high = i < hi.acts.size() ? rounded(hi.acts[i].amounts) : r.low;
    r.hex = a.hex;
    const SymbolDef* d = catalog.symbol(a.kind);
    // A Double anywhere on the line can double any of its symbols, which makes every cell's amount
    // uncertain.
    r.chance = anyDouble || (d && d->has(Word::Odds));
    out.push_back(r);
  }
  return out;
}

// Gives one link for each step of the path, in path order, so a path of n cells gives n - 1 and a
// shorter one than two gives none.
std::vector<LinkState> linkStates(const Run& run, const Path& path, const Catalog& catalog) {
  std::vector<LinkState> out;
  if (path.size() < 2) return out;
  ScoreContext ctx = scoreContextOf(run, catalog);
  // A path still being drawn has too few cells for a line shape; as a group it can count as a
  // chain all the same.
  ctx.group = true;
  Grid grid = visibleGrid(run);
  LineResult result = scoreLine(grid, path, run.rows, ctx, catalog);
  auto actAt = [&](int cell) -> const Act* {
    for (const auto& act : result.acts) {
      if (act.back || act.slot != cell) continue;
      const SymbolDef* d = catalog.symbol(act.kind);
      if (d && d->dust && !ctx.mods.ghost) return nullptr;  // written only for its break roll
      return &act;
    }
    return nullptr;
  };
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    int b = path[i + 1];
    const Act* fa = actAt(path[i]);
    const Act* fb = actAt(b);
    double boost = 1;
    if (fa) {
      const SymbolDef* d = catalog.symbol(fa->kind);
      for (const auto& w : d->words)
        if (w.word == Word::Boost) boost *= w.a;
      // Shows the factor the walk would pass on, which a herald gives only to another suit.
      if (fb && fa->suit != fb->suit) {
        double h = suitValue(ctx.mods.herald, fa->suit);
        if (h > 0) boost *= h;
      }
    }
    LinkState link;
    if (fa && fb) {
      // A count above 1 means the symbol joined the chain before it instead of starting its own.
      link.state = fb->chain > 1 ? "carries" : "none";
      link.boost = boost;
    } else {
      const Act* earlier = nullptr;
      const Act* later = nullptr;
      // Takes the nearest firing symbols on each side of the gap: the first loop keeps the last
      // one it finds, the second stops at its first.
      for (std::size_t j = 0; j <= i; ++j)
        if (const Act* x = actAt(path[j])) earlier = x;
      for (std::size_t j = i + 1; j < path.size() && !later; ++j)
        if (const Act* x = actAt(path[j])) later = x;
      // Counts that run on across the gap, such as 1 and then 2, mean the chain was bridged; a
      // restart at 1 means it broke.
      if (earlier && later && later->chain == earlier->chain + 1) {
        link.state = "carries";
        link.boost = 1;
        bool inside = b >= 0 && b < static_cast<int>(grid.size());
        link.over = !inside || !grid[static_cast<std::size_t>(b)] || !fb;
        link.suit = later->suit;
      } else {
        link.state = "breaks";
        link.boost = fb ? boost : 1;
      }
    }
    out.push_back(link);
  }
  return out;
}

}  // namespace jamboree::rules
