/*
 * Builds the end screen for a run just finished or one opened from the past. Whether rules::score
 * gives a value splits it in two: a win shows receipt lines, badges and a goal, a loss shows the
 * outlaws' mugs and the ender's health. EndProgress says how far the reveal has come, so the tree
 * is rebuilt with more of its pieces in place as the counts grow. endShowInput supplies the totals
 * for that reveal, while endTree only reads the progress and changes nothing.
 */
#include "screens/end/end_screen.hpp"

#include <algorithm>
#include <cmath>

#include "content/cards.hpp"
#include "content/charms.hpp"
#include "content/schema.hpp"
#include "content/trophies.hpp"
#include "rules/tuning.hpp"
#include "screens/end/records_text.hpp"
#include "screens/hud/hud_screen.hpp"
#include "screens/map/map_screen.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::Use;
using decl::use;

namespace {

bool ended(const rules::Run& run) { return run.abandoned.value_or(false); }

// Copies the function into the handler, so the tap still works once the caller's actions are gone.
// An empty function gives a tap that does nothing.
decl::Value tapOr(const std::function<void()>& fn) {
  return handler([fn] {
    if (fn) fn();
  });
}

// The size words overlap on purpose of layout: 390 by 844 gives both "short" and "tall", and a
// height of 780 gives "short compact". Only "tall" and "wide" exclude each other, at width 760.
std::string resultClasses(const rules::Run& run, const EndInput& in) {
  std::string r = run.phase == "won" ? "won" : "lost";
  if (in.height < 900) r += " short";
  if (in.height < 800) r += " compact";
  if (in.height >= 840 && in.width < 760) r += " tall";
  if (in.width >= 760) r += " wide";
  if (run.charms.empty()) r += " bare";
  return r;
}

}  // namespace

// Giving up is tested before the phase, so an abandoned run is titled as such and not as busted.
std::string endTitle(const rules::Run& run) {
  if (ended(run)) return "GAVE UP";
  return run.phase == "won" ? "WINNER" : "BUSTED";
}

// A score means a win and is tested first. Otherwise the story names the outlaw of the current
// fight, or leaves the name empty when there is no record for that index.
std::string endStory(const rules::Run& run, const content::Content& content, int spinCost) {
  if (rules::score(run))
    return "All " + std::to_string(content.outlaws.size()) + " outlaws down in " + std::to_string(run.spins) + " spins";
  const content::Outlaw* o = outlawOf(content, run.fight.outlaw);
  const std::string name = o ? nameCase(o->name) : "";
  if (ended(run)) return "Gave up against " + name;
  return "Out of coins against " + name + ": " + std::to_string(run.coins) + " coin" + (run.coins == 1 ? "" : "s") +
         " left, a spin costs " + std::to_string(spinCost);
}

// Finds the first badge step above the total and measures progress from the step before it, not
// from zero. With steps 5,000 and 10,000, a total of 7,000 is 2,000 into a span of 5,000: "3,000
// more for the third badge" at 40%. A total on a step has reached it, and from the last step on
// there is no goal.
std::optional<Goal> goalOf(int total) {
  const auto& steps = rules::tuning.SCORE_BADGES;
  int from = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int to = steps[i];
    if (total < to) {
      // The words start at "second" because the first badge stands for the win itself and has no
      // score step. The index is capped so that a longer list of steps could not read past these
      // two words.
      static const char* const which[] = {"second", "third"};
      const double share = static_cast<double>(std::max(0, total - from)) / (to - from);
      return Goal{withCommas(to - total) + " more for the " + which[std::min<std::size_t>(i, 1)] + " badge",
                  static_cast<int>(std::lround(100 * share))};
    }
    from = to;
  }
  return std::nullopt;
}

// Gives nothing until the summaries are there, which differs from an empty list: that one is
// compared. The last argument tells the comparison whether the run is an archived one.
std::optional<rules::RecordComparison> endComparison(const rules::Run& run, const rules::UiState& ui,
                                                     const std::optional<std::vector<rules::RunSummary>>& summaries) {
  if (!summaries) return std::nullopt;
  return rules::compareRecords(run, *summaries, ui.past.has_value());
}

