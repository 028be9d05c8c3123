/*
 * Builds the fight HUD as one tree of bindings and slots from the run, the UI store and the
 * content. hudTree first has figuresOf work out health, guard, coins and the picked line's
 * forecast, then hands those figures to the button, the rail and the help card so that they agree
 * within a refresh. Outside a reveal the figures follow the rules' state; while one plays they
 * follow what the show has tallied so far. HudMemory carries the fired line's notes and the
 * last-spin mark from one refresh to the next. An open history is laid over the finished bindings
 * at the end.
 */
#include "screens/hud/hud_screen.hpp"

#include "screens/hud/hud_history.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "content/cards.hpp"
#include "content/charm_modifiers.hpp"
#include "content/charms.hpp"
#include "content/symbols.hpp"
#include "content/trophies.hpp"
#include "rules/fight/fight.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/line/path.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/machine.hpp"
#include "rules/machine/rig.hpp"
#include "rules/tuning.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::none;
using decl::Use;
using decl::use;
using rules::Json;

// A missing bonus and an unknown id both end at titles.end(), so either reads as the plain
// "BONUS". A new bonus needs an entry here and one in the rail's own table in bonusRail, where the
// words can differ.
std::string bonusTitle(const std::optional<std::string>& bonus) {
  static const std::map<std::string, std::string> titles{
      {"stampede", "STAMPEDE"}, {"buffalo-spin", "SPIN"}, {"buffalo-blast", "BLAST"}, {"buffalo-hunt", "HUNT"},
      {"gold-rush", "RUSH"},    {"quick-draw", "SHOWDOWN"}, {"big-sky", "STARGAZE"},  {"drop", "DROP"},
      {"buffalo-jump", "JUMP"}};
  const auto title = bonus ? titles.find(*bonus) : titles.end();
  return title != titles.end() ? title->second : std::string("BONUS");
}

// Groups digits in threes from the right: a comma goes before digit i when the count of digits
// from i on is a multiple of 3. For 12345, i = 2 leaves three digits, which gives 12,345. The i >
// 0 test keeps 123456 from starting with a comma. The sign goes on last so that it isn't counted
// as a digit.
std::string withCommas(long n) {
  std::string digits = std::to_string(std::labs(n)), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return (n < 0 ? "\u2212" : "") + out;
}

// Zero is answered first because it takes neither sign. The rest passes the magnitude to
// withCommas, which would otherwise add a second minus: -1200 gives one minus and 1,200.
std::string signedText(long n) {
  if (n == 0) return "\u00b10";
  return (n > 0 ? "+" : "\u2212") + withCommas(std::labs(n));
}

namespace {

// From this design width the HUD stands in a column at the left and the machine takes the room beside it.
constexpr float kWideHudPx = 760;

// The cast matters: std::toupper is undefined for negative values, and bytes of UTF-8 text can be
// negative as plain char. It works byte by byte, so in the C locale only ASCII letters change.
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Empty parts are skipped along with their separator, so callers can list conditional parts as ""
// and still get clean text: {"", "HIT 12", "+5 COINS"} has one dot in it. State strings use the
// same function with a space as the separator.
std::string joined(const std::vector<std::string>& parts, const std::string& by = " \u00b7 ") {
  std::string out;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    out += (out.empty() ? "" : by) + p;
  }
  return out;
}

// The phases in which the HUD stands on its own account. hudTree also shows it during a reveal or
// an open history, whatever the phase.
bool fightPhase(const std::string& p) {
  return p == "spin" || p == "line" || p == "bonus" || p == "wheel" || p == "lost" || rules::isBonusGamePhase(p);
}

