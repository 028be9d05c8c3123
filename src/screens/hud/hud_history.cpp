/*
 * Lays a logged fight over bindings that hudTree has already filled: a key set here replaces the
 * live value, and a key left alone keeps it. overlayHistory reads the turn log and the summary,
 * then settles whether the page is the whole fight's table or one turn's receipt. That one choice
 * drives the topper, the purse, the health bar, the bounty and the rows put in the "turns" and
 * "foot" slots. The helpers above it turn a number into its text and a state word, both from the
 * same sign.
 */
#include "screens/hud/hud_history.hpp"

#include <algorithm>
#include <cmath>

#include "rules/fight/fight.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::none;
using decl::Use;
using decl::use;

namespace {

// Arguments are health, not damage, so a loss reads as a plain number and a gain gets a plus: 30
// to 18 gives "12", 18 to 30 gives "+12".
std::string damageText(int before, int after) {
  if (before == after) return "\u2014";
  return before > after ? std::to_string(before - after) : "+" + std::to_string(after - before);
}

std::string changeState(long n) { return n > 0 ? "up" : n < 0 ? "down" : "even"; }

// The arrow carries the sign, so a negative number is negated before withCommas, which would
// otherwise add its own minus: -1500 becomes a down arrow and "1,500".
std::string arrowText(long n) {
  return n > 0 ? "\u25b2" + withCommas(n) : n < 0 ? "\u25bc" + withCommas(-n) : std::string("\u00b10");
}

// Binds the row's whole set of keys, with blanks for those a receipt has no use for. The state
// gets "paper " in front, so a caller passing "up total" ends with "paper up total".
Use receipt(const std::string& key, const std::string& label, const std::string& value, const std::string& state,
            const std::string& unit, const std::string& note = "") {
  return use("receipt-row", {{"key", key}, {"state", "paper " + state}, {"icon", ""}, {"label", label}, {"best", ""},
                             {"tag", ""}, {"sum", ""}, {"note", note}, {"value", value}, {"unit", unit}});
}

// An id that is not in the table is shown as it stands, so a new coin source still gets a readable
// row.
std::string sourceLabel(const std::string& id) {
  static const std::map<std::string, std::string> names{{"spin", "SPIN"},     {"line", "LINE"},   {"bonus", "BONUS"},
                                                        {"curse", "CURSES"},  {"stolen", "STOLEN"}, {"spare", "SPARE GUARD"},
                                                        {"charms", "CHARMS"}, {"income", "TRAIL INCOME"}};
  auto it = names.find(id);
  return it != names.end() ? it->second : id == "other" ? "OTHER" : id;
}

}  // namespace

