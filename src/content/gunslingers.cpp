/*
 * Reads gunslingers and the measured figures of their bonus games, and scales those figures for a
 * radar chart. A gunslinger names its bonus, gunslingerBonus looks that name up, and bonusRadar
 * uses it as the id of a metric record. Both lookups give nothing for an unknown id instead of
 * raising an error.
 */
#include "content/gunslingers.hpp"

#include <algorithm>

namespace jamboree::content {
namespace {

// A number at least 0, or #null / absent for none.
std::optional<double> numberOrNone(Fields& f, std::string_view name) {
  const kdl::Value* v = f.raw(name);
  // Absent and #null both mean no figure and raise no issue; a wrong type or a negative number
  // also gives none, but is reported.
  if (!v || v->isNull()) return std::nullopt;
  if (!v->isNumber()) {
    f.issue(std::string(name), "expected a number or #null, found " + describeValue(*v));
    return std::nullopt;
  }
  if (v->number < 0) {
    f.issue(std::string(name), "must be at least 0, found " + kdl::formatNumber(v->number));
    return std::nullopt;
  }
  return v->number;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole program.
const std::vector<std::string_view>& bonusIds() {
  static const std::vector<std::string_view> ids{"stampede",     "buffalo-jump", "buffalo-hunt",
                                                 "buffalo-blast", "buffalo-spin", "gold-rush",
                                                 "quick-draw",   "big-sky",      "drop"};
  return ids;
}

KindSchema gunslingerKind() {
  return recordKind<Gunslinger>("gunslinger", [](Fields& f) {
    Gunslinger g;
    g.id = f.id();
    static const std::vector<std::string> ids{"cowboy",     "scout",   "trapper", "powderman", "croupier",
                                              "prospector", "sheriff", "rancher", "vaquero"};
    if (std::find(ids.begin(), ids.end(), g.id) == ids.end())
      f.issue("id", "not one of " + join(ids, ", "));
    g.name = f.string("name");
    // These are the same nine names as in bonusIds, written out again, so a new bonus game has to
    // be added in both places.
    g.bonus = f.oneOf("bonus", {"stampede", "buffalo-jump", "buffalo-hunt", "buffalo-blast", "buffalo-spin",
                                "gold-rush", "quick-draw", "big-sky", "drop"});
    g.title = f.string("title");
    g.portrait = f.string("portrait");
    g.description = f.string("description");
    f.noChildren();
    return g;
  });
}

KindSchema bonusMetricKind() {
  return recordKind<BonusMetric>("bonusmetric", [](Fields& f) {
    BonusMetric m;
    m.id = f.id();
    const auto& ids = bonusIds();
    // The id must be a bonus game's name, because bonusRadar finds the record by the bonus a
    // gunslinger carries.
    if (std::find(ids.begin(), ids.end(), m.id) == ids.end()) {
      std::vector<std::string> names(ids.begin(), ids.end());
      f.issue("id", "not a bonus game (" + join(names, ", ") + ")");
    }
    m.samples = f.integer("samples", AtLeast{0});
    m.seed = f.integer("seed");
    m.reels = f.integer("reels", Bounds::range(3, 5));
    m.rows = f.integer("rows", Bounds::range(3, 5));
    m.coins = f.number("coins", AtLeast{0});
    m.attack = f.number("attack", AtLeast{0});
    m.block = f.number("block", AtLeast{0});
    m.volatility = f.number("volatility", AtLeast{0});
    m.hitRate = f.number("hit-rate", Bounds::range(0, 1));
    m.p95Coins = f.number("p95-coins", AtLeast{0});
    m.maxCoins = f.number("max-coins", AtLeast{0});
    m.p95Value = f.optionalNumber("p95-value", AtLeast{0});
    m.maxValue = f.optionalNumber("max-value", AtLeast{0});
    m.scalability = numberOrNone(f, "scalability");
    m.machineX = numberOrNone(f, "machine-x");
    m.bagX = numberOrNone(f, "bag-x");
    f.noChildren();
    return m;
  });
}

std::optional<std::string> gunslingerBonus(const Table<Gunslinger>& gunslingers, std::string_view id) {
  if (const Gunslinger* g = gunslingers.find(id)) return g->bonus;
  return std::nullopt;
}

// Gives five values from 0 to 1, each relative to the largest figure on that axis across the whole
// table. Adding or changing one metric record can therefore move the chart of every other bonus.
std::optional<std::array<double, 5>> bonusRadar(const Table<BonusMetric>& metrics,
                                                std::optional<std::string_view> bonus) {
  if (!bonus) return std::nullopt;
  const BonusMetric* mine = metrics.find(*bonus);
  if (!mine) return std::nullopt;
  auto axes = [](const BonusMetric& m) {
    // This order fixes which place in the result belongs to which figure, so a reader of the array
    // depends on it.
    return std::array<std::optional<double>, 5>{m.volatility, m.attack, m.block, m.coins, m.scalability};
  };
  std::array<double, 5> largest{};
  for (const auto& [id, m] : metrics) {
    auto a = axes(*m);
    for (size_t i = 0; i < 5; ++i)
      if (a[i]) largest[i] = std::max(largest[i], *a[i]);
  }
  std::array<double, 5> out{};
  auto a = axes(*mine);
  // An attack of 30 where the largest is 40 gives 0.75. A missing figure gives 0, and so does an
  // axis whose largest is 0, which avoids dividing by zero.
  for (size_t i = 0; i < 5; ++i) out[i] = (largest[i] > 0 && a[i]) ? *a[i] / largest[i] : 0;
  return out;
}

}  // namespace jamboree::content
