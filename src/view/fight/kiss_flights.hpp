// The outlaw's kisses arriving: lips fly from the outlaw to each cell the turn
// newly kissed, one after another, and where each lands the other symbols of
// its reel vanish in puffs of dust.
#pragma once
#include <vector>

namespace jamboree::view {

inline constexpr double kKissGapS = 0.18, kKissFlightS = 0.75;
inline constexpr float kKissArcPx = 90;

struct KissFlight {
  int cell = -1;
  double delay = 0;         // after the outlaw's beat
  std::vector<int> vanish;  // the cells of its reel that go blank as it lands
  bool operator==(const KissFlight&) const = default;
};

// `before`/`after`: the kissed cells before and after the turn; `filled`: per
// cell, whether it shows a symbol. A cell already kissed sends no lips, a
// kissed cell never vanishes, and a cell vanishes once.
std::vector<KissFlight> kissFlights(const std::vector<int>& before, const std::vector<int>& after, int rows,
                                    const std::vector<bool>& filled);

// After a fired line, the kissed reels empty but for their kisses: the cells
// that go blank, and of those the ones still showing a symbol, which puff.
struct KissedReels {
  std::vector<int> blank, puff;
  bool operator==(const KissedReels&) const = default;
};
KissedReels kissedReels(const std::vector<int>& hearts, int rows, const std::vector<bool>& filled);

}  // namespace jamboree::view
