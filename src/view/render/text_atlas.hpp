// Shared pages for canvas text. Each text is painted into a rectangle of a
// page (with a cleared border so neighbours never bleed into each other under
// linear sampling), so a screen full of texts draws from one or two textures
// and batches with the sprites around it.
//
// An entry is held by its text through a shared_ptr: when the last holder
// lets go, its rectangle is freed (at the start of the next frame, so a
// rectangle drawn from earlier in the frame is never painted over before the
// frame is on the GPU). Pages open as needed up to a cap; when every page is
// full, the next frame begins by evicting entries that have not been drawn
// for a while and repacking the rest, and empty extra pages close. A text too
// large for a page, or one that still finds no room, keeps a texture of its own.
//
// The atlas keeps what it needs to paint each entry again, so a restored GPU
// context gets every live text back on new pages, where it was.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.hpp"
#include "view/render/shelf_packer.hpp"

namespace jamboree::render {

struct TextAtlasOptions {
  int pageSize = 2048;   // pixels a side (never more than the GPU allows)
  int maxPages = 4;
  int padding = 1;       // cleared pixels around each entry
  int largest = 1024;    // an entry wider or taller than this keeps a texture of its own
  int staleFrames = 30;  // under pressure, entries not drawn for this many frames are evicted
};

// What to paint: runs relative to the entry's corner, in pixels.
struct TextJob {
  int width = 0, height = 0;
  std::vector<platform::TextRun> runs;
  platform::TextPaint paint;
};

class TextAtlas;

class TextAtlasEntry {
 public:
  ~TextAtlasEntry();
  TextAtlasEntry(const TextAtlasEntry&) = delete;
  TextAtlasEntry& operator=(const TextAtlasEntry&) = delete;

  // False once the atlas took the rectangle back (the text paints itself again).
  bool resident() const { return page_ >= 0; }
  platform::TextureId texture() const;
  // Texture coordinates of the painted rectangle (the border excluded).
  void uv(float& u0, float& v0, float& u1, float& v1) const;
  int page() const { return page_; }
  PixelRect rect() const { return rect_; }  // painted rectangle in page pixels
  const TextJob& job() const { return job_; }

 private:
  friend class TextAtlas;
  TextAtlasEntry(std::weak_ptr<TextAtlas> atlas, TextJob job) : atlas_(std::move(atlas)), job_(std::move(job)) {}
  std::weak_ptr<TextAtlas> atlas_;
  TextJob job_;
  int page_ = -1;
  PixelRect outer_;  // with the border
  PixelRect rect_;
  std::uint64_t lastUsed_ = 0;
};

class TextAtlas : public std::enable_shared_from_this<TextAtlas> {
 public:
  static std::shared_ptr<TextAtlas> make(platform::Gpu& gpu, platform::TextRaster& raster,
                                         TextAtlasOptions options = {});
  ~TextAtlas();

  // Paints the job into a page; null when it is too large or finds no room.
  std::shared_ptr<TextAtlasEntry> add(TextJob job);
  // Marks an entry as drawn in this frame.
  void touch(TextAtlasEntry& e) { e.lastUsed_ = frame_; }

  // Starts a frame: frees what was let go, and when space ran short, evicts
  // stale entries and repacks. Call before anything is drawn.
  void beginFrame();
  // After the GPU context came back: new pages, every live entry painted again.
  void restored();

  struct Stats {
    int pages = 0;
    int entries = 0;
    long long usedArea = 0;  // pixels, borders included
    int repacks = 0;
    int evictions = 0;
  };
  Stats stats() const;
  const TextAtlasOptions& options() const { return options_; }
  platform::TextureId pageTexture(int page) const;
  // Bumps when space is freed, so texts that found none know to try again.
  std::uint64_t version() const { return version_; }

 private:
  friend class TextAtlasEntry;
  TextAtlas(platform::Gpu& gpu, platform::TextRaster& raster, TextAtlasOptions options);
  struct Page {
    platform::TextureId texture = 0;
    ShelfPacker packer;
    std::vector<TextAtlasEntry*> entries;
  };
  int pageSize();
  bool place(TextAtlasEntry& e, bool mayOpen);
  bool placeOn(int page, TextAtlasEntry& e);
  void openPage();
  void paint(const TextAtlasEntry& e);
  void unlink(TextAtlasEntry& e);
  void released(TextAtlasEntry* e);
  void repack();

  platform::Gpu& gpu_;
  platform::TextRaster& raster_;
  TextAtlasOptions options_;
  int pageSize_ = 0;
  std::vector<Page> pages_;
  std::vector<std::pair<int, PixelRect>> freed_;  // given back this frame, free from the next
  std::uint64_t frame_ = 1;
  std::uint64_t version_ = 0;
  bool pressure_ = false;    // an add found no room
  bool changed_ = false;     // something left since the last repack
  Stats counts_;
};

}  // namespace jamboree::render
