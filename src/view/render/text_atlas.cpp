#include "view/render/text_atlas.hpp"

#include <algorithm>

namespace jamboree::render {

// ---- Entries --------------------------------------------------------------

TextAtlasEntry::~TextAtlasEntry() {
  if (auto a = atlas_.lock()) a->released(this);
}

platform::TextureId TextAtlasEntry::texture() const {
  auto a = atlas_.lock();
  return a && page_ >= 0 ? a->pageTexture(page_) : 0;
}

void TextAtlasEntry::uv(float& u0, float& v0, float& u1, float& v1) const {
  auto a = atlas_.lock();
  const float size = a ? static_cast<float>(a->pageSize_) : 1.f;
  u0 = rect_.x / size;
  v0 = rect_.y / size;
  u1 = (rect_.x + rect_.w) / size;
  v1 = (rect_.y + rect_.h) / size;
}

// ---- The atlas ------------------------------------------------------------

std::shared_ptr<TextAtlas> TextAtlas::make(platform::Gpu& gpu, platform::TextRaster& raster, TextAtlasOptions options) {
  return std::shared_ptr<TextAtlas>(new TextAtlas(gpu, raster, options));
}

TextAtlas::TextAtlas(platform::Gpu& gpu, platform::TextRaster& raster, TextAtlasOptions options)
    : gpu_(gpu), raster_(raster), options_(options) {}

TextAtlas::~TextAtlas() {
  // Entries that outlive the atlas find it gone and only forget their place.
  for (auto& p : pages_) {
    for (auto* e : p.entries) e->page_ = -1;
    if (p.texture) gpu_.destroyTexture(p.texture);
  }
}

int TextAtlas::pageSize() {
  if (!pageSize_) {
    int limit = gpu_.info().maxTextureSize;
    pageSize_ = limit > 0 ? std::min(options_.pageSize, limit) : options_.pageSize;
  }
  return pageSize_;
}

platform::TextureId TextAtlas::pageTexture(int page) const {
  return page >= 0 && page < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(page)].texture : 0;
}

void TextAtlas::openPage() {
  const int size = pageSize();
  Page p{0, ShelfPacker(size, size), {}};
  p.texture = gpu_.createTexture(size, size);
  gpu_.uploadPixels(p.texture, size, size, nullptr);
  pages_.push_back(std::move(p));
}

void TextAtlas::paint(const TextAtlasEntry& e) {
  auto& page = pages_[static_cast<std::size_t>(e.page_)];
  // The runs were laid out for the painted rectangle; the border moves them in.
  std::vector<platform::TextRun> runs = e.job_.runs;
  const float pad = static_cast<float>(options_.padding);
  for (auto& r : runs) {
    r.x += pad;
    r.y += pad;
  }
  raster_.rasterizeRegion(gpu_, page.texture, e.outer_.x, e.outer_.y, e.outer_.w, e.outer_.h, runs, e.job_.paint);
}

bool TextAtlas::placeOn(int page, TextAtlasEntry& e) {
  const int pad = options_.padding;
  auto& p = pages_[static_cast<std::size_t>(page)];
  auto r = p.packer.allocate(e.job_.width + 2 * pad, e.job_.height + 2 * pad);
  if (!r) return false;
  e.page_ = page;
  e.outer_ = *r;
  e.rect_ = {r->x + pad, r->y + pad, e.job_.width, e.job_.height};
  p.entries.push_back(&e);
  return true;
}

bool TextAtlas::place(TextAtlasEntry& e, bool mayOpen) {
  for (int i = 0; i < static_cast<int>(pages_.size()); i++)
    if (placeOn(i, e)) return true;
  if (!mayOpen || static_cast<int>(pages_.size()) >= options_.maxPages) return false;
  openPage();
  return placeOn(static_cast<int>(pages_.size()) - 1, e);
}

std::shared_ptr<TextAtlasEntry> TextAtlas::add(TextJob job) {
  if (job.width <= 0 || job.height <= 0) return nullptr;
  const int limit = std::min(options_.largest, pageSize() - 2 * options_.padding);
  if (job.width > limit || job.height > limit) return nullptr;
  std::shared_ptr<TextAtlasEntry> e(new TextAtlasEntry(weak_from_this(), std::move(job)));
  if (!place(*e, true)) {
    pressure_ = true;
    e->atlas_.reset();  // never placed: nothing to give back
    return nullptr;
  }
  e->lastUsed_ = frame_;
  paint(*e);
  return e;
}

void TextAtlas::unlink(TextAtlasEntry& e) {
  if (e.page_ < 0) return;
  auto& list = pages_[static_cast<std::size_t>(e.page_)].entries;
  list.erase(std::remove(list.begin(), list.end(), &e), list.end());
}

void TextAtlas::released(TextAtlasEntry* e) {
  if (e->page_ < 0) return;
  unlink(*e);
  freed_.emplace_back(e->page_, e->outer_);
  e->page_ = -1;
}

void TextAtlas::beginFrame() {
  frame_++;
  if (!freed_.empty()) {
    for (auto& [page, r] : freed_) pages_[static_cast<std::size_t>(page)].packer.release(r);
    freed_.clear();
    changed_ = true;
    version_++;
  }
  if (pressure_) {
    pressure_ = false;
    // Entries not drawn for a while give their space to the texts on screen;
    // they paint themselves again when they come back.
    for (auto& p : pages_) {
      for (auto* e : std::vector<TextAtlasEntry*>(p.entries)) {
        if (e->lastUsed_ + static_cast<std::uint64_t>(options_.staleFrames) >= frame_) continue;
        unlink(*e);
        p.packer.release(e->outer_);
        e->page_ = -1;
        counts_.evictions++;
        changed_ = true;
      }
    }
    // Repacking only helps when something left since the last time.
    if (changed_) repack();
  }
  // Extra pages that emptied are closed; the first stays for the next text.
  while (pages_.size() > 1 && pages_.back().entries.empty()) {
    gpu_.destroyTexture(pages_.back().texture);
    pages_.pop_back();
  }
}

void TextAtlas::repack() {
  changed_ = false;
  counts_.repacks++;
  version_++;
  std::vector<TextAtlasEntry*> live;
  for (auto& p : pages_) {
    live.insert(live.end(), p.entries.begin(), p.entries.end());
    p.entries.clear();
    p.packer.reset();
  }
  // Tallest first packs shelves tightest.
  std::stable_sort(live.begin(), live.end(), [](auto* a, auto* b) { return a->job_.height > b->job_.height; });
  for (auto* e : live) {
    if (place(*e, false)) paint(*e);
    else {
      e->page_ = -1;  // paints itself again (or on its own texture) when next drawn
      counts_.evictions++;
    }
  }
}

void TextAtlas::restored() {
  // The old textures died with the context: make the pages again and paint
  // every live entry where it was.
  const int size = pageSize();
  for (auto& p : pages_) {
    p.texture = gpu_.createTexture(size, size);
    gpu_.uploadPixels(p.texture, size, size, nullptr);
  }
  for (auto& p : pages_)
    for (auto* e : p.entries) paint(*e);
}

TextAtlas::Stats TextAtlas::stats() const {
  Stats s = counts_;
  s.pages = static_cast<int>(pages_.size());
  for (auto& p : pages_) {
    s.entries += static_cast<int>(p.entries.size());
    s.usedArea += p.packer.usedArea();
  }
  return s;
}

}  // namespace jamboree::render
