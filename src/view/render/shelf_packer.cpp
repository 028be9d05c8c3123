#include "view/render/shelf_packer.hpp"

#include <algorithm>

namespace jamboree::render {

namespace {

// Shelf heights are rounded so that texts of nearly one size share shelves.
int shelfHeight(int h) { return (h + 3) / 4 * 4; }

}  // namespace

void ShelfPacker::reset() {
  shelves_.clear();
  top_ = 0;
  used_ = 0;
}

std::optional<PixelRect> ShelfPacker::take(Shelf& s, std::size_t span, int w, int h) {
  Span& f = s.free[span];
  PixelRect r{f.x, s.y, w, h};
  f.x += w;
  f.w -= w;
  if (f.w == 0) s.free.erase(s.free.begin() + static_cast<long>(span));
  used_ += static_cast<long long>(w) * h;
  return r;
}

std::optional<PixelRect> ShelfPacker::allocate(int w, int h) {
  if (w <= 0 || h <= 0 || w > width_ || h > height_) return std::nullopt;
  const int sh = shelfHeight(h);
  // The best shelf wastes the least height: a used shelf of nearly this
  // height with a span wide enough, else an empty shelf tall enough.
  Shelf* best = nullptr;
  std::size_t bestSpan = 0;
  for (auto& s : shelves_) {
    if (s.h < h) continue;
    bool empty = s.empty(width_);
    // A used shelf much taller than the text would waste its height.
    if (!empty && s.h > sh + std::max(4, sh / 4)) continue;
    if (best && s.h >= best->h) continue;
    for (std::size_t i = 0; i < s.free.size(); i++)
      if (s.free[i].w >= w) {
        best = &s;
        bestSpan = i;
        break;
      }
  }
  if (best) {
    // An empty shelf much taller than needed is split: the rest becomes a shelf of its own.
    if (best->empty(width_) && best->h > sh + std::max(4, sh / 4)) {
      Shelf rest{best->y + sh, best->h - sh, {{0, width_}}};
      best->h = sh;
      auto at = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& s) { return &s == best; });
      auto pos = shelves_.insert(at + 1, rest);
      best = &*(pos - 1);
    }
    return take(*best, bestSpan, w, h);
  }
  if (top_ + sh > height_) {
    // The last shelf may be just short of room at the bottom of the page.
    if (top_ + h > height_) return std::nullopt;
  }
  int hh = std::min(sh, height_ - top_);
  shelves_.push_back({top_, hh, {{0, width_}}});
  top_ += hh;
  return take(shelves_.back(), 0, w, h);
}

void ShelfPacker::release(const PixelRect& r) {
  auto it = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& s) { return s.y == r.y; });
  if (it == shelves_.end()) return;
  auto& free = it->free;
  auto pos = std::lower_bound(free.begin(), free.end(), r.x, [](const Span& s, int x) { return s.x < x; });
  pos = free.insert(pos, {r.x, r.w});
  // Merge with the span after, then the one before.
  if (pos + 1 != free.end() && pos->x + pos->w == (pos + 1)->x) {
    pos->w += (pos + 1)->w;
    free.erase(pos + 1);
  }
  if (pos != free.begin() && (pos - 1)->x + (pos - 1)->w == pos->x) {
    (pos - 1)->w += pos->w;
    free.erase(pos);
  }
  used_ -= static_cast<long long>(r.w) * r.h;
  if (!it->empty(width_)) return;
  // An empty shelf joins an empty neighbour below it and above it.
  auto idx = it - shelves_.begin();
  if (idx + 1 < static_cast<long>(shelves_.size()) && shelves_[idx + 1].empty(width_)) {
    shelves_[idx].h += shelves_[idx + 1].h;
    shelves_.erase(shelves_.begin() + idx + 1);
  }
  if (idx > 0 && shelves_[idx - 1].empty(width_)) {
    shelves_[idx - 1].h += shelves_[idx].h;
    shelves_.erase(shelves_.begin() + idx);
  }
  dropEmptyBottom();
}

void ShelfPacker::dropEmptyBottom() {
  while (!shelves_.empty() && shelves_.back().empty(width_)) {
    top_ = shelves_.back().y;
    shelves_.pop_back();
  }
}

}  // namespace jamboree::render