std::string plural(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the HUD works out once per refresh.
struct Figures {
  // maxHp starts at 1 and figuresOf keeps it at 1 or more, because hudTree divides by it for the
  // health bar.
  int coins = 0, hp = 0, maxHp = 1;
  int after = 0;        // health after the picked line (H)
  int theirGuard = 0;   // G
  int chewed = 0;       // C
  int mine = 0;         // your guard
  // True exactly when `outcome` is set: the picked cells form a valid line and the rules could
  // play the turn ahead.
  bool lineReady = false;
  std::optional<rules::TurnOutcome> outcome;
  // Asked for with any picked cells, even an unfinished line, so a preview alone doesn't mean the
  // line can be fired; `lineReady` tells that.
  std::optional<rules::LinePreview> preview;
};

Figures figuresOf(const HudInput& in) {
  const rules::Run& run = in.run;
  const rules::UiState& ui = in.ui;
  Figures f;
  f.maxHp = std::max(1, run.fight.maxHp.value_or(run.fight.hp));
  const Json* extra = ui.tallyExtra ? &*ui.tallyExtra : nullptr;
  // During a reveal the run may already hold the turn's result, so the figures start from what the
  // first event recorded and add what the show has counted: 50 coins at the start and a tally of
  // 12 read as 62. If that event lacks either figure, both fall back to the run's own values.
  if (ui.revealing && !run.events.empty() && run.events.front().contains("coins") && run.events.front().contains("hp")) {
    f.coins = run.events.front()["coins"].get<int>() + ui.tally.coins;
    f.hp = std::max(0, run.events.front()["hp"].get<int>() + ui.tally.hp);
  } else {
    f.coins = run.coins;
    f.hp = std::max(0, run.fight.hp);
  }
  const rules::Modifiers mods = rules::modifiersOf(run, in.catalog);
  const bool bonusGame = rules::isBonusGamePhase(run.phase);
  // The preview comes before the validity test so that a half-picked line already shows its
  // yields. The outcome is worked out only for a valid line, and the fire button, the health
  // forecast and the notes all wait for it.
  if (run.phase == "line" && !ui.revealing && !ui.line.empty()) {
    f.preview = rules::linePreview(run, ui.line, in.catalog);
    if (rules::isValidLine(run, ui.line, in.catalog, mods)) {
      f.outcome = rules::turnPreview(run, ui.line, in.catalog);
      f.lineReady = f.outcome.has_value();
    }
  }
  // Their guard has four sources, tried in this order: none in a bonus game, the show's own count
  // in a reveal, the forecast turn once a line is ready, and otherwise the sum of the guard moves
  // they intend, so moves of 3 and 5 give 8.
  if (bonusGame) f.theirGuard = 0;
  else if (ui.revealing) f.theirGuard = extra ? extra->value("enemyGuard", 0) : 0;
  else if (f.outcome) f.theirGuard = f.outcome->guard;
  else {
    for (const auto& m : rules::intent(run, in.catalog).moves)
      if (m.kind == "guard") f.theirGuard += m.amount;
  }
  f.after = f.hp;
  if (f.outcome) f.after = std::max(0, f.outcome->hpAfterLine);
  // Capped at the guard there is: shots that use 8 against a guard of 5 chew 5. Without the cap
  // the guard band on the health bar would end below its own base.
  f.chewed = f.outcome ? std::min(f.theirGuard, f.outcome->used) : 0;
  const int banked = run.fight.combo.guard + run.fight.armor;
  // Combo guard and armor add up to your shield outside a reveal; during one the show's count
  // stands in for them, and a bonus game shows none. The cap applies whichever source is used.
  f.mine = std::min(rules::tuning.GUARD_MAX, bonusGame ? 0 : ui.revealing ? (extra ? extra->value("guard", 0) : 0) : banked);
  return f;
}

// Kinds other than steal, guard and heal share the look "other". The length is measured in bytes,
// and a label becomes "long" from the ninth on.
Use moveUse(const std::string& kind, const std::string& label) {
  std::string cls = kind == "steal" || kind == "guard" || kind == "heal" ? kind : "other";
  if (label.size() > 8) cls += " long";
  return use("move", {{"key", kind + label}, {"kind", cls}, {"label", upper(label)}});
}

// The big button: label, sub-line, state, and whether a tap does anything.
struct GoButton {
  std::string label, sub, state;
  // Separate from the look: a state of "off" only dims the button, and with `taps` left true it
  // still calls act.go. Set it to false to take the handler away, as hudTree does on reading it.
  bool taps = true;
};

bool automaticBonus(const std::string& phase) {
  return phase == "stampede" || phase == "gold-rush" || phase == "buffalo-jump";
}

// Gives the word alone, unlike plural, because the button draws the number as its label and the
// word as its sub-line.
std::string unitWords(int n, const std::string& one, const std::string& many) { return n == 1 ? one : many; }

// A bonus game's figure and its words under it, while no prompt asks for a tap.
std::pair<std::string, std::string> bonusValue(const rules::Run& run, const rules::UiState& ui) {
  const std::string& p = run.phase;
  // What is left as the show has counted it, ahead of which the rules may already be.
  const Json* tally = ui.bonusTally ? &*ui.bonusTally : nullptr;
  const bool counted = tally && tally->contains("remaining") && (*tally)["remaining"].is_number();
  // The show's count wins over the round's whenever it has a numeric `remaining`, so the figure
  // doesn't drop before the player has seen the spin or shot. It is kept at 0 or more.
  auto shown = [&](int n) { return counted ? std::max(0, (*tally)["remaining"].get<int>()) : n; };
  if (p == "stampede" && run.stampedeRound) {
    const int n = shown(run.stampedeRound->remaining);
    return {std::to_string(n), unitWords(n, "SPIN LEFT", "SPINS LEFT")};
  }
  if (p == "buffalo-spin" && run.spinRound) {
    const int n = shown(run.spinRound->remaining);
    return {std::to_string(n), unitWords(n, "SPIN LEFT", "SPINS LEFT")};
  }
  if (p == "buffalo-blast") return {"STOP", "LOCK THE DYNAMITE"};
  if (p == "buffalo-hunt" && run.huntRound) {
    // Each picked card has used one shot: 6 shots and 2 cards leave 4. The other games that record
    // plays instead of a remainder, the duel and the drop, subtract in the same way.
    const int n = shown(std::max(0, run.huntRound->shots - static_cast<int>(run.huntRound->picked.size())));
    return {std::to_string(n), unitWords(n, "SHOT LEFT", "SHOTS LEFT")};
  }
  if (p == "gold-rush" && run.rushRound) {
    const int n = shown(run.rushRound->remaining);
    return {std::to_string(n), unitWords(n, "FREE SPIN LEFT", "FREE SPINS LEFT")};
  }
  if (p == "quick-draw" && run.duelRound) {
    // A duel without its own number of turns gets one draw per reel: with 5 reels and 2 draws
    // made, 3 are left.
    const int n = shown(std::max(0, run.duelRound->turns.value_or(run.reels) - run.duelRound->draws));
    return {std::to_string(n), unitWords(n, "DRAW LEFT", "DRAWS LEFT")};
  }
  if (p == "big-sky" && run.skyRound) {
    const int n = shown(run.skyRound->remaining);
    return {std::to_string(n), unitWords(n, "SPIN LEFT", "SPINS LEFT")};
  }
  if (p == "drop" && run.dropRound) {
    const int n = shown(std::max(0, run.dropRound->balls - static_cast<int>(run.dropRound->landed.size())));
    return {std::to_string(n), unitWords(n, "BALL LEFT", "BALLS LEFT")};
  }
  if (p == "buffalo-jump") {
    // `extra` counts what has been added to the base of 1, so an extra of 2 reads as ×3. Without a
    // round yet, or with no extra, it reads ×1.
    const int x = run.buffaloRound ? std::max(1, run.buffaloRound->extra.value_or(0) + 1) : 1;
    return {"\u00d7" + std::to_string(x), "CASCADE MULTIPLIER"};
  }
  return {"", ""};
}

// The blast's words for a stage of its show: the big button's label and the
// sub-line it shares with the rail; none while the dynamite waits to be stopped.
struct BlastWords {
  const char* stage;
  std::string label, sub;
};

// An empty stage equals none of the entries, so it gives null just as an unknown one does. The
// table is static, which keeps the returned pointer valid for the caller. goButton treats a hit as
// a button that takes no tap, and bonusRail shows the same sub-line.
const BlastWords* blastWords(const std::optional<std::string>& stage) {
  static const BlastWords words[] = {{"fuse", "FUSE", "STAND BACK"},          {"row", "ROW", "COUNTING THE ROW"},
                                     {"column", "REEL", "COUNTING THE REEL"}, {"chain", "CHAIN", "A WILD LIT A LINE"},
                                     {"finale", "BLAST!", "REWARDS BANKED"},  {"arrival", "GET READY", "DYNAMITE INCOMING"}};
  for (const BlastWords& w : words)
    if (stage == w.stage) return &w;
  return nullptr;
}

// The hunt can still bank: it is not over and its cards hold something.
bool huntCanBank(const rules::Run& run) {
  // Banking needs a live round with at least one shot left and something in its totals. With the
  // last shot used there is no choice between shooting and banking any more, so goButton falls
  // back to its plain bonus figure.
  if (run.phase != "buffalo-hunt" || !run.huntRound) return false;
  const rules::HuntRound& h = *run.huntRound;
  if (h.banked.value_or(false) || static_cast<int>(h.picked.size()) >= h.shots) return false;
  return h.totals.shoot > 0 || h.totals.guard > 0 || h.totals.pays > 0;
}

// The last reveal's wheel spin: none, won or lost.
std::optional<bool> wheelSpinWon(const rules::Run& run) {
  // The first "wheel-spun" event decides, and one without a `won` field counts as lost. Empty
  // means that no wheel was spun, which goButton must keep apart from a loss.
  for (const auto& e : run.events)
    if (e.value("type", std::string()) == "wheel-spun") return e.value("won", false);
  return std::nullopt;
}

// Blank cells are tested first, since they hold no symbol to ask. goButton and bonusRail use this
// in the line phase to recognise a board where only the chosen line pays.
bool coinsOnGrid(const rules::Run& run) {
  return std::any_of(run.grid.begin(), run.grid.end(), [](const rules::Cell& c) { return c && c->coinValue.has_value(); });
}

// Last rites while the reveal plays them: what the show has told the UI store.
struct Rites {
  std::string stage, mode;
  int current = 0, total = 0;
};

// Gives a value only while a reveal plays, so rites data left in the store afterwards is ignored.
// Missing fields become empty text or 0, and then ritesButton ends at its last case.
std::optional<Rites> ritesUnderWay(const rules::UiState& ui) {
  if (!ui.revealing || !ui.lastRites || !ui.lastRites->is_object()) return std::nullopt;
  const Json& r = *ui.lastRites;
  return Rites{r.value("stage", std::string()), r.value("mode", std::string()), r.value("current", 0), r.value("total", 0)};
}

// Settling into a bonus: the rites' saved board called the herd.
bool ritesCallHerd(const rules::Run& run) { return run.phase == "bonus"; }

// The stage is tested before the mode, because the mode's words fit only the stretch in which the
// rites do their work. There a current of 2 and a total of 5 read "2 OF 5". All these buttons look
// dimmed but keep their tap.
GoButton ritesButton(const Rites& r, const rules::Run& run) {
  const std::string count = std::to_string(r.current) + " OF " + std::to_string(r.total);
  if (r.stage == "rolling") return {"LAST RITES", "A PRAYER\u2026", "off rites"};
  if (r.stage == "snuffed") return {"LAST RITES", "NO ANSWER", "off rites"};
  if (r.stage == "intro") return {"LAST RITES", "ANSWERED!", "off rites"};
  if (r.stage == "settling")
    return ritesCallHerd(run) ? GoButton{"HERD CALL", "BONUS STARTING", "off rites"} : GoButton{"SAVED!", "CHOOSE A LINE", "off rites"};
  if (r.mode == "shots") return {"WILD SHOTS", count + " \u00b7 \u00d72 WILDS", "off rites"};
  if (r.mode == "gold") return {"GOLD RUSH", "COUNTING THE GOLD", "off rites"};
  return {"VULTURES", count + " REELS", "off rites"};
}

// Fewer stages have words here than on the button. The intro, and a settling that doesn't call the
// herd, fall through to the words for the mode.
std::string ritesRail(const Rites& r, const rules::Run& run) {
  if (r.stage == "rolling") return "LAST RITES \u00b7 A " + std::to_string(rules::tuning.LAST_RITES_TRIGGER_PCT) + "% PRAYER";
  if (r.stage == "snuffed") return "NOT THIS TIME";
  if (r.stage == "settling" && ritesCallHerd(run)) return "BUFFALO BONUS NEXT";
  if (r.mode == "gold") return "ONE LINE OF GOLD PAYS";
  if (r.mode == "shots") return "\u00d72 WILDS ON THE BLANKS";
  return "COPIES DOWN EACH REEL";
}

// The board the rites left, waiting for its line: the outcome, or empty.
std::string ritesLeft(const rules::Run& run, const rules::UiState& ui) {
  // Reads the run's events after the reveal has ended, while the board still waits for its line.
  // In any other phase, or without such an event, it is empty and bonusRail goes on to its next
  // case.
  if (run.phase != "line" || ui.revealing) return "";
  for (const auto& e : run.events)
    if (e.value("type", std::string()) == "last-rites") return e.value("outcome", std::string());
  return "";
}

GoButton lineButton(const HudInput& in, const Figures& f) {
  const rules::Run& run = in.run;
  if (f.lineReady && f.outcome && f.preview) {
    const rules::Amounts& t = f.preview->totals;
    // A dud has to lack every one of these effects. Hex counts as an effect, so a line that only
    // costs coins is still a normal shot, and so is one that only charges, weakens or cascades.
    const bool dud = t.shoot <= 0 && t.pays <= 0 && f.preview->hex == 0 && !f.preview->charges &&
                     f.preview->weakness <= 0 && !f.outcome->cascades;
    if (dud) return {"FIRE", t.guard > 0 && f.outcome->steal <= 0 ? "NOTHING TO BLOCK" : "IT DOES NOTHING", "dud"};
    const int d = f.outcome->damage;
    // A kill is answered before the coins are worked out, so its sub-line gives the hit and
    // "DOWN!" and leaves the purse change to the purse itself.
    if (f.outcome->down) return {"FIRE", "HIT " + withCommas(d) + " \u00b7 DOWN!", "fire"};
    const long c = f.outcome->coinsAfterLine - run.coins;
    // Zero figures become empty parts and drop out: 12 damage and 5 coins read "HIT 12 · +5
    // COINS", while coins alone read "+5 COINS".
    std::string sub = joined({d ? "HIT " + withCommas(d) : "", c ? signedText(c) + " COINS" : ""});
    return {"FIRE", sub.empty() ? "PULL THE TRIGGER" : sub, "fire"};
  }
  return {"FIRE", "PICK A LINE", "off waiting"};
}

// The order of the tests is their precedence, since several can hold at once: an open history
// beats last rites, which beat a spinning reel, and the plain SPIN at the end is what remains.
// Moving a test up hides those below it, so check the overlaps before reordering.
GoButton goButton(const HudInput& in, const Figures& f, const std::optional<std::string>& prompt) {
  const rules::Run& run = in.run;
  const rules::UiState& ui = in.ui;
  const std::string& phase = run.phase;
  const bool bonusGame = rules::isBonusGamePhase(phase);
  if (ui.history) return {"BACK", "TO THE FIGHT", "back"};
  if (const auto rites = ritesUnderWay(ui)) return ritesButton(*rites, run);
  if (phase == "big-sky" && ui.skyReady && !ui.bonusResult) return {"SPIN", "", "bonus"};
  // Stands ahead of lineButton, so on a board with coins a ready line shows the reminder that only
  // it pays, not its hit and coin figures.
  if (phase == "line" && !ui.revealing && coinsOnGrid(run)) {
    if (f.lineReady) return {"FIRE", "ONLY THIS LINE PAYS", "fire rites-ready"};
    return {"FIRE", "PICK A LINE\nONLY THAT LINE PAYS", "off waiting rites-ready"};
  }
  if (ui.spinning) return {"SLAM!", "STOP THE REELS", "slam"};
  const int cost = rules::spinCost(run, in.catalog);
  // A fired gauge makes the next spin a reload at the normal spin cost. As with the plain SPIN
  // below, an open panel dims the button through its state and leaves the tap in place.
  if (phase == "spin" && !ui.revealing && run.fight.gaugeReload)
    return {"RELOAD", "REELS GO BLANK \u00b7 " + withCommas(cost) + " COINS", ui.panel != "none" ? "off" : ""};
  // Tested against ui.bonusMode, not the run's phase, so the inspection stage doesn't depend on
  // the run still being in the bonus. It also comes before the result card's button, which has a
  // different sub-line.
  if (ui.bonusMode == "buffalo-blast" && ui.blastStage == "reveal") return {"CONTINUE", "TAKE YOUR TIME", "receipt"};
  if (phase == "buffalo-blast" && !ui.bonusResult) {
    if (const BlastWords* at = blastWords(ui.blastStage)) return {at->label, at->sub, "off bonus", false};
    // Only "ready" lets a tap stop the dynamite. A stage without words of its own, or no stage at
    // all, shows the same STOP label dimmed and without a handler.
    const bool ready = ui.blastStage == "ready";
    return {"STOP", "LOCK THE DYNAMITE", ready ? "bonus" : "off bonus", ready};
  }
  if (ui.bonusMode == "buffalo-hunt" && ui.huntStage == "reveal" && !ui.bonusResult)
    return {"CONTINUE", "TAKE YOUR TIME", "receipt"};
  if (ui.bonusResult) {
    std::string sub;
    // The hunt can end with nothing banked, so its words depend on the show's tally. The other
    // games depend on the outlaw's health: at 0 there is a bounty to claim, otherwise a line to
    // pick.
    if (ui.bonusMode == "buffalo-hunt") {
      const Json* t = ui.bonusTally ? &*ui.bonusTally : nullptr;
      const bool banked = t && (t->value("attack", 0) > 0 || t->value("block", 0) > 0 || t->value("coins", 0) > 0);
      sub = banked ? "REWARDS BANKED" : "BACK TO THE REELS";
    } else {
      sub = f.hp <= 0 ? "CLAIM YOUR BOUNTY" : "PICK YOUR LINE";
    }
    return {"CONTINUE", sub, "receipt"};
  }
  if (bonusGame && automaticBonus(phase)) return {ui.bonusFast ? "\u00d74" : "FAST", "SPEED IT UP", "bonus"};
  // In these three phases the big button gives way. The label is still worked out, but the state
  // "gone" comes with no tap.
  const bool hidden = phase == "drop" || phase == "quick-draw" || phase == "buffalo-spin";
  // Has to come before the general bonus case below, which returns a button without a tap.
  if (phase == "buffalo-hunt" && ui.huntStage == "ready" && huntCanBank(run)) {
    const auto [value, unit] = bonusValue(run, ui);
    // A live button that banks: it reads as one, not as a waiting prompt.
    return {"BANK IT", "OR SHOOT \u00b7 " + value + " " + unit, "bonus bank"};
  }
  if (bonusGame) {
    if (prompt) return {*prompt, "", hidden ? "gone" : "off rolling prompt", false};
    const auto [value, unit] = bonusValue(run, ui);
    return {value, unit, hidden ? "gone" : "off bonus", false};
  }
  if (phase == "bonus") return {"BONUS!", "YOUR BONUS IS NEXT", "off bonus", false};
  // The wheel's result counts only while its reveal plays, because the event can stay in the run's
  // list afterwards. From here on empty means no wheel, false a lost spin that removes the button,
  // and true a free spin.
  const std::optional<bool> wheel = ui.revealing ? wheelSpinWon(run) : std::nullopt;
  if (phase == "wheel" || phase == "lost" || (wheel && !*wheel))
    return {ui.revealing ? "GOOD LUCK" : "SPIN", "", "gone", false};
  if (wheel && *wheel) return {"SPIN", "ON THE HOUSE", ""};
  if (ui.revealing) return {"GOOD LUCK", "", "off rolling"};
  if (phase == "line") return lineButton(in, f);
  std::string sub = cost == 0 ? "ON THE HOUSE" : withCommas(cost) + " COINS";
  const auto bets = rules::offeredBets(run, in.catalog);
  // The bet is named only when it is above the first one offered and the spin costs something:
  // with bets 1, 2 and 3, a bet of 1 adds nothing and a bet of 2 adds "BET ×2". The empty test
  // guards the call to front().
  if (cost > 0 && !bets.empty() && run.bet > bets.front()) sub += " \u00b7 BET \u00d7" + std::to_string(run.bet);
  return {"SPIN", sub, ui.panel != "none" ? "off" : ""};
}

// The rail while last rites play, while a bonus game plays or its card shows,
// and while the board waits for the line that cashes what the rites left.
std::string bonusRail(const HudInput& in, bool lineReady) {
  static const std::map<std::string, std::string> words{
      {"stampede", "STAMPEDE"}, {"buffalo-spin", "SPIN"},      {"buffalo-blast", "BLAST"},
      {"buffalo-hunt", "SHOOT OR BANK"}, {"gold-rush", "RUSH"}, {"quick-draw", "SHOWDOWN"},
      {"big-sky", "STARGAZE"},  {"drop", "DROP"},              {"buffalo-jump", "JUMP"}};
  const rules::Run& run = in.run;
  const rules::UiState& ui = in.ui;
  if (const auto rites = ritesUnderWay(ui)) return ritesRail(*rites, run);
  // Holds until a line is ready. After that this function can return empty, and hudTree fills the
  // rail with the line's own forecast.
  if (run.phase == "line" && !ui.revealing && coinsOnGrid(run) && !lineReady) return "CHOOSE A LINE";
  if (ui.line.empty()) {
    const std::string left = ritesLeft(run, ui);
    if (left == "shots") return "\u00d72 WILDS READY";
    if (left == "vultures") return "REELS COPIED";
  }
  // The run's phase comes first and ui.bonusMode second, so the rail keeps its words while the
  // result card still shows after the rules have left the bonus phase. Neither one set gives an
  // empty name, which isn't in the table.
  const std::string game = rules::isBonusGamePhase(run.phase) ? run.phase : ui.bonusMode.value_or("");
  const auto word = words.find(game);
  if (word == words.end()) return "";
  if (game == "buffalo-blast") {
    if (ui.blastStage == "reveal") return "BONUS COMPLETE \u00b7 INSPECT THE REELS";
    if (ui.bonusResult) return "BONUS COMPLETE";
    const BlastWords* at = blastWords(ui.blastStage);
    return at ? at->sub : word->second;
  }
  return ui.bonusResult ? "BONUS COMPLETE" : word->second;
}

// The plaque counter of a bonus game that counts down ("2 SPINS LEFT · ×3"), or none.
decl::Value bannerCounter(const HudInput& in) {
  const rules::Run& run = in.run;
  static const std::map<std::string, std::pair<std::string, std::string>> counters{
      {"stampede", {"SPIN", "SPINS"}}, {"buffalo-hunt", {"SHOT", "SHOTS"}}, {"buffalo-jump", {"CASCADE", "CASCADES"}}};
  const auto words = counters.find(run.phase);
  // Phases outside the table have no counter, so a bonus that counts down in its own view needs no
  // entry. The words come in pairs for plural: 1 gives "1 SPIN LEFT".
  if (words == counters.end()) return none;
  int left = 0;
  double x = 1;
  if (run.phase == "stampede" && run.stampedeRound) {
    left = run.stampedeRound->remaining;
    x = run.stampedeRound->x.value_or(1);
  } else if (run.phase == "buffalo-hunt" && run.huntRound) {
    left = std::max(0, run.huntRound->shots - static_cast<int>(run.huntRound->picked.size()));
  } else if (run.phase == "buffalo-jump" && run.buffaloRound) {
    // One cascade per reel: 5 reels at step 2 leave 3. The multiplier follows the same rule as in
    // bonusValue, one plus the extra.
    left = std::max(0, run.reels - run.buffaloRound->step);
    x = 1 + run.buffaloRound->extra.value_or(0);
  }
  // The tally knows what is left and the multiplier as the show has counted them.
  if (const Json* t = in.ui.bonusTally ? &*in.ui.bonusTally : nullptr) {
    // The show's count and multiplier each replace the round's figure on their own, so a tally
    // that holds just one of them leaves the other as the rules have it.
    if (t->contains("remaining") && (*t)["remaining"].is_number()) left = (*t)["remaining"].get<int>();
    if (t->contains("multiplier") && (*t)["multiplier"].is_number()) x = (*t)["multiplier"].get<double>();
  }
  std::string text = plural(left, words->second.first, words->second.second) + " LEFT";
  if (x > 1) {
    char m[32];
    // Two decimals at first, then trailing zeros go, and the point if nothing follows it: 2.50
    // becomes 2.5 and 3.00 becomes 3. The zeros of a whole number are kept because the loop stops
    // at the point, so 10.00 becomes 10.
    std::snprintf(m, sizeof m, "%.2f", std::round(x * 100) / 100);
    std::string digits = m;
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
    text += " \u00b7 \u00d7" + digits;
  }
  return text;
}

// The step a bonus game's sub-line names ("+4 SPIN"), empty for the hunt and the blast.
std::string stepWord(const std::string& game) {
  static const std::map<std::string, std::string> steps{
      {"stampede", "SPIN"}, {"buffalo-spin", "SPIN"}, {"gold-rush", "SPIN"}, {"quick-draw", "DRAW"},
      {"big-sky", "SPIN"},  {"drop", "BALL"},         {"buffalo-jump", "WAVE"}};
  const auto at = steps.find(game);
  return at != steps.end() ? at->second : "";
}

std::vector<Use> bonusLanes(const HudInput& in) {
  const rules::UiState& ui = in.ui;
  const Json tally = ui.bonusTally.value_or(Json::object());
  const Json delta = tally.value("delta", Json::object());
  // The word after the latest gain: "+4 SPIN" while the game plays, "+4 LAST" once its result card
  // shows. An empty word drops the sub-line altogether.
  const std::string step = ui.bonusResult ? std::string("LAST") : stepWord(ui.bonusMode.value_or(""));
  std::vector<Use> lanes;
  auto lane = [&](const char* key, const char* mark, const char* pic, const char* figure) {
    // The total and the latest gain use the same key, one in the tally and one in its `delta`.
    // Without a tally both are 0, and the three lanes still appear, marked "none".
    const int v = tally.value(figure, 0), d = delta.value(figure, 0);
    const std::string value = withCommas(v);
    std::string state = v == 0 ? "none" : "";
    // The separator counts too: 999 still fits, and 1,000 is five characters and gets the long
    // look.
    if (value.size() > 3) state += state.empty() ? "long" : " long";
    lanes.push_back(use("lane", {{"key", key}, {"mark", mark}, {"pic", pic}, {"value", value}, {"state", state},
                                 {"sub", d > 0 && !step.empty() ? decl::Value("+" + withCommas(d) + " " + step) : decl::Value(none)}}));
  };
  lane("shot", "ledger-attack", "symbol-six-shooter", "attack");
  lane("guard", "ledger-block", "ui-shield", "block");
  lane("coin", "ledger-coins", "ui-coin", "coins");
  return lanes;
}

std::string lineHint(const HudInput& in, const Figures& f) {
  const rules::Run& run = in.run;
  const rules::UiState& ui = in.ui;
  if (ui.revealing) return "";
  if (run.phase == "line") {
    // The hints run from the most pressing to the least, and the first that applies wins. Placing
    // a Wild Card comes first because the next tap then means something else than picking a symbol
    // for the line.
    if (ui.arming) return "TAP A SLOT FOR YOUR WILD CARD";
    if (ui.line.empty() && run.lastStand) return "LAST STAND: \u00d72, IT MUST KILL";
    if (f.lineReady) return "";
    const rules::Rig rig = rules::rigOf(run, in.catalog);
    if (ui.line.empty()) {
      // With nothing picked yet, kisses go before nudges and nudges before rerolls, as a kiss
      // limits which lines are allowed at all. Once a cell is picked these hints give way to the
      // one for the next reel.
      if (!run.fight.hearts.empty()) return "KISSED: YOUR LINE MUST PASS EVERY KISS";
      const int nudges = rig.nudges - static_cast<int>(run.fight.nudged.size());
      if (nudges > 0) return plural(nudges, "NUDGE", "NUDGES") + ": TAP UNDER A REEL";
      if (run.fight.rerolls > 0) return plural(run.fight.rerolls, "REROLL", "REROLLS") + ": TAP UNDER A REEL";
    }
    if (static_cast<int>(ui.line.size()) >= run.reels) return "";
    // Cells are numbered down each reel in turn, so the cell divided by the rows is its reel. With
    // 3 rows, cell 4 lies on reel index 1, the next index is 2, and the hint says REEL 3. The max
    // guards against dividing by 0 rows.
    const int next = ui.line.empty() ? 0 : ui.line.back() / std::max(1, run.rows) + 1;
    return next < run.reels ? "NOW A SYMBOL ON REEL " + std::to_string(next + 1) : "";
  }
  // Outside the line phase there is nothing to pick, so the rail lists whatever stands for the
  // coming turn, several things side by side. If nothing stands, the text is empty and the rail
  // goes quiet.
  std::vector<std::string> standing;
  const rules::Rig rig = rules::rigOf(run, in.catalog);
  if (run.charge >= rules::chargeSize(rig)) standing.push_back("FULL CHARGE: THE HERD RUNS");
  if (run.fight.armor > 0) standing.push_back("ARMOR " + std::to_string(run.fight.armor));
  const bool drawn = std::any_of(run.grid.begin(), run.grid.end(), [](const rules::Cell& c) { return c.has_value(); });
  const int holdsLeft = rig.holds - static_cast<int>(run.held.size());
  // A hold needs symbols on the reels, so the hint waits until the grid has at least one filled
  // cell. Reels already held come off the count: 2 holds with 1 used read "HOLD 1 REEL".
  if (drawn && run.phase == "spin" && holdsLeft > 0) standing.push_back("HOLD " + plural(holdsLeft, "REEL", "REELS"));
  if (run.fight.primed > 0) standing.push_back("NEXT LINE +" + std::to_string(run.fight.primed));
  if (!run.fight.hearts.empty()) standing.push_back("KISSED \u00d7" + std::to_string(run.fight.hearts.size()));
  if (run.fight.freeSpins > 0) standing.push_back(std::to_string(run.fight.freeSpins) + " FREE");
  return joined(standing);
}

std::string forecastNotes(const HudInput& in, const Figures& f) {
  if (!f.lineReady || !f.outcome || !f.preview) return "";
  std::vector<std::string> notes;
  if (f.outcome->down) notes.push_back("DOWN!");
  if (f.outcome->cascades) notes.push_back("CASCADE! THEY WAIT");
  // The weakness already built up in this combo adds to what the line brings, up to 100: 70 and 45
  // read as 100%. hudTree uses the same sum for the badge beside the outlaw.
  const double weakness = std::min(100.0, f.preview->weakness + in.run.fight.combo.weakness.value_or(0));
  if (weakness > 0) notes.push_back("WEAKNESS " + std::to_string(static_cast<int>(std::lround(weakness))) + "%");
  const rules::Rig rig = rules::rigOf(in.run, in.catalog);
  // Tested as the charge will stand after this line, so the note announces the herd one turn
  // ahead. lineHint has its own note for a charge that is full already.
  if (f.preview->charges && in.run.charge + f.preview->charge >= rules::chargeSize(rig))
    notes.push_back("CHARGE FULL: THE HERD RUNS NEXT");
  return joined(notes);
}

// One help card for the peeked or picked target, or none.
std::optional<Use> helpCard(const HudInput& in, const Figures& f) {
  const rules::UiState& ui = in.ui;
  if (ui.revealing || ui.panel != "none" || in.run.phase == "won" || in.run.phase == "lost") return std::nullopt;
  // A peek wins over a pick, so a passing look at one thing covers the card that was tapped open,
  // and that card returns when the peek ends.
  const std::optional<std::string>& target = ui.peek ? ui.peek : ui.pick;
  if (!target) return std::nullopt;
  const rules::Run& run = in.run;
  std::string name, tag, text, flavor;
  // An index outside the list gives null instead of reading past its end. The health card then
  // leaves out the reward, and a tap on the outlaw finds no card.
  const auto* outlaw = run.fight.outlaw >= 0 && run.fight.outlaw < static_cast<int>(in.content.outlaws.size())
                           ? in.content.outlaws[static_cast<std::size_t>(run.fight.outlaw)].get()
                           : nullptr;
  if (*target == "hud:coins") {
    const int cost = rules::spinCost(run, in.catalog);
    name = withCommas(f.coins) + " COINS";
    tag = "YOUR PURSE";
    text = (cost > 0 ? "Each spin costs " + std::to_string(cost) + "." : std::string("This spin is on the house.")) +
           " Coins in your line pay into it, and the outlaw steals from it. Can't pay for a spin and you're busted.";
  } else if (*target == "hud:hp") {
    name = std::to_string(f.hp) + " / " + std::to_string(f.maxHp) + " HEALTH";
    tag = "THEIR HEALTH";
    const int reward = outlaw ? static_cast<int>(outlaw->reward) : 0;
    text = "Your shots take it down, less what their guard blocks. At 0 they fall" +
           (reward > 0 ? " and pay you " + std::to_string(reward) + " coins" : std::string()) + ".";
  } else if (*target == "hud:bounty") {
    const int bounty = rules::upcomingBounty(run, in.catalog);
    tag = "FOR A QUICK KILL";
    if (bounty > 0) {
      name = "BOUNTY " + withCommas(bounty);
      text = "Bring them down now and it pays " + std::to_string(bounty) +
             " coins on top of their reward. It shrinks with every spin, and is gone after spin " +
             std::to_string(rules::tuning.BOUNTY_BY_SPIN_PCT.size()) + ".";
    } else {
      name = "NO BOUNTY";
      // The table holds one entry for each spin that still earns a bounty, so its size is the last
      // such spin: with 4 entries the card says "after spin 4". Both texts take it from the table
      // and follow when the tuning changes.
      text = "Too slow: it's gone after spin " + std::to_string(rules::tuning.BOUNTY_BY_SPIN_PCT.size()) +
             ". Bring the next one down quicker.";
    }
  } else if (*target == "hud:outlaw" && outlaw) {
    name = upper(outlaw->alias);
    tag = outlaw->name;
    text = outlaw->fights;
  } else if (target->rfind("charm:", 0) == 0) {
    // Trophies hang as the same kind of chip and share the "charm:" prefix, so an id that isn't a
    // charm is looked up among the trophies. One found in neither gives no card.
    const std::string id = target->substr(6);
    std::optional<content::Card> card;
    if (const auto* c = in.content.charms.find(id)) card = content::charmCard(*c, in.content.suits, in.content.rarities);
    else if (const auto* t = in.content.trophies.find(id)) card = content::trophyCard(*t, in.content.suits, in.content.rarities);
    if (!card) return std::nullopt;
    name = content::upperCase(card->title);
    tag = card->tag;
    text = card->text;
    flavor = card->flavor;
  } else if (target->rfind("symbol:", 0) == 0) {
    // A symbol held on the reels: its card, and how many like it the bag holds.
    const auto card = content::symbolCard(*target, in.content.symbolTables());
    if (!card) return std::nullopt;
    const std::string rest = target->substr(7);
    // The last colon splits the tier from the kind: "symbol:star:2" gives kind "star" and tier 2.
    // Without a second colon, substr with npos keeps the whole rest as the kind, and the tier is
    // 0.
    const std::size_t colon = rest.rfind(':');
    const std::string kind = rest.substr(0, colon);
    const int tier = colon == std::string::npos ? 0 : std::atoi(rest.c_str() + colon + 1);
    const auto inBag = std::count_if(run.bag.begin(), run.bag.end(),
                                     [&](const rules::SymbolInstance& s) { return s.kind == kind && s.tierNumber() == tier; });
    name = content::upperCase(card->title);
    tag = card->tag + (inBag > 0 ? " \u00b7 " + std::to_string(inBag) + " IN YOUR BAG" : std::string());
    text = card->text;
    flavor = card->flavor;
  } else if (*target == "move:all") {
    name = "THEIR NEXT MOVE";
    tag = "WHAT THEY MEAN TO DO NEXT";
    std::vector<std::string> helps;
    for (const auto& m : rules::intent(run, in.catalog).moves)
      if (m.kind != "open") helps.push_back(m.help);
    text = joined(helps, "\n\n");
  } else {
    return std::nullopt;
  }
  return use("help", {{"key", *target}, {"name", name}, {"tag", tag}, {"text", text}, {"flavor", flavor}});
}

// The right column beside the big button: the Wild Cards and the gauge when
// the rig grants them, next to the bet/respin button when that shows too.
void rightColumn(const HudInput& in, const rules::Rig& rig, decl::Bindings& b, const HudActions& act) {
  // Reads `sideShown` from the bindings to decide whether two controls share the column, so
  // hudTree has to set that before it calls this.
  const rules::Run& run = in.run;
  const rules::UiState& ui = in.ui;
  const bool history = ui.history.has_value();
  const bool wilds = rig.token && rig.wilds > 0 && !history;
  const bool gauge = rig.gauge && !history;
  b["wilds"] = wilds ? decl::Value("\u00d7" + std::to_string(std::max(0, run.tokens))) : decl::Value(none);
  const bool cardLeft = run.phase == "line" && !ui.revealing && run.tokens > 0;
  // Arming wins over the count of cards left. The "off" look is separate from the tap, which stays
  // bound as long as the rig grants Wild Cards and no history is open.
  b["wildState"] = ui.arming ? "armed" : cardLeft ? "" : "off";
  b["armWild"] = wilds && act.armWild ? handler(act.armWild) : decl::Value(none);
  b["gaugeShown"] = gauge;
  b["gaugeLabel"] = run.fight.gaugeReload || !run.fight.gaugeBlanks.empty() ? "RELOAD" : "FIRE ALL";
  const bool ready = !ui.revealing && ui.panel == "none" && rules::gaugeReady(run, in.catalog);
  b["gaugeState"] = ready ? "" : "off";
  b["shootAllLines"] = gauge && act.shootAllLines ? handler(act.shootAllLines) : decl::Value(none);
  const bool column = wilds || gauge;
  b["rightState"] = joined({column ? "wild" : "", column && decl::truthy(b, "sideShown") ? "both" : ""}, " ");
}

}  // namespace

