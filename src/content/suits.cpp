/*
 * Reads suits and rarities, then uses the rarities to weigh offers and to find the next step up.
 * Both uses leave the tables unchanged.
 */
#include "content/suits.hpp"

namespace jamboree::content {

KindSchema suitKind() {
  return recordKind<Suit>("suit", [](Fields& f) {
    Suit s;
    s.id = f.id();
    s.name = f.string("name");
    s.paint = f.matching("paint", paletteTokenPattern());
    s.tile = f.matching("tile", paletteTokenPattern());
    s.shape = f.oneOf("shape",
                      {"round", "sun", "badge", "clover", "shield", "bare", "star", "square", "triangle",
                       "pentagon", "spade", "club", "heart", "diamond", "crosshair", "bullet"},
                      Default("round"));
    s.stat = f.optionalOneOf("stat", {"shoot", "guard", "pays"});
    s.ink = f.optionalMatching("ink", paletteTokenPattern());
    f.noChildren();
    return s;
  });
}

KindSchema rarityKind() {
  return recordKind<Rarity>("rarity", [](Fields& f) {
    Rarity r;
    r.id = f.id();
    r.name = f.string("name");
    r.weight = f.number("weight", AtLeast{0});
    r.climb = f.number("climb", AtLeast{0});
    r.fixed = f.boolean("fixed", Default(false));
    r.paint = f.matching("paint", paletteTokenPattern());
    f.noChildren();
    return r;
  });
}

// Weight 10, climb 0.1, five beaten and 20 luck give 10 * 1.5 * 1.2 = 18. A rarity with climb 0
// keeps its base weight, since neither progress nor luck touches it.
double offerWeight(const Rarity& rarity, long beaten, double rarityLuckPct) {
  double w = rarity.weight * (1 + rarity.climb * static_cast<double>(beaten));
  if (rarity.climb > 0) w *= 1 + rarityLuckPct / 100;
  return w;
}

// The flag is set after the test, so the rarity named by id is never its own successor. The
// pointer belongs to the table.
const Rarity* nextRarity(const Table<Rarity>& rarities, std::string_view id) {
  bool past = false;
  for (const auto& [rid, r] : rarities) {
    if (past && r->weight > 0) return r.get();
    if (rid == id) past = true;
  }
  return nullptr;
}

}  // namespace jamboree::content
