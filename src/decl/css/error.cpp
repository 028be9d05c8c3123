/*
 * Finds the known name closest to a mistyped word, for hints in error messages. Both nearName
 * overloads share one template, which measures candidates by edit distance and keeps the best so
 * far.
 */
#include "decl/css/error.hpp"

#include <algorithm>

namespace jamboree::css {

std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); i++) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); j++) {
      std::size_t above = row[j];
      // A single row stands in for the whole table: `above` saves the old cell before it is
      // overwritten, to become the next column's diagonal.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

namespace {

template <typename Names>
std::string nearest(std::string_view word, const Names& candidates) {
  std::size_t limit = std::max<std::size_t>(2, word.size() / 3);
  // Starting one past the limit lets `d < best` enforce both the limit and the tie rule: 9 letters
  // allow 3 edits, so best starts at 4.
  std::size_t best = limit + 1;
  std::string_view found;
  for (const auto& c : candidates) {
    std::string_view name(c);
    // Lengths alone already rule out far names, and the table is long.
    std::size_t gap = name.size() > word.size() ? name.size() - word.size() : word.size() - name.size();
    if (gap >= best) continue;
    std::size_t d = editDistance(word, name);
    if (d < best) {
      best = d;
      found = name;
    }
  }
  return std::string(found);
}

}  // namespace

std::string nearName(std::string_view word, std::span<const std::string> candidates) {
  return nearest(word, candidates);
}

std::string nearName(std::string_view word, std::span<const std::string_view> candidates) {
  return nearest(word, candidates);
}

}  // namespace jamboree::css