// Gathers how many stars, badges and mugs the reveal has to go through, and whether it ends in a
// stamp.
EndShowInput endShowInput(const rules::Run& run, const std::optional<rules::RecordComparison>& comparison) {
  EndShowInput s;
  const auto sc = rules::score(run);
  s.won = sc.has_value();
  if (run.starred) {
    for (const auto& id : *run.starred) {
      // A starred item the run no longer carries has no place on the kit shelf, so it must not
      // take up a star step.
      const bool carried = std::find(run.charms.begin(), run.charms.end(), id) != run.charms.end() || run.trophy == id;
      if (carried) ++s.stars;
    }
  }
  if (sc) s.badges = sc->badges;
  s.stamp = comparison && (comparison->firstWin || comparison->newBest);
  // A win shows badges in place of the mugs, so it has none to count.
  s.mugs = s.won ? 0 : run.beaten;
  return s;
}

Use endTree(const EndInput& in, const EndActions& act) {
  const rules::Run& run = in.run;
  const content::Content& content = in.content;
  const EndProgress& p = in.progress;
  const bool archived = in.ui.past.has_value();
  const auto sc = rules::score(run);
  const bool scored = sc.has_value();
  const int outlaws = static_cast<int>(content.outlaws.size());
  const content::Outlaw* last = outlawOf(content, run.fight.outlaw);
  // The comparison shows once the third line is in (or the show is done).
  const auto comparison = endComparison(run, in.ui, in.summaries);
  // A loss has no receipt lines to wait for, so its comparison shows at once. This flag also
  // guards every later read of `comparison`, which may be empty.
  const bool compared = comparison && (p.lines >= 3 || p.done || !scored);
  const std::string help = in.ui.pick && in.ui.pick->rfind("end:", 0) == 0 ? in.ui.pick->substr(4) : "";

  // The poster.
  const content::Gunslinger* rider = riderOf(content, run.gunslinger);

  // The kit shelf: the charms, then the trophy; a star lands on each starred item in turn.
  std::vector<Use> kit;
  // Counts the starred items passed so far on the shelf, not the shelf position. With charms A, B
  // and C, where A and C are starred, one star shown lights A and the second lights C.
  int starIndex = 0;
  auto kitItem = [&](const std::string& id, const std::string& pic, bool trophy) {
    bool starred = false;
    if (run.starred && std::find(run.starred->begin(), run.starred->end(), id) != run.starred->end()) {
      starred = p.stars > starIndex;
      // Advances even when this star has not landed yet; otherwise the later starred items would
      // all wait on the same number.
      ++starIndex;
    }
    std::string state = trophy ? "trophy" : "";
    if (help == id) state += " picked";
    Use chip = use("charm-chip", {{"key", id}, {"state", state}, {"pic", pic}, {"hover", decl::none}, {"hold", decl::none},
                                  {"tap", handler([act, id] { if (act.toggleHelp) act.toggleHelp(id); })}});
    kit.push_back(use("end-kit-item", {{"key", id}, {"trophy", trophy}, {"star", starred}}, {{"chip", {std::move(chip)}}}));
  };
  for (const auto& id : run.charms)
    if (const content::Charm* c = content.charms.find(id)) kitItem(id, c->pic, false);
  if (run.trophy)
    if (const content::Trophy* t = content.trophies.find(*run.trophy)) kitItem(t->id, t->pic, true);
  // Empty places stand in for the charms, at least one even if the slot count is 0. They are added
  // after the trophy, if there is one.
  if (run.charms.empty())
    for (int i = 0; i < std::max(1, in.charmSlots); ++i) kit.push_back(use("end-kit-ghost", {{"key", "ghost-" + std::to_string(i)}}));
  const std::string carried = run.trophy && !run.charms.empty() ? "TROPHY & CHARMS" : run.trophy ? "TROPHY" : "CHARMS";

  // A win's score; a loss's outlaws down.
  std::vector<Use> lines, badges, mugs;
  std::string total, tag, was, totalState = "wait", goalText, goalFill, down, enderName, healthText, healthFill;
  if (scored) {
    // Each row exists from the start and only changes from "wait" to "in": with two lines shown,
    // rows 0 and 1 are in. The total counts as the third line, hence the test for 3 below.
    auto line = [&](int i, const std::string& label, const std::string& sum, const std::string& value) {
      lines.push_back(use("receipt-row", {{"key", "line-" + std::to_string(i)},
                                          {"state", std::string("lg ") + (p.lines > i ? "in" : "wait")},
                                          {"label", label},
                                          {"sum", sum},
                                          {"note", ""},
                                          {"best", false},
                                          {"tag", ""},
                                          {"icon", ""},
                                          {"unit", ""},
                                          {"value", value}}));
    };
    line(0, "Coins left", "", withCommas(sc->coins));
    // With 62 spins the sum reads "100 − 62". The value comes from the score, not from this text.
    line(1, "Spins to spare", std::to_string(rules::tuning.SCORE_SPIN_PAR) + " \u2212 " + std::to_string(sc->spins),
         "\u00d7 " + withCommas(sc->spare));
    total = withCommas(sc->total);
    if (p.lines >= 3) totalState = "in";
    if (compared) {
      // The tag waits for the stamp, or for the end of the show, while the old best appears as
      // soon as the comparison does. An archived run is tagged BEST and drops the "was" text.
      if (comparison->firstWin || comparison->newBest) {
        if (p.stamp || p.done) tag = archived ? "BEST" : comparison->firstWin ? "FIRST WIN" : "NEW BEST";
        if (comparison->newBest && !archived) was = "was " + withCommas(comparison->best);
      } else if (comparison->best > 0) {
        // A best of 0 is left out, as there is no earlier score to show.
        was = "best " + withCommas(comparison->best);
      }
    }
    // The two marks after WIN are the SCORE_BADGES values written out as text, and double as the
    // badges' keys.
    static const char* const ats[] = {"WIN", "5,000", "10,000"};
    for (int b = 0; b < 3; ++b) {
      // A badge lights only if it was earned and the show has reached it. With two earned and one
      // shown, WIN is lit and the others are dark. The first unearned badge, here the 10,000 one,
      // is the one marked missed; with all three earned none is.
      std::string state = b < sc->badges ? (p.badges > b ? "lit" : "dark") : "dark";
      if (b == sc->badges && p.missed) state += " missed";
      badges.push_back(use("end-badge", {{"key", ats[b]}, {"state", state}, {"at", ats[b]}}));
    }
    if (p.done)
      if (auto g = goalOf(sc->total)) {
        goalText = g->text;
        goalFill = "width: " + std::to_string(g->pct) + "%";
      }
  } else {
    down = std::to_string(run.beaten) + " / " + std::to_string(outlaws);
    // Clamped so the index stays within the list, and stays at 0 when the list is empty.
    const int enderIndex = std::clamp(run.fight.outlaw, 0, std::max(0, outlaws - 1));
    for (int o = 0; o < outlaws; ++o) {
      const auto& rec = *content.outlaws[static_cast<std::size_t>(o)];
      // `state` tells how the run stood and is set from the start; `beaten` and `ender` wait for
      // the show to reach that mug.
      const bool beaten = o < run.beaten && p.mugs > o;
      const bool isEnder = o == enderIndex && run.fight.outlaw >= 0 && p.ender;
      std::string state = o < run.beaten ? "down" : o == enderIndex ? "ender" : "ahead";
      mugs.push_back(use("end-mug", {{"key", rec.id}, {"state", state}, {"pic", "outlaw-" + rec.id}, {"beaten", beaten},
                                     {"ender", isEnder}}));
    }
    if (run.fight.outlaw >= 0 && last) {
      // The fight's own maximum comes first, then the outlaw's listed health. At least 1 is kept
      // because the bar below divides by it.
      const int maxHp = std::max(1, run.fight.maxHp.value_or(static_cast<int>(last->health)));
      const int hp = std::clamp(run.fight.hp, 0, maxHp);
      enderName = content::upperCase(last->name);
      healthText = withCommas(hp) + " / " + withCommas(maxHp);
      // With 30 of 80 left the share is 37.5, rounded to a width of 38%. The clamp on `hp` keeps
      // the bar within 0 to 100%.
      healthFill = "width: " + std::to_string(static_cast<int>(std::lround(100.0 * hp / maxHp))) + "%";
    }
  }

  // The tiles.
  std::vector<Use> tiles;
  tiles.push_back(use("end-tile", {{"key", "hit"}, {"label", "HARDEST HIT"}, {"value", withCommas(run.bestHit)},
                                   {"best", compared && comparison->hardest}}));
  // A win already shows its spins in the receipt's sum.
  if (!scored) tiles.push_back(use("end-tile", {{"key", "spins"}, {"label", "SPINS"}, {"value", withCommas(run.spins)}, {"best", false}}));
  // The recorded playing time wins. Without it the span from start to end is used, with a missing
  // time read as 0 and a negative span shown as 0.
  const std::int64_t played =
      run.playedMs ? *run.playedMs : std::max<std::int64_t>(0, run.endedAt.value_or(0) - run.startedAt.value_or(0));
  tiles.push_back(use("end-tile", {{"key", "time"}, {"label", "TIME"}, {"value", playedText(played)}, {"best", false}}));

  // The charm's help.
  std::vector<Use> helpCards;
  if (!help.empty()) {
    // The help key may name a charm or a trophy, and charms are searched first. A key that names
    // neither leaves the card empty and no help is shown.
    std::optional<content::Card> card;
    if (const auto* c = content.charms.find(help)) card = content::charmCard(*c, content.suits, content.rarities);
    else if (const auto* t = content.trophies.find(help)) card = content::trophyCard(*t, content.suits, content.rarities);
    if (card)
      helpCards.push_back(use("help", {{"key", help}, {"name", content::upperCase(card->title)}, {"tag", card->tag},
                                       {"text", card->text}, {"flavor", card->flavor}}));
  }

  // The fine print.
  std::vector<std::string> fine;
  if (archived) {
    if (!in.endedText.empty()) fine.push_back(in.endedText);
    if (run.heat > 0) fine.push_back("HEAT " + std::to_string(run.heat));
  }
  fine.push_back("SEED " + std::to_string(run.origin));
  fine.push_back(std::to_string(run.reels) + " \u00d7 " + std::to_string(run.rows) + " MACHINE");

  // The buttons.
  auto button = [](const std::string& key, const std::string& label, const std::string& state, const std::function<void()>& fn) {
    return use("btn", {{"key", key}, {"label", label}, {"state", state}, {"tap", tapOr(fn)}});
  };
  std::vector<Use> buttons;
  // An archived run leads back to the list of past runs; a fresh one offers a new game first. VIEW
  // MAP is in both, but is the primary button only for the archive.
  if (archived) {
    buttons.push_back(button("view-map", "VIEW MAP", "primary", act.viewMap));
    buttons.push_back(button("past-runs", "PAST RUNS", "", act.pastRuns));
  } else {
    buttons.push_back(button("new-game", "NEW GAME", "primary", act.newGame));
    buttons.push_back(button("view-map", "VIEW MAP", "", act.viewMap));
    buttons.push_back(button("main-menu", "MAIN MENU", "", act.mainMenu));
  }

  std::string showState = p.title ? "titled" : "";
  if (p.done) showState += " done";
  const std::string face = last ? "outlaw-" + last->id : "";
  decl::Bindings b{{"result", resultClasses(run, in)},
                   {"show", showState},
                   {"dismiss", tapOr(act.dismiss)},
                   {"keep", handler([] {})},
                   {"title", endTitle(run)},
                   {"story", endStory(run, content, in.spinCost)},
                   {"rider", rider ? rider->portrait : std::string()},
                   {"face", face},
                   {"won", scored},
                   {"name", rider ? content::upperCase(rider->name) : std::string()},
                   {"carried", carried},
                   {"helping", std::string(help.empty() ? "" : "helping")},
                   {"scored", scored},
                   {"furthest", !scored && compared && comparison->furthest},
                   {"down", down},
                   {"ender", enderName},
                   {"health", healthText},
                   {"healthFill", healthFill},
                   {"total", total},
                   {"tag", tag},
                   {"was", was},
                   {"totalState", totalState},
                   {"goal", goalText},
                   {"goalFill", goalFill},
                   {"fine", content::join(fine, "  \u00b7  ")}};
  return use("end", std::move(b),
             {{"kit", std::move(kit)},
              {"lines", std::move(lines)},
              {"badges", std::move(badges)},
              {"trail", std::move(mugs)},
              {"tiles", std::move(tiles)},
              {"help", std::move(helpCards)},
              {"buttons", std::move(buttons)}});
}

}  // namespace jamboree::screens