// in.ui.history must be set, as it is dereferenced without a test; hudTree calls this only when it
// is. The tap handlers keep a reference to act, so act has to outlive the tree built from these
// bindings.
void overlayHistory(const HudInput& in, const HudActions& act, decl::Bindings& b, decl::Slots& slots) {
  const rules::HistoryView& h = *in.ui.history;
  // fightLog gives a pointer that may be null; the static empty list gives the turns reference
  // something lasting to bind to in that case.
  const std::vector<rules::TurnLog>* log = rules::fightLog(in.run, h.fight);
  static const std::vector<rules::TurnLog> noTurns;
  const std::vector<rules::TurnLog>& turns = log ? *log : noTurns;
  const rules::FightSummary summary = rules::fightSummary(in.run, h.fight);
  const int count = static_cast<int>(turns.size());
  // An empty log forces the table even when one turn was asked for, which keeps the turns[t]
  // lookups below within the list.
  const bool table = h.all || count == 0;
  // With five turns a request for turn 9 lands on index 4. With none the upper bound is raised
  // from -1 to 0, because std::clamp needs its bounds in order.
  const int t = std::clamp(h.turn, 0, std::max(0, count - 1));
  const bool ended = in.run.phase == "lost" || in.run.phase == "won";

  b["historyShown"] = true;
  b["topperLabel"] = table ? std::string("THE FIGHT") : "TURN " + std::to_string(t + 1) + " / " + std::to_string(count);
  b["topperCaption"] = table ? decl::Value(h.fight ? "BROUGHT DOWN" : ended ? (in.run.abandoned.value_or(false) ? "GAVE UP" : "BUSTED") : "IN PROGRESS")
                             : decl::Value(none);
  // The purse and its change.
  long coins = 0, change = 0;
  int hpAfter = 0, hpBefore = 0, maxHp = 1;
  if (count > 0) {
    if (table) {
      // Opening coins plus the net, so the purse and its arrow agree: 200 at the start and a net
      // of 350 read as 550.
      coins = turns.front().before.coins + summary.net;
      change = summary.net;
      // Equal values make the health text below read "now / max" and leave no ghost behind the
      // fill.
      hpAfter = hpBefore = turns.back().after.hp;
      maxHp = std::max(1, turns.back().maxHp);
    } else {
      const rules::TurnLog& turn = turns[static_cast<std::size_t>(t)];
      coins = turn.after.coins;
      change = turn.after.coins - turn.before.coins;
      hpAfter = turn.after.hp;
      hpBefore = turn.before.hp;
      // At least 1, because the fractions below divide by it.
      maxHp = std::max(1, turn.maxHp);
    }
  }
  b["coins"] = withCommas(coins);
  b["coinsState"] = coins >= 1000 ? "long" : coins >= 100 ? "wide" : "";
  b["purseDelta"] = arrowText(change);
  b["purseDeltaState"] = changeState(change);
  b["hpFill"] = static_cast<double>(hpAfter) / maxHp;
  // The larger of the two, so a heal from 20 to 26 puts the ghost level with the fill instead of
  // short of it.
  b["hpGhost"] = static_cast<double>(std::max(hpAfter, hpBefore)) / maxHp;
  b["hpGuardBase"] = 0.0;
  b["hpGuardTop"] = 0.0;
  b["hp"] = hpBefore > hpAfter ? std::to_string(hpBefore) + " \u2192 " + std::to_string(hpAfter)
                               : std::to_string(hpAfter) + " / " + std::to_string(maxHp);
  const double share = static_cast<double>(hpAfter) / maxHp;
  // The bounds themselves fall to the lower state: 25 of 50 is "mid", and a quarter exactly is
  // "low".
  b["hpState"] = share > 0.5 ? "" : share > 0.25 ? "mid" : "low";
  if (count > 0) {
    // A finished fight's table shows what was paid; otherwise the bounty after the last turn, or
    // after the turn being read. With no turns the live bounty from hudTree stays in place.
    const int bounty = table && h.fight ? summary.paid : turns[static_cast<std::size_t>(table ? count - 1 : t)].after.bounty;
    b["bounty"] = bounty > 0 ? withCommas(bounty) : std::string("\u2014");
    b["bountyState"] = table && h.fight ? "paid" : bounty > 0 ? "" : "none";
  }
  // Hidden while reading: the intent, shields, badges.
  b["intentShown"] = false;
  b["mineShield"] = none;
  b["weak"] = none;
  b["status"] = none;
  b["openBadge"] = none;
  b["vigState"] = "";
  b["lastSpin"] = false;
  b["projShown"] = false;
  b["hitTally"] = none;
  b["tallyCheer"] = none;
  b["tallyState"] = "";
  b["sideShown"] = false;
  b["spinLabel"] = "BACK";
  b["spinSub"] = h.fight ? "TO THE MAP" : ended ? "TO THE RESULTS" : "TO THE FIGHT";
  b["spinState"] = "back";
  b["go"] = act.closeHistory ? handler(act.closeHistory) : decl::Value(none);
  for (const char* live : {"faceTap", "hpTap", "bountyTap", "topperTap", "intentTap", "coinsTap"}) b[live] = none;
  // The action is tested when the tap comes, since calling an empty std::function throws.
  b["historyPrev"] = handler([&act] { if (act.historyStep) act.historyStep(-1); });
  b["historyNext"] = handler([&act] { if (act.historyStep) act.historyStep(1); });
  b["rail"] = std::string();

  std::vector<Use> rows, foot;
  if (table) {
    rows.push_back(use("history-row", {{"key", "head"}, {"state", "head"}, {"n", "TURN"}, {"coins", "COINS"}, {"coinsState", ""},
                                       {"hp", "DMG"}, {"hpState", ""}, {"tap", none}}));
    for (int i = 0; i < count; ++i) {
      const rules::TurnLog& turn = turns[static_cast<std::size_t>(i)];
      const long c = turn.after.coins - turn.before.coins;
      rows.push_back(use("history-row", {{"key", "t" + std::to_string(i)},
                                         {"state", ""},
                                         {"n", std::to_string(turn.turn)},
                                         {"coins", signedText(c)},
                                         {"coinsState", changeState(c)},
                                         {"hp", damageText(turn.before.hp, turn.after.hp)},
                                         {"hpState", ""},
                                         {"tap", handler([&act, i] { if (act.chooseTurn) act.chooseTurn(i); })}}));
    }
    if (h.fight && summary.paid != 0)
      foot.push_back(use("history-pay", {{"key", "paid"}, {"name", "PAID"}, {"coins", signedText(summary.paid)}, {"coinsState", "up"}}));
    // Compares the first turn's opening health with the last turn's closing health, so heals
    // cancel out: 50 to 30 and back to 40 shows 10.
    const int first = count > 0 ? turns.front().before.hp : 0, last = count > 0 ? turns.back().after.hp : 0;
    foot.push_back(use("history-row", {{"key", "net"}, {"state", "shown"}, {"n", "NET"}, {"coins", signedText(summary.net)},
                                       {"coinsState", changeState(summary.net)}, {"hp", damageText(first, last)}, {"hpState", ""},
                                       {"tap", none}}));
  } else {
    const rules::TurnLog& turn = turns[static_cast<std::size_t>(t)];
    // A running number makes the keys differ even if one source id appears twice in the turn.
    int i = 0;
    for (const auto& c : turn.coins)
      rows.push_back(receipt("c" + std::to_string(i++), sourceLabel(c.id), signedText(c.n), changeState(c.n), "ui-coin"));
    if (turn.coins.empty()) rows.push_back(receipt("c", "COINS", "\u00b10", "even", "ui-coin"));
    int damage = 0, shot = 0, blocked = 0, guard = 0;
    bool hit = false;
    for (const auto& p : turn.plays) {
      if (p.hit) {
        // True once some hit took health. A shot of 8 that was wholly blocked leaves it false, so
        // the receipt shows "SHOT 8" in place of the damage and guard rows.
        hit = hit || p.hit->damage > 0;
        damage += p.hit->damage;
        blocked += p.hit->blocked;
        shot += p.hit->shot;
      }
      // Each slot is rounded before it is added, so 1.5 and 1.5 would count as 4, not 3.
      for (const auto& s : p.slots) guard += static_cast<int>(std::lround(s.guard));
      guard += p.extra.guard;
    }
    if (hit) {
      rows.push_back(receipt("dmg", "DAMAGE", damage > 0 ? std::to_string(damage) : "\u2014", "", "symbol-six-shooter"));
      if (blocked > 0) rows.push_back(receipt("blk", "THEIR GUARD", "\u2212" + std::to_string(blocked), "", "ui-shield"));
    } else if (shot > 0) {
      rows.push_back(receipt("shot", "SHOT", std::to_string(shot), "", "symbol-six-shooter"));
    }
    if (guard != 0) rows.push_back(receipt("guard", "GUARD", std::to_string(guard), "", "ui-shield"));
    for (const auto& bonus : turn.bonuses) {
      // Zero totals are left out, giving a note such as "Shot 12 · Coins 30", or "nothing" when
      // all three are zero.
      std::vector<std::string> parts;
      if (bonus.totals.shoot) parts.push_back("Shot " + std::to_string(bonus.totals.shoot));
      if (bonus.totals.guard) parts.push_back("Guard " + std::to_string(bonus.totals.guard));
      if (bonus.totals.pays) parts.push_back("Coins " + std::to_string(bonus.totals.pays));
      std::string note;
      for (const auto& p : parts) note += (note.empty() ? "" : " \u00b7 ") + p;
      rows.push_back(receipt("b" + bonus.id, bonus.id, "", "", "", note.empty() ? "nothing" : note));
    }
    const long c = turn.after.coins - turn.before.coins;
    foot.push_back(receipt("net", "NET", signedText(c), changeState(c) + " total", "ui-coin"));
  }
  slots["turns"] = std::move(rows);
  slots["foot"] = std::move(foot);
}

}  // namespace jamboree::screens
