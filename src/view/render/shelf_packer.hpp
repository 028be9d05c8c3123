// Packs rectangles into one page as shelves (rows of one height) and takes
// them back: freed spans merge with their neighbours, a shelf that empties
// can be split for a lower one, and empty shelves at the bottom give their
// height back. Made for texts that come and go; knows nothing of the GPU.
//
//   ShelfPacker p(2048, 2048);
//   auto r = p.allocate(120, 22);   // nullopt when it does not fit
//   p.release(*r);
#pragma once
#include <optional>
#include <vector>

#include "view/render/batcher.hpp"

namespace jamboree::render {

class ShelfPacker {
 public:
  ShelfPacker(int width, int height) : width_(width), height_(height) {}

  std::optional<PixelRect> allocate(int w, int h);
  // Gives back a rectangle that allocate() handed out.
  void release(const PixelRect& r);
  void reset();

  int width() const { return width_; }
  int height() const { return height_; }
  long long usedArea() const { return used_; }
  // The height taken by shelves; below it the page is untouched.
  int top() const { return top_; }

 private:
  struct Span {
    int x, w;
  };
  struct Shelf {
    int y, h;
    std::vector<Span> free;  // sorted by x, never touching
    bool empty(int width) const { return free.size() == 1 && free[0].x == 0 && free[0].w == width; }
  };
  std::optional<PixelRect> take(Shelf& s, std::size_t span, int w, int h);
  void dropEmptyBottom();

  int width_, height_;
  int top_ = 0;
  long long used_ = 0;
  std::vector<Shelf> shelves_;  // sorted by y
};

}  // namespace jamboree::render
