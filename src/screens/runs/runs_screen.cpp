/*
 * Turns the archived runs in the UI state into the tree for the past runs screen and keeps nothing
 * between calls. runsTree passes the runs with the chosen filter, sort and shown count to
 * rules::pastRunsView, then takes the chip counts, the rows and the need for a MORE button from
 * the view it gets back. Taps leave through the callbacks in RunsActions; the handlers copy what
 * they capture, so they do not depend on the references passed in.
 */
#include "screens/runs/runs_screen.hpp"

#include "rules/records/past_runs.hpp"
#include "screens/end/records_text.hpp"
#include "screens/hud/hud_screen.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::Use;
using decl::use;

namespace {

constexpr std::size_t kKitShown = 6;

// Every outcome other than the two named here, an unknown one included, reads as BUSTED.
std::string resultWord(const std::string& outcome) {
  if (outcome == "won") return "WON";
  if (outcome == "abandoned") return "GAVE UP";
  return "BUSTED";
}

}  // namespace

std::string runDetail(const rules::RunSummary& run, const content::Content& content) {
  // An unknown rider reads as the cowboy, as its portrait does.
  const content::Gunslinger* g = riderOf(content, run.gunslinger);
  std::string first = g ? g->name : content::upperCase(run.gunslinger);
  // A won run names no outlaw, and for the others the name is left out when the lookup finds none.
  if (run.outcome != "won")
    if (const content::Outlaw* o = outlawOf(content, run.outlaw)) first += " VS " + o->name;
  std::string out = first;
  // Heat 0 is left out, so a won run without heat shows just the rider and the time.
  if (run.heat > 0) out += " \u00b7 HEAT " + std::to_string(run.heat);
  out += " \u00b7 TIME " + playedText(run.playedMs);
  return out;
}

