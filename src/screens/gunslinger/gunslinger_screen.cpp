/*
 * Builds the gunslinger picker: a fan of posters around the chosen rider, with the rider's
 * details, the heat control and the attribute help. riders supplies the list with the random entry
 * last, fanOffset places each poster relative to the choice, and gunslingerTree turns both into
 * bindings. The tree keeps no state, so a tap calls an action and the caller has to build a new
 * tree to show the result. bonusProfile stands apart and scales one bonus's figures for comparison
 * with the others.
 */
#include "screens/gunslinger/gunslinger_screen.hpp"

#include <algorithm>
#include <cstdlib>

namespace jamboree::screens {

using decl::Use;
using decl::use;

namespace {

// Each first entry does double duty: it is matched against the selected metric and becomes part of
// a binding name, such as "help_attack". A new metric needs a row here to get either.
const char* const kMetricHelp[][2] = {
    {"volatility", "How uneven rewards are on an expanded-bag 5×5: attack, defense and coins together. Higher means bigger swings."},
    {"attack", "Average attack banked by one bonus. It adds damage to your next line."},
    {"block", "Average defense banked by one bonus. It helps protect you on your next line."},
    {"coins", "Average coins banked by one bonus. They are collected with your next line."},
    {"scalability", "Reward growth from a starting-bag 3×3 to an expanded-bag 5×5. Includes attack, defense and coins."}};

std::array<double, 5> metricsOf(const content::BonusMetric& m) {
  // Fixes the order of the five figures; a bonus without a scalability figure counts as 0 there.
  return {m.volatility, m.attack, m.block, m.coins, m.scalability.value_or(0)};
}

}  // namespace

std::vector<Rider> riders(const content::Content& content) {
  std::vector<Rider> out;
  for (const auto& [id, g] : content.gunslingers) out.push_back({id, g->name, g->bonus, g->title, g->portrait, g->description});
  // Must stay last: the counter shows n - 1 as the number of real riders and so relies on this one
  // extra entry.
  out.push_back({"random", "RANDOM", "random", "RANDOM", "townsfolk-gunslinger-random",
                 "A random rider, saddlebag, strongbox and vault. Straight to the first sin."});
  return out;
}

// Divides each figure by the highest any bonus reaches for it: a volatility of 3 against a top of
// 4 gives 0.75. An unknown bonus gives no profile.
std::optional<std::array<double, 5>> bonusProfile(const content::Content& content, const std::string& bonus) {
  const content::BonusMetric* own = content.bonusMetrics.find(bonus);
  if (!own) return std::nullopt;
  std::array<double, 5> top{};
  for (const auto& [id, m] : content.bonusMetrics) {
    const auto v = metricsOf(*m);
    for (int i = 0; i < 5; ++i) top[i] = std::max(top[i], v[i]);
  }
  auto v = metricsOf(*own);
  // A metric that is 0 for every bonus would divide by zero, so it stays 0.
  for (int i = 0; i < 5; ++i) v[i] = top[i] > 0 ? v[i] / top[i] : 0;
  return v;
}

// Signed distance from the chosen poster, wrapping round the ends. With 11 riders and number 10
// chosen, index 0 gives (0 - 10 + 11 + 5) % 11 - 5 = 1, the next on the right. The count must be
// above 5, or the chosen poster itself would not come out as 0.
int fanOffset(int index, int selected, int count) { return ((index - selected + count + 5) % count) - 5; }

Use gunslingerTree(const GunslingerInput& in, const GunslingerActions& act) {
  const std::vector<Rider> list = riders(in.content);
  const int n = static_cast<int>(list.size());
  // A choice that matches no rider falls back to the first one.
  int s = 0;
  for (int i = 0; i < n; ++i)
    if (list[i].id == in.ui.gunslingerChoice) s = i;
  const Rider& chosen = list[static_cast<std::size_t>(s)];
  const bool mystery = chosen.id == "random";

  // The posters, the furthest first, so the front one is drawn on top.
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[i] = i;
  // The stable sort keeps list order between two posters equally far to the left and right, so
  // their overlap does not change from one build to the next.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return std::abs(fanOffset(a, s, n)) > std::abs(fanOffset(b, s, n));
  });
  std::vector<Use> cards;
  for (int i : order) {
    const Rider& r = list[static_cast<std::size_t>(i)];
    const int offset = fanOffset(i, s, n);
    // The chosen poster has offset 0 and becomes "right depth-0 selected"; its left neighbour is
    // "left depth-1".
    std::string state = std::string(offset < 0 ? "left" : "right") + " depth-" + std::to_string(std::abs(offset));
    if (offset == 0) state += " selected";
    if (r.id == "random") state += " random";
    // Copied because the handler outlives the local list that r refers to.
    const std::string id = r.id;
    cards.push_back(use("gunslinger-card", {{"key", r.id},
                                            {"state", state},
                                            {"name", r.name},
                                            {"portrait", r.portrait},
                                            {"bonusName", r.title},
                                            {"choose", decl::handler([select = act.select, id] {
                                               if (select) select(id);
                                             })}}));
  }

  // Width is tested first: 1000 by 700 is wide, 390 by 700 compact, and 390 by 844 neither.
  std::string state = in.screenWidth >= 1000 ? "wide" : in.screenHeight < 800 ? "compact" : "";
  if (in.calm) state += " calm";
  const bool heatOpen = in.meta.heat > 0;
  if (heatOpen) state += " heat-open";

  std::string metricHelp = "Tap an attribute to learn what it means.";
  for (const auto& [metric, text] : kMetricHelp)
    if (in.ui.bonusMetricHelp && *in.ui.bonusMetricHelp == metric) metricHelp = text;

  const int h = in.heatInForce;
  std::string heatRules;
  // Levels count from 1 and the list from 0, so level 2 reads entry 1. A level beyond the list
  // leaves the rules empty.
  if (h > 0 && h <= static_cast<int>(in.content.heat.size()))
    for (const auto& w : in.content.heat.at(static_cast<std::size_t>(h - 1)).words)
      heatRules += (heatRules.empty() ? "" : " · ") + w.text;
  std::string heatState = h > 0 ? "hot" : "at-min";
  // With both levels at 0 the state is "at-min at-max", so the two ends can hold at once.
  if (h == in.meta.heat) heatState += " at-max";

  decl::Bindings b{
      {"state", state},
      {"swipe", decl::swipeHandler([cycle = act.cycle](const std::string& dir) {
         // A left swipe moves forward, like the next button. The second argument tells a swipe
         // (true) from a button press (false).
         if (cycle) cycle(dir == "left" ? 1 : -1, true);
       })},
      {"previous", decl::handler([cycle = act.cycle] {
         if (cycle) cycle(-1, false);
       })},
      {"next", decl::handler([cycle = act.cycle] {
         if (cycle) cycle(1, false);
       })},
      {"counter", mystery ? std::string("RANDOM") : std::to_string(s + 1) + " / " + std::to_string(n - 1)},
      {"title", chosen.title},
      {"description", chosen.description},
      {"radar", chosen.bonus},
      {"metricHelp", metricHelp},
      {"heatOpen", heatOpen},
      {"heatState", heatState},
      {"heatLevel", h},
      {"heatMax", static_cast<int>(in.content.heat.size())},
      {"heated", h > 0},
      {"heatRules", heatRules},
      {"heatDown", decl::handler([heat = act.heat] {
         if (heat) heat(-1);
       })},
      {"heatUp", decl::handler([heat = act.heat] {
         if (heat) heat(1);
       })},
      {"label", mystery ? std::string("RIDE AT RANDOM") : "RIDE AS " + chosen.name},
      {"choose", decl::handler([mystery, id = chosen.id, choose = act.choose, random = act.rideAtRandom] {
         // The random entry has its own action and never passes its id to choose.
         if (mystery && random) random();
         else if (!mystery && choose) choose(id);
       })}};
  for (const auto& [metric, text] : kMetricHelp) {
    (void)text;
    // The metric name is copied into a string for the handler, and the action is tested before the
    // call because it may be empty.
    b[std::string("help_") + metric] = decl::handler([help = act.help, m = std::string(metric)] {
      if (help) help(m);
    });
  }
  return use("gunslinger", std::move(b), {{"choices", std::move(cards)}});
}

}  // namespace jamboree::screens
