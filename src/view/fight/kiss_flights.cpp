/*
 * Decides which cells get a flying kiss and which symbols give way to it, working on cell numbers
 * alone, where a cell is reel * rows + row. One function compares the hearts before and after a
 * turn, the other clears the kissed reels after a fired line.
 */
#include "view/fight/kiss_flights.hpp"

#include <algorithm>

namespace jamboree::view {

std::vector<KissFlight> kissFlights(const std::vector<int>& before, const std::vector<int>& after, int rows,
                                    const std::vector<bool>& filled) {
  std::vector<KissFlight> out;
  if (rows <= 0) return out;
  auto has = [](const std::vector<int>& v, int c) { return std::find(v.begin(), v.end(), c) != v.end(); };
  std::vector<int> gone;
  for (int cell : after) {
    if (cell < 0 || has(before, cell) ||
        std::any_of(out.begin(), out.end(), [&](const KissFlight& f) { return f.cell == cell; }))
      continue;
    // The wait grows with the kisses already queued: 0, 0.18, 0.36 s.
    KissFlight f{cell, kKissGapS * static_cast<double>(out.size()), {}};
    const int reel = cell / rows;
    for (int w = 0; w < rows; ++w) {
      const int other = reel * rows + w;
      const bool shows = other < static_cast<int>(filled.size()) && filled[static_cast<std::size_t>(other)];
      // With 3 rows and a new kiss on cell 4, cells 3 and 5 vanish if they show a symbol, unless
      // they are kissed too or an earlier kiss claimed them.
      if (other == cell || !shows || has(after, other) || has(gone, other)) continue;
      f.vanish.push_back(other);
      gone.push_back(other);
    }
    out.push_back(std::move(f));
  }
  return out;
}

KissedReels kissedReels(const std::vector<int>& hearts, int rows, const std::vector<bool>& filled) {
  KissedReels out;
  if (rows <= 0) return out;
  const int cells = static_cast<int>(filled.size());
  auto has = [](const std::vector<int>& v, int c) { return std::find(v.begin(), v.end(), c) != v.end(); };
  std::vector<int> reels;
  for (int cell : hearts)
    if (cell >= 0 && cell < cells && !has(reels, cell / rows)) reels.push_back(cell / rows);
  // Sorted, so that the cells come out in rising order whatever the order of the hearts.
  std::sort(reels.begin(), reels.end());
  for (int reel : reels)
    for (int w = 0; w < rows; ++w) {
      const int c = reel * rows + w;
      if (c >= cells || has(hearts, c)) continue;
      out.blank.push_back(c);
      if (filled[static_cast<std::size_t>(c)]) out.puff.push_back(c);
    }
  return out;
}

}  // namespace jamboree::view
