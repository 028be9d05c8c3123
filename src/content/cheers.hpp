// Cheers (content/cheers.kdl): the banners and announcer calls a big hit
// earns, and the announcer's rest between calls.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/schema.hpp"
#include "content/table.hpp"

namespace jamboree::content {

struct Cheer {
  std::string id;
  std::string title;  // banner text
  double share = 0;   // least damage, in percent of the outlaw's starting health
  std::optional<std::string> voice;  // the announcer's call
  std::optional<std::string> sound;  // played while the announcer rests
  bool neverRests = false;
  long coins = 0;  // coin sprites the banner showers
};

struct Rest {
  std::string id;
  long min = 0, max = 0;
};

KindSchema cheerKind();
KindSchema restKind();

// The cheers sorted by share, lowest first (a stable sort).
std::vector<Cheer> sortedCheers(const Table<Cheer>& cheers);

// The cheer a hit earns: the top cheer for a killing blow, else the last
// whose share the hit reaches; nothing below every share.
const Cheer* cheerFor(const std::vector<Cheer>& sorted, double damage, double maxHp, bool killingBlow);

// The announcer: calls a cheer's voice, then rests a few spins.
class Announcer {
 public:
  // `draw(n)` gives a whole number from 0 to n (an ordinary generator; never
  // the run's seed).
  Announcer(Rest rest, std::function<long(long)> draw);

  // The sound id to play for a cheer at the run's spin count, or nothing.
  std::optional<std::string> call(const Cheer& cheer, long spins);

 private:
  Rest rest_;
  std::function<long(long)> draw_;
  long quietUntil_ = 0;
};

}  // namespace jamboree::content