Use runsTree(const RunsInput& in, const RunsActions& act) {
  const rules::UiState& ui = in.ui;
  const content::Content& content = in.content;
  // An absent list means loading, which differs from an empty one: both give a view without rows,
  // but only the empty list may show the message further down.
  const bool loading = !ui.pastRuns.has_value();
  const rules::PastRunsView view =
      rules::pastRunsView(loading ? std::vector<rules::Json>{} : *ui.pastRuns, ui.pastFilter, ui.pastSort, ui.pastShown);

  std::vector<Use> chips;
  // The filter is an optional so that ALL can stand for no filter: its nullopt equals an unset
  // pastFilter and lights the chip.
  auto chip = [&](const std::string& key, const std::string& label, int count, const std::optional<std::string>& filter) {
    std::string state = ui.pastFilter == filter ? "on" : "";
    // Both words can apply at once: the chosen filter with a count of 0 gets "on none".
    if (count == 0) state += state.empty() ? "none" : " none";
    chips.push_back(use("runs-chip", {{"key", key},
                                      {"label", label + " " + std::to_string(count)},
                                      {"state", state},
                                      {"tap", handler([act, filter] { if (act.setFilter) act.setFilter(filter); })}}));
  };
  chip("all", "ALL", view.all, std::nullopt);
  chip("won", "WON", view.won, "won");
  chip("lost", "BUSTED", view.lost, "lost");
  chip("abandoned", "GAVE UP", view.abandoned, "abandoned");

  std::vector<Use> order;
  auto orderChip = [&](const std::string& key, const std::string& label, const std::optional<std::string>& sort) {
    order.push_back(use("runs-chip", {{"key", key},
                                      {"label", label},
                                      {"state", std::string(ui.pastSort == sort ? "on" : "")},
                                      {"tap", handler([act, sort] { if (act.setSort) act.setSort(sort); })}}));
  };
  orderChip("newest", "NEWEST", std::nullopt);
  orderChip("score", "BEST SCORE", "score");

  std::vector<Use> rows;
  for (const rules::RunSummary& r : view.rows) {
    const bool won = r.outcome == "won";
    // A run without a score gets no badges, and its score cell shows the outlaws beaten out of all
    // in the content, such as "3/8".
    const bool scored = r.score.has_value();
    // The kit: the trophy first, then the charms, six at most.
    std::vector<std::string> kit, ordered;
    // Trophies go straight into `ordered` and the other ids wait in `kit`, so each group keeps its
    // stored order once they are joined. A missing kit counts as empty.
    for (const auto& id : r.kit.value_or(std::vector<std::string>{}))
      (content.trophies.find(id) ? ordered : kit).push_back(id);
    ordered.insert(ordered.end(), kit.begin(), kit.end());
    std::vector<Use> kitUses;
    for (std::size_t i = 0; i < ordered.size() && i < kKitShown; ++i) {
      const std::string& id = ordered[i];
      // An id found in neither table keeps these defaults: it still takes a place, as a charm with
      // no picture.
      std::string pic, kind = "charm";
      if (const auto* t = content.trophies.find(id)) {
        pic = t->pic;
        kind = "trophy";
      } else if (const auto* c = content.charms.find(id)) {
        pic = c->pic;
        kind = c->rarity;
      }
      kitUses.push_back(use("runs-kit-item", {{"key", id}, {"kind", kind}, {"pic", pic}}));
    }
    // The rest is counted, not listed: a kit of 8 shows six items and "+2".
    if (ordered.size() > kKitShown)
      kitUses.push_back(use("runs-kit-more", {{"key", "more"}, {"text", "+" + std::to_string(ordered.size() - kKitShown)}}));
    std::vector<Use> badges;
    // A scored run has three badge places; with 2 badges the third is "dark".
    if (scored)
      for (int b = 0; b < 3; ++b)
        badges.push_back(use("runs-badge", {{"key", std::to_string(b)}, {"state", std::string(b < r.badges ? "" : "dark")}}));

    const content::Gunslinger* g = riderOf(content, r.gunslinger);
    const content::Outlaw* o = outlawOf(content, r.outlaw);
    std::string state = r.outcome;
    if (ordered.empty()) state += " bare";
    // The tap handler needs its own copy of the id, because `r` belongs to the local view, which
    // ends with this call.
    const std::string id = r.id;
    rows.push_back(use("runs-row", {{"key", r.id},
                                    {"state", state},
                                    {"rider", g ? g->portrait : std::string()},
                                    {"face", o ? "outlaw-" + o->id : std::string()},
                                    {"won", won},
                                    {"result", resultWord(r.outcome)},
                                    {"best", view.best(r)},
                                    {"score", scored ? withCommas(*r.score)
                                                     : std::to_string(r.beaten) + "/" + std::to_string(content.outlaws.size())},
                                    {"unit", std::string(scored ? "SCORE" : "DOWN")},
                                    {"detail", runDetail(r, content)},
                                    {"when", in.when ? in.when(r.endedAt) : std::string()},
                                    {"tap", handler([act, id] { if (act.open) act.open(id); })}},
                      {{"kit", std::move(kitUses)}, {"badges", std::move(badges)}}));
  }
  // With no runs at all the text differs from that of a filter that matches none.
  if (!loading && rows.empty())
    rows.push_back(use("runs-empty", {{"key", "empty"},
                                      {"text", view.all == 0 ? std::string("No finished runs yet. Ride out and come back.")
                                                             : std::string("None of these yet.")}}));

  std::vector<Use> buttons;
  auto button = [](const std::string& key, const std::string& label, const std::string& state, const std::function<void()>& fn) {
    return use("btn", {{"key", key}, {"label", label}, {"state", state}, {"tap", handler([fn] { if (fn) fn(); })}});
  };
  if (view.more) buttons.push_back(button("more", "MORE", "", act.more));
  buttons.push_back(button("back", "BACK", "primary", act.back));

  // The list carries the sort as its key, so a new sort gives a list with another key, while a new
  // filter keeps the key.
  const std::string orderKey = ui.pastSort.value_or("newest");
  std::vector<Use> lists;
  lists.push_back(use("runs-list", {{"key", orderKey}}, {{"rows", std::move(rows)}}));
  return use("runs", {{"loading", std::string(loading ? "Loading\u2026" : "")}},
             {{"chips", std::move(chips)}, {"order", std::move(order)}, {"lists", std::move(lists)}, {"buttons", std::move(buttons)}});
}

}  // namespace jamboree::screens