std::optional<Use> hudTree(const HudInput& in, const HudActions& act, HudMemory& memory) {
  const rules::Run& run = in.run;
  const rules::UiState& ui = in.ui;
  // A reveal or an open history keeps the HUD standing even when the run has moved on to a phase
  // outside the fight. Otherwise it would vanish in the middle of the show.
  if (ui.screen != "run" || !(ui.history || ui.revealing || fightPhase(run.phase))) return std::nullopt;
  const Figures f = figuresOf(in);
  const bool history = ui.history.has_value();
  const bool bonusGame = rules::isBonusGamePhase(run.phase);
  // Everything wrapped in this loses its tap while the history is open, so a reader of past turns
  // can't act on the live fight. A callback that isn't set also gives none, not a handler that
  // would call an empty function.
  auto live = [&](const std::function<void()>& fn) { return history || !fn ? decl::Value(none) : handler(fn); };
  auto pick = [&](const std::string& target) {
    // The target is copied because the handler runs long after this call. `act` is held by
    // reference, here and in the other handlers below, so the actions must outlive the tree.
    return live([&act, target] {
      if (act.togglePick) act.togglePick(target);
    });
  };

  decl::Bindings b;
  b["hudState"] = joined({in.screenHeight < 640 ? "short" : "", history ? "history" : "",
                          in.screenWidth >= kWideHudPx ? "wide" : ""},
                         " ");

  // The outlaw.
  const auto* outlaw = run.fight.outlaw >= 0 && run.fight.outlaw < static_cast<int>(in.content.outlaws.size())
                           ? in.content.outlaws[static_cast<std::size_t>(run.fight.outlaw)].get()
                           : nullptr;
  b["face"] = "outlaw-" + (outlaw ? outlaw->id : std::string("sloth"));
  b["sin"] = outlaw ? outlaw->name : std::string("TARGET");
  std::vector<std::string> vig;
  // A quarter or less counts as weak, and multiplying avoids the rounding of an integer division:
  // 25 of 100 is weak, 26 is not. At 0 the outlaw is down and the mark is dropped.
  if (f.hp * 4 <= f.maxHp && f.hp > 0) vig.push_back("weak");
  if (f.outcome && f.outcome->down) vig.push_back("kills");
  if (run.fight.fury) vig.push_back("fury");
  if (ui.tally.hits > 0) vig.push_back("hurt");
  b["vigState"] = joined(vig, " ");
  b["faceTap"] = pick("hud:outlaw");
  const rules::Intent intent = rules::intent(run, in.catalog);
  bool open = false;
  for (const auto& m : intent.moves) open = open || m.kind == "open";
  // The badge knows two figures: a tuning value that ends in 50, such as 150, reads 1.5, and any
  // other reads 2.
  b["openBadge"] = open && !history ? decl::Value("OPEN \u00d7" + std::string(rules::tuning.OPEN_PCT % 100 == 50 ? "1.5" : "2"))
                                    : decl::Value(none);
  const double weakness = f.preview ? std::min(100.0, f.preview->weakness + run.fight.combo.weakness.value_or(0)) : 0;
  b["weak"] = weakness > 0 && !history ? decl::Value("\u2212" + std::to_string(static_cast<int>(std::lround(weakness))) + "%")
                                       : decl::Value(none);
  b["status"] = run.fight.rage > 0 && !history ? decl::Value("RAGE +" + std::to_string(run.fight.rage)) : decl::Value(none);

  // Health: fill to H, hatched ghost to N, their guard band, the figure.
  const double M = f.maxHp;
  // Bar positions are shares of full health. With 100 at most, 60 now and 45 after the picked
  // line, the fill stands at 0.45 and the ghost at 0.60, and the gap between them is what the line
  // will take.
  b["hpFill"] = f.after / M;
  b["hpGhost"] = f.after < f.hp ? f.hp / M : f.after / M;
  if (f.theirGuard > 0 && !bonusGame && !history) {
    // The guard band hangs down from the current health. At 60 of 100 with a guard of 20, of which
    // the line chews 5, it runs from 0.40 to 0.55. The max keeps a guard larger than the health
    // from going below the bar.
    b["hpGuardBase"] = std::max(0.0, (f.hp - f.theirGuard) / M);
    b["hpGuardTop"] = std::max(0.0, (f.hp - f.chewed) / M);
  } else {
    b["hpGuardBase"] = 0.0;
    b["hpGuardTop"] = 0.0;
  }
  b["theirShieldState"] = f.outcome || ui.revealing ? "" : "tentative";
  const double share = f.after / M;
  // Judged on the health after the picked line, so the bar changes colour as a forecast before the
  // shot is fired. Exactly half is already "mid", and exactly a quarter is "low".
  b["hpState"] = share > 0.5 ? "" : share > 0.25 ? "mid" : "low";
  b["hp"] = f.after < f.hp ? std::to_string(f.hp) + " \u2192 " + std::to_string(f.after)
                           : std::to_string(f.hp) + " / " + std::to_string(f.maxHp);
  b["hpTap"] = pick("hud:hp");

  // Bounty and the turn tab.
  const int bounty = rules::upcomingBounty(run, in.catalog);
  b["bounty"] = bounty > 0 ? withCommas(bounty) : std::string("\u2014");
  b["bountyState"] = bounty <= 0 ? "none" : (f.outcome && f.outcome->down ? "claimed" : "");
  b["bountyTap"] = pick("hud:bounty");
  const int logged = static_cast<int>(run.fight.log.size());
  // During a reveal the turn being shown is taken from the log's length; otherwise the coming turn
  // is one past those played. The max gives TURN 1 when the log is still empty.
  const int turnShown = std::max(1, ui.revealing ? logged : run.fight.turn + 1);
  b["liveTopper"] = "TURN " + std::to_string(turnShown);
  b["topperState"] = logged == 0 ? "unavailable" : "";
  b["topperTap"] = logged > 0 && !history && !ui.revealing && (run.phase == "spin" || run.phase == "line")
                       ? live(act.openHistory)
                       : decl::Value(none);

  // The intent bubble: the last one while a fired line is revealed.
  std::vector<Use> moves;
  const bool firedReveal = ui.revealing && !run.events.empty() && run.events.front().value("type", "") == "fired";
  // The saved notes are dropped on each refresh outside a reveal and written again further down if
  // a line is ready. What remains when a reveal starts is therefore the forecast of the line just
  // fired.
  if (!ui.revealing) {
    memory.firedNotes.reset();
  }
  for (const auto& m : intent.moves)
    if (m.kind != "open") moves.push_back(moveUse(m.kind, m.label));
  b["intentShown"] = !history && !bonusGame && !moves.empty();
  b["bannerCounter"] = history ? decl::Value(none) : bannerCounter(in);
  b["intentTag"] = joined({firedReveal ? "acting" : ui.revealing ? "quiet" : "", intent.tag}, " ");
  b["intentTap"] = pick("move:all");

  // The purse and your shield.
  b["coins"] = withCommas(f.coins);
  b["coinsState"] = f.coins >= 1000 ? "long" : f.coins >= 100 ? "wide" : "";
  b["coinsTap"] = pick("hud:coins");
  const int cost = rules::spinCost(run, in.catalog);
  // Integer division counts the whole spins the purse still pays for, and two or fewer is danger:
  // at a cost of 10, 29 coins warn and 30 don't. A free spin is ruled out first, which also keeps
  // the divisor above 0.
  const bool danger = !ui.revealing && (run.phase == "spin" || run.phase == "line") && cost > 0 && run.coins / cost <= 2;
  b["purseState"] = joined({danger ? "danger" : "", f.coins >= 1000 ? "long" : ""}, " ");
  b["mineShield"] = f.mine > 0 && !history ? decl::Value(std::to_string(f.mine)) : decl::Value(none);
  b["mineShieldState"] = ui.tallyExtra && ui.tallyExtra->value("guardHit", false) ? "cracked" : "";
  std::optional<long> delta;
  std::string deltaState;
  // A ready line gives the true change of the purse. Without one, in the line phase, the steal
  // they intend stands in as a warning and is marked tentative.
  if (f.outcome && !ui.revealing) delta = f.outcome->coinsAfterLine - run.coins;
  else if (run.phase == "line" && !ui.revealing && !bonusGame) {
    for (const auto& m : intent.moves)
      if (m.kind == "steal" && m.amount > 0) {
        delta = -m.amount;
        deltaState = "tentative";
      }
  }
  if (delta) deltaState = joined({*delta > 0 ? "up" : *delta < 0 ? "down" : "even", deltaState}, " ");
  // The arrow carries the direction, so a loss is negated before it is written: -1200 shows a down
  // arrow and 1,200.
  b["purseDelta"] = delta ? decl::Value(*delta > 0 ? "\u25b2" + withCommas(*delta)
                                        : *delta < 0 ? "\u25bc" + withCommas(-*delta) : std::string("\u00b10"))
                          : decl::Value(none);
  b["purseDeltaState"] = deltaState;

  // The strip: yields, or the damage tally.
  const Json* extra = ui.tallyExtra ? &*ui.tallyExtra : nullptr;
  const bool tally = extra && extra->contains("hitTally") && !history;
  b["tallyState"] = tally ? "tally" : "";
  // The cheer takes the number's place: with a tally under way exactly one of these two bindings
  // has a value.
  b["hitTally"] = tally && !extra->value("hitCheer", std::string()).size() ? decl::Value(withCommas((*extra)["hitTally"].get<int>()))
                        : decl::Value(none);
  b["tallyCheer"] = tally && extra->value("hitCheer", std::string()).size() ? decl::Value((*extra)["hitCheer"].get<std::string>())
                          : decl::Value(none);
  // The purse pays for this spin but not for another: at a cost of 10 that is 10 to 19 coins.
  const bool lastSpin = !tally && !history && run.phase == "spin" && !ui.revealing && cost > 0 && run.coins / cost == 1;
  // Paying for the spin changes the purse, so the banner can't be worked out again while the reels
  // reveal. The spin count is remembered instead: marked at 7, the banner stays through the reveal
  // at 8, and a fired line's reveal doesn't bring it back.
  if (lastSpin) memory.lastSpinAt = run.spins;
  const bool lastSpinRolling = memory.lastSpinAt && run.spins == *memory.lastSpinAt + 1 && ui.revealing && !firedReveal;
  b["lastSpin"] = !tally && (lastSpin || lastSpinRolling);
  int shots = 0, guard = 0, coinsYield = 0;
  // A reveal shows what has been counted so far; before it, the preview shows what the picked
  // cells would yield, with combo guard added and hex taken off the coins. With neither, all three
  // boxes stand at 0.
  if (ui.revealing && extra) {
    shots = extra->value("shots", 0);
    guard = extra->value("guard", 0);
    coinsYield = extra->value("coinsIn", 0);
  } else if (f.preview) {
    shots = f.preview->totals.shoot;
    guard = std::min(rules::tuning.GUARD_MAX, f.preview->totals.guard + run.fight.combo.guard);
    coinsYield = f.preview->totals.pays - f.preview->hex;
  }
  // Only coins can be drawn with an arrow, because hex can push them below 0: pays of 4 with a hex
  // of 10 show a down arrow and 6, in the "loss" state.
  auto yieldBox = [](const std::string& mark, const std::string& pic, int v, bool coin) {
    std::string text = coin ? (v > 0 ? "\u25b2" + withCommas(v) : v < 0 ? "\u25bc" + withCommas(-v) : "0") : withCommas(v);
    return use("yield", {{"key", mark}, {"mark", mark}, {"pic", pic}, {"value", text},
                         {"state", v == 0 ? "none" : v < 0 ? "loss" : ""}});
  };
  std::vector<Use> yields{yieldBox("yield-shot", "symbol-six-shooter", shots, false),
                          yieldBox("yield-guard", "ui-shield", guard, false),
                          yieldBox("yield-coin", "ui-coin", coinsYield, true)};
  // The yields, the damage tally, the last-spin banner and the bonus lanes share the strip, so the
  // boxes show only when none of the others claims it.
  b["projShown"] = !tally && !history && !bonusGame && !ui.bonusMode && !(lastSpin || lastSpinRolling);
  // The bonus lanes, while a bonus game plays and its card shows.
  std::vector<Use> lanes;
  // The buffalo spin's wheel carries its own totals, and its header stands over the strip.
  if (ui.bonusMode && !history && !tally && run.phase != "buffalo-spin") lanes = bonusLanes(in);
  b["bonusLanes"] = !lanes.empty();
  b["lanesState"] = "n" + std::to_string(lanes.size());
  b["yieldState"] = ui.line.empty() && !ui.revealing ? "tentative" : "";

  // The history stepper (the history's own values are laid over in the fight app).
  b["historyShown"] = history;
  b["topperLabel"] = "";
  b["topperCaption"] = none;
  b["historyPrev"] = handler([&act] { if (act.historyStep) act.historyStep(-1); });
  b["historyNext"] = handler([&act] { if (act.historyStep) act.historyStep(1); });

  // The bonus result card.
  b["bonusResult"] = ui.bonusResult && !history;
  b["bonusKicker"] = "BONUS COMPLETE";
  b["bonusTitle"] = bonusTitle(ui.bonusMode);
  b["bonusHandoff"] = "TAP ANYWHERE \u00b7 BANKS IN 5 SECONDS";
  b["continueBonus"] = ui.bonusResult ? handler([&act] { if (act.continueBonus) act.continueBonus(); }) : decl::Value(none);
  std::vector<Use> rewards;
  // A result without a tally still shows its card, only with no reward rows.
  if (ui.bonusResult && ui.bonusTally) {
    const Json& t = *ui.bonusTally;
    // Each figure is a mark: what it banked flies from there to the yield boxes.
    auto row = [&](const std::string& label, const std::string& mark, const std::string& pic, int v) {
      rewards.push_back(use("bonus-reward", {{"key", label}, {"label", label}, {"mark", mark}, {"pic", pic},
                                             {"value", "+" + withCommas(v)}, {"state", v == 0 ? "none" : ""}}));
    };
    row("ATTACK BANKED", "bonus-attack", "symbol-six-shooter", t.value("attack", 0));
    row("COINS BANKED", "bonus-coins", "ui-coin", t.value("coins", 0));
    row(f.hp <= 0 ? "BLOCK ROLLED" : "BLOCK BANKED", "bonus-block", "ui-shield", t.value("block", 0));
  }

  // The rail.
  std::string rail = bonusRail(in, f.lineReady);
  // The rail is filled by the first text that has something to say: the bonus words, this block,
  // the line's forecast, and at last a hint. Each step runs only if the rail is still empty.
  if (rail.empty() && run.phase == "line" && !ui.revealing && f.lineReady && run.fight.combo.guard > 0)
    rail = "BONUS BLOCK +" + std::to_string(run.fight.combo.guard) + ": THIS LINE";
  if (rail.empty()) {
    // Saved on the refreshes before the shot and read back while it is revealed, when
    // forecastNotes would be empty because figuresOf gives no outcome during a reveal.
    if (f.lineReady && !ui.revealing) memory.firedNotes = forecastNotes(in, f);
    if (ui.revealing && memory.firedNotes) rail = *memory.firedNotes;
    else if (!ui.revealing) rail = forecastNotes(in, f);
  }
  std::string railState;
  if (rail.empty()) {
    rail = lineHint(in, f);
    railState = rail.empty() ? "quiet" : "hint";
  }
  b["rail"] = history ? std::string() : rail;
  b["railState"] = railState;

  // The bottom row.
  const GoButton go = goButton(in, f, in.bonusPrompt);
  b["bottomState"] = "";
  b["openSettings"] = act.openSettings ? handler(act.openSettings) : decl::Value(none);
  b["openBag"] = act.openBag && !history ? handler(act.openBag) : decl::Value(none);
  b["spinLabel"] = go.label;
  b["spinSub"] = go.sub.empty() ? decl::Value(none) : decl::Value(go.sub);
  b["spinState"] = go.state;
  // A button that is "gone" takes no tap even if its case left `taps` true.
  const bool goTaps = go.taps && go.state.find("gone") == std::string::npos;
  b["go"] = goTaps && act.go ? handler(act.go) : decl::Value(none);
  const auto bets = rules::offeredBets(run, in.catalog);
  const bool betting = run.phase == "spin" && !ui.revealing && bets.size() > 1;
  const bool respins = run.fight.respins > 0;
  const rules::Rig rig = rules::rigOf(run, in.catalog);
  // Must be set before rightColumn runs. Besides a bet or a respin, the slot is kept when the rig
  // grants neither Wild Cards nor a gauge, so nothing else stands in the column.
  b["sideShown"] = !history && (betting || respins || (rig.wilds == 0 && !rig.gauge));
  // Betting and respins share one button, and betting wins when both are possible.
  if (betting) {
    b["sideBig"] = "\u00d7" + std::to_string(run.bet);
    b["sideSmall"] = run.fight.switches > 0 ? "BET \u00b7 " + std::to_string(run.fight.switches) : std::string("BET");
    b["sideState"] = "bet" + std::to_string(run.bet);
  } else {
    b["sideBig"] = std::to_string(run.fight.respins);
    b["sideSmall"] = cost > 0 ? "RESPIN " + std::to_string(cost) : std::string("RESPIN");
    const bool cascade = run.fight.combo.attack.has_value();
    // Without respins, or during a cascade, the button is hidden. Otherwise it is live only in the
    // line phase with the cost in the purse, and the "paid" look below applies only to a live one.
    std::string st = !respins || cascade ? "off gone" : (run.phase == "line" && !ui.revealing && run.coins >= cost ? "" : "off");
    if (cost >= 10 && st.empty()) st = "paid";
    b["sideState"] = st;
  }
  b["side"] = act.side && !history ? handler(act.side) : decl::Value(none);
  rightColumn(in, rig, b, act);
  b["help"] = none;

  // Hold tabs under the reels, where the machine view put them.
  std::vector<Use> holds;
  const bool drawn = std::any_of(run.grid.begin(), run.grid.end(), [](const rules::Cell& c) { return c.has_value(); });
  const int nudgesLeft = rig.nudges - static_cast<int>(run.fight.nudged.size());
  if ((rig.holds > 0 || rig.nudges > 0 || rig.rerolls > 0) && !history && !bonusGame) {
    // The tabs serve either holds or nudges and rerolls. A rig with holds alone keeps them as hold
    // tabs throughout; a mixed rig switches by phase, to holds while spinning and to the red tabs
    // while a line is picked.
    const bool holdMode = (rig.nudges == 0 && rig.rerolls == 0) || (run.phase == "spin" && (rig.holds > 0 || !run.held.empty()));
    // Bounded by the reels and by the positions the machine view has measured, so reels that have
    // no place yet get no tab.
    for (int r = 0; r < run.reels && r < static_cast<int>(in.layout.holdX.size()); ++r) {
      const bool held = std::find(run.held.begin(), run.held.end(), r) != run.held.end();
      const bool nudged = std::find(run.fight.nudged.begin(), run.fight.nudged.end(), r) != run.fight.nudged.end();
      // Nudges are offered until they are used up, then rerolls. A reel already nudged says so,
      // and the next line takes its tap away whatever is left.
      std::string label = holdMode ? (held ? "HELD" : "HOLD") : nudged ? "NUDGED" : nudgesLeft > 0 ? "NUDGE \u25bc" : "REROLL";
      bool can = drawn && !ui.revealing && label != "NUDGED";
      if (run.phase == "spin") can = can && (rig.holds > 0 || !run.held.empty());
      else if (run.phase == "line") can = can && (nudgesLeft > 0 || run.fight.rerolls > 0) && !history;
      else can = false;
      std::string state = held ? "held" : (holdMode || nudged) ? "" : "red";
      if (!can) state += " off";
      char place[96];
      // holdX is the middle of the reel and half the width is taken off: a middle of 100 and a
      // width of 60 give left 70.0. snprintf keeps the text within the buffer.
      std::snprintf(place, sizeof place, "left: %.1fpx; top: %.1fpx; width: %.1fpx", in.layout.holdX[static_cast<std::size_t>(r)] - in.layout.holdW / 2,
                    in.layout.holdY, in.layout.holdW);
      holds.push_back(use("hold-tab", {{"key", "hold" + std::to_string(r)}, {"state", state}, {"label", label}, {"place", std::string(place)},
                                       {"tap", can ? handler([&act, r] { if (act.hold) act.hold(r); }) : decl::Value(none)}}));
    }
  }

  // The bag, the charms on their cords (an empty ring for each free slot) and
  // the trophy, under the reels.
  std::vector<Use> charms, trophy;
  // A width of 0 means that the layout has no room for the kit, and then nothing of it is built.
  const bool kit = !history && !bonusGame && in.layout.kitW > 0;
  b["kitShown"] = kit;
  if (kit) {
    char place[96];
    std::snprintf(place, sizeof place, "left: %.1fpx; top: %.1fpx; width: %.1fpx", in.layout.kitX, in.layout.kitY, in.layout.kitW);
    b["kitPlace"] = std::string(place);
    b["bagCount"] = std::to_string(run.bag.size());
    auto chip = [&](const std::string& id, const std::string& picture, const std::string& kind) {
      const std::string target = "charm:" + id;
      const bool picked = ui.pick == target;
      std::string swing;
      // The swing table is optional, and a charm missing from it simply hangs still with an empty
      // value.
      if (in.swing)
        if (auto it = in.swing->find(id); it != in.swing->end()) swing = it->second;
      return use("charm-hang", {{"key", kind + ":" + id},
                                {"state", joined({kind == "trophy" ? "trophy" : "", picked ? "picked" : ""}, " ")},
                                {"pic", picture},
                                {"swing", swing},
                                {"tap", pick(target)}});
    };
    for (const auto& id : run.charms) {
      const auto* c = in.content.charms.find(id);
      // A charm the content doesn't know still gets a chip, with a picture name made from its id,
      // so what the run holds stays visible. The trophy does the same.
      charms.push_back(chip(id, c ? c->pic : "charm-" + id, "charm"));
    }
    const long slots = content::charmSlots(in.content, run.trophy);
    // The sockets go on from the number of charms: 3 charms in 5 slots add socket3 and socket4.
    // With as many charms as slots, or more, none is added.
    for (long i = static_cast<long>(run.charms.size()); i < slots; ++i)
      charms.push_back(use("charm-socket", {{"key", "socket" + std::to_string(i)}}));
    if (run.trophy) {
      const auto* t = in.content.trophies.find(*run.trophy);
      trophy.push_back(chip(*run.trophy, t ? t->pic : "trophy-" + *run.trophy, "trophy"));
    }
  } else {
    b["kitPlace"] = std::string();
    b["bagCount"] = std::string();
  }

  std::vector<Use> help;
  if (auto card = helpCard(in, f); card && !history) help.push_back(*card);

  // The lists are moved from here on and must not be read again. Flags that depend on them, such
  // as `intentShown` and `bonusLanes`, have been set above for that reason.
  decl::Slots slots{{"moves", std::move(moves)}, {"yield", std::move(yields)}, {"lanes", std::move(lanes)}, {"holds", std::move(holds)},
                    {"charms", std::move(charms)}, {"trophy", std::move(trophy)},
                    {"help", std::move(help)}, {"bonusRewards", std::move(rewards)}, {"turns", {}}, {"foot", {}}};
  // Last of all, because it replaces live bindings and fills the slots left empty for the page;
  // anything set after it would show through the history.
  if (history) overlayHistory(in, act, b, slots);
  return use("hud", std::move(b), std::move(slots));
}

}  // namespace jamboree::screens
