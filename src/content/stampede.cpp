/*
 * Reads herd and coin records with their bounds and gives the coins in display order as a separate
 * list.
 */
#include "content/stampede.hpp"

#include <algorithm>

namespace jamboree::content {

KindSchema herdKind() {
  return recordKind<Herd>("herd", [](Fields& f) {
    Herd h;
    h.id = f.id();
    h.title = f.string("title");
    h.trigger = f.integer("trigger", Above{0});
    f.noChildren();
    return h;
  });
}

KindSchema stampedeCoinKind() {
  return recordKind<StampedeCoin>("coin", [](Fields& f) {
    StampedeCoin c;
    c.id = f.id();
    c.title = f.optionalString("title");
    c.value = f.number("value", Default(0), AtLeast{0});
    c.pays = f.integer("pays", Default(0), AtLeast{0});
    c.weight = f.number("weight", Above{0});
    c.paint = f.matching("paint", paletteTokenPattern());
    f.noChildren();
    return c;
  });
}

// Returns copies, so reordering leaves the table alone. Coins that tie on all three tests keep the
// table's order, which is why the sort is stable.
std::vector<StampedeCoin> sortedStampedeCoins(const Table<StampedeCoin>& coins) {
  std::vector<StampedeCoin> out;
  for (const auto& [id, c] : coins) out.push_back(*c);
  std::stable_sort(out.begin(), out.end(), [](const StampedeCoin& a, const StampedeCoin& b) {
    const bool ap = a.pays > 0, bp = b.pays > 0;
    // When just one of the two pays, the one that doesn't goes first, whatever its value: value 50
    // without pays precedes value 0 with pays 10.
    if (ap != bp) return !ap;
    if (a.value != b.value) return a.value < b.value;
    return a.pays < b.pays;
  });
  return out;
}

}  // namespace jamboree::content
