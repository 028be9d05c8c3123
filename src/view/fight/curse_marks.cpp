#include "view/fight/curse_marks.hpp"

#include <algorithm>

namespace jamboree::view {

CurseMarks curseMarks(const CurseInput& in) {
  CurseMarks out;
  if ((in.phase != "spin" && in.phase != "line") || in.history || in.rows <= 0) return out;
  const int cells = in.reels * in.rows;
  auto moving = [&](int reel) { return reel >= 0 && reel < static_cast<int>(in.moving.size()) && in.moving[static_cast<std::size_t>(reel)]; };
  const bool anyMoving = std::any_of(in.moving.begin(), in.moving.end(), [](bool b) { return b; });
  // Kisses: lips while spinning or firing; once the line is to be picked the
  // rest of each kissed reel is veiled instead, when the reels stand still.
  const bool lips = in.phase == "spin" || in.revealing || in.firing;
  for (int c : in.hearts) {
    if (c < 0 || c >= cells) continue;
    if (lips) out.lips.push_back(c);
    else if (!anyMoving)
      for (int w = 0; w < in.rows; ++w)
        if (const int other = (c / in.rows) * in.rows + w; other != c) out.veiled.push_back(other);
  }
  std::sort(out.lips.begin(), out.lips.end());
  out.lips.erase(std::unique(out.lips.begin(), out.lips.end()), out.lips.end());
  // A kissed cell is never veiled, even by another kiss on its reel.
  std::erase_if(out.veiled, [&](int c) { return std::find(in.hearts.begin(), in.hearts.end(), c) != in.hearts.end(); });
  std::sort(out.veiled.begin(), out.veiled.end());
  out.veiled.erase(std::unique(out.veiled.begin(), out.veiled.end()), out.veiled.end());
  if (in.phase == "line" && !in.revealing)
    for (int reel : in.blind)
      if (reel >= 0 && reel < in.reels && !moving(reel))
        for (int w = 0; w < in.rows; ++w) out.blind.push_back(reel * in.rows + w);
  std::sort(out.blind.begin(), out.blind.end());
  out.blind.erase(std::unique(out.blind.begin(), out.blind.end()), out.blind.end());
  if (!in.snubbing.empty())
    for (int c = 0; c < cells && c < static_cast<int>(in.kinds.size()); ++c)
      if (in.kinds[static_cast<std::size_t>(c)] == in.snubbing && !moving(c / in.rows)) out.snubbed.push_back(c);
  return out;
}

}  // namespace jamboree::view
