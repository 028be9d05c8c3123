/*
 * Reads cheer and rest records and decides what a hit shows and plays. cheerFor relies on the
 * ascending order that sortedCheers makes. Announcer::call then picks between the cheer's voice
 * and its sound, keeping its rest as the spin number at which it ends.
 */
#include "content/cheers.hpp"

#include <algorithm>

namespace jamboree::content {

KindSchema cheerKind() {
  return recordKind<Cheer>("cheer", [](Fields& f) {
    Cheer c;
    c.id = f.id();
    c.title = f.string("title");
    c.share = f.number("share", AtLeast{0});
    c.voice = f.optionalString("voice");
    c.sound = f.optionalString("sound");
    c.neverRests = f.boolean("never-rests", Default(false));
    c.coins = f.integer("coins", Default(0), AtLeast{0});
    f.noChildren();
    return c;
  });
}

KindSchema restKind() {
  return recordKind<Rest>("rest", [](Fields& f) {
    Rest r;
    r.id = f.id();
    r.min = f.integer("min", AtLeast{0});
    r.max = f.integer("max", AtLeast{0});
    f.noChildren();
    return r;
  });
}

std::vector<Cheer> sortedCheers(const Table<Cheer>& cheers) {
  std::vector<Cheer> out;
  for (const auto& [id, c] : cheers) out.push_back(*c);
  std::stable_sort(out.begin(), out.end(), [](const Cheer& a, const Cheer& b) { return a.share < b.share; });
  return out;
}

const Cheer* cheerFor(const std::vector<Cheer>& sorted, double damage, double maxHp, bool killingBlow) {
  if (sorted.empty()) return nullptr;
  if (killingBlow) return &sorted.back();
  const double share = maxHp > 0 ? damage / maxHp * 100 : 0;
  const Cheer* earned = nullptr;
  // Shares ascend, so the last match is the highest one reached; among equal shares the later
  // cheer wins.
  for (const Cheer& c : sorted)
    if (c.share <= share) earned = &c;
  return earned;
}

Announcer::Announcer(Rest rest, std::function<long(long)> draw) : rest_(rest), draw_(std::move(draw)) {}

std::optional<std::string> Announcer::call(const Cheer& cheer, long spins) {
  // With max at least min, a rest ends at most max spins ahead, so a longer wait means the spin
  // count has dropped.
  if (quietUntil_ - spins > rest_.max) quietUntil_ = 0;  // a new run has begun
  if (!cheer.voice || (spins < quietUntil_ && !cheer.neverRests)) return cheer.sound;
  // With min 3 and max 5 the draw adds 0 to 2, so the rest ends 3 to 5 spins on, and that spin may
  // speak again.
  quietUntil_ = spins + rest_.min + draw_(std::max(0L, rest_.max - rest_.min));
  return cheer.voice;
}

}  // namespace jamboree::content
