/*
 * Stands in for a browser: GPU calls become records in a map of textures, text is measured by
 * arithmetic, and files and fonts answer from memory. Fetches, image decodes, font loads and
 * clipboard writes answer through 0 ms timers in the one ManualScheduler, so a caller sees no
 * result until advance() or frame() runs. Input, resize, visibility and context events go straight
 * to the registered listeners instead. FakeText writes into RecordingGpu's records, which ties
 * drawn text to a texture id.
 */
#include "platform/headless/headless.hpp"

#include <algorithm>
#include <cstdio>

namespace jamboree::platform::headless {

// ---- RecordingGpu ---------------------------------------------------------

TextureId RecordingGpu::createTexture(int width, int height, Sampling) {
  // Ids come from one counter shared with createTarget(). restoreContext() empties the map but not
  // the counter, so an id from before a loss cannot match a newer texture.
  TextureId id = next_++;
  TextureRecord& t = textures[id] = {};
  t.width = width;
  t.height = height;
  return id;
}

void RecordingGpu::uploadPixels(TextureId texture, int width, int height, const std::uint8_t*) {
  auto& t = textures[texture];
  t.width = width;
  t.height = height;
  t.uploads++;
}

void RecordingGpu::uploadImage(TextureId texture, ImageId image) {
  auto& t = textures[texture];
  t.image = image;
  t.uploads++;
}

bool RecordingGpu::uploadCompressed(TextureId texture, int width, int height, const std::uint8_t*, std::size_t, int,
                                    int) {
  if (!astc || lost_) return false;
  auto& t = textures[texture];
  t.width = width;
  t.height = height;
  t.compressed = true;
  t.uploads++;
  return true;
}

TextureId RecordingGpu::createTarget(int width, int height) {
  TextureId id = next_++;
  TextureRecord& t = textures[id] = {};
  t.width = width;
  t.height = height;
  t.target = true;
  return id;
}

void RecordingGpu::destroyTexture(TextureId texture) { textures.erase(texture); }

void RecordingGpu::resize(int w, int h) {
  screenWidth = w;
  screenHeight = h;
}

void RecordingGpu::submit(const DrawList& list) {
  if (lost_) return;
  last = list;
  frames++;
}

GpuInfo RecordingGpu::info() const { return GpuInfo{"headless", "none", "recorded draw lists", 8192, astc}; }

// Uses find() so that asking creates no record. The pointer stays good until that texture is
// destroyed or restoreContext() clears the map.
const TextureRecord* RecordingGpu::texture(TextureId id) const {
  auto it = textures.find(id);
  return it == textures.end() ? nullptr : &it->second;
}

// ---- FakeText -------------------------------------------------------------

float FakeText::measure(const Font& font, std::string_view text, float letterSpacing) {
  // Count code points, not bytes, so that accented names measure like plain ones.
  int n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "né" is three bytes but
  // counts 2, so at size 20 with spacing 1 it measures 2 * (10 + 1) = 22.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n * (font.size * 0.5f + letterSpacing);
}

FontMetrics FakeText::metrics(const Font& font) { return {font.size * 0.8f, font.size * 0.2f}; }

void FakeText::rasterize(Gpu& gpu, TextureId texture, int width, int height, const std::vector<TextRun>& runs,
                         const TextPaint& paint) {
  rasterized++;
  if (auto* rec = dynamic_cast<RecordingGpu*>(&gpu)) {
    auto& t = rec->textures[texture];
    t.width = width;
    t.height = height;
    t.runs = runs;
    t.paint = paint;
    t.uploads++;
  }
}

void FakeText::rasterizeRegion(Gpu& gpu, TextureId texture, int x, int y, int width, int height,
                               const std::vector<TextRun>& runs, const TextPaint& paint) {
  rasterized++;
  auto* rec = dynamic_cast<RecordingGpu*>(&gpu);
  if (!rec || rec->lost_) return;
  auto it = rec->textures.find(texture);
  if (it == rec->textures.end()) return;  // a texture of a context that is gone
  auto& t = it->second;
  // The page is shared, so its width and height stay as they were and each rectangle is appended,
  // while runs and paint hold just the latest text.
  t.regions.push_back({x, y, width, height, runs, paint});
  t.runs = runs;
  t.paint = paint;
  t.uploads++;
}

// ---- ManualScheduler ------------------------------------------------------

TaskId ManualScheduler::requestFrame(std::function<void(double)> fn) {
  TaskId id = next_++;
  frames_.emplace_back(id, std::move(fn));
  return id;
}

void ManualScheduler::cancelFrame(TaskId id) {
  std::erase_if(frames_, [id](auto& f) { return f.first == id; });
}

TaskId ManualScheduler::setTimeout(double ms, std::function<void()> fn) {
  TaskId id = next_++;
  timers_.push_back({now_ + std::max(0.0, ms), id, std::move(fn)});
  return id;
}

void ManualScheduler::clearTimeout(TaskId id) {
  std::erase_if(timers_, [id](auto& t) { return t.id == id; });
}

TaskId ManualScheduler::requestIdle(double timeoutMs, std::function<void()> fn) {
  TaskId id = next_++;
  idles_.push_back({now_ + timeoutMs, id, std::move(fn)});
  return id;
}

void ManualScheduler::cancelIdle(TaskId id) {
  std::erase_if(idles_, [id](auto& t) { return t.id == id; });
}

void ManualScheduler::microtask(std::function<void()> fn) { micro_.push_back(std::move(fn)); }

void ManualScheduler::drain() {
  while (!micro_.empty()) {
    // Taken out of the queue before it runs, because fn may queue more microtasks and so
    // reallocate the vector; those run in this same drain.
    auto fn = std::move(micro_.front());
    micro_.erase(micro_.begin());
    fn();
  }
}

void ManualScheduler::advance(double ms) {
  // The end is fixed up front, and a timer due exactly then still runs. From time 0, advance(10)
  // runs a timer at 4; if that one sets a 3 ms timer it runs too, at 7, but a 7 ms one is due at
  // 11 and waits.
  const double end = now_ + ms;
  drain();
  for (;;) {
    // The earliest due timer or idle deadline, ties by creation.
    auto earliest = [&](std::vector<Timer>& list) {
      return std::min_element(list.begin(), list.end(), [](auto& a, auto& b) {
        return a.at != b.at ? a.at < b.at : a.id < b.id;
      });
    };
    // Searched afresh each round, since the callback just run may have added or cancelled entries
    // and made old iterators invalid.
    auto t = earliest(timers_);
    auto i = earliest(idles_);
    bool haveT = t != timers_.end() && t->at <= end;
    bool haveI = i != idles_.end() && i->at <= end;
    if (!haveT && !haveI) break;
    std::vector<Timer>* list = &timers_;
    auto it = t;
    // At equal times the timer goes before the idle deadline.
    if (!haveT || (haveI && i->at < t->at)) {
      list = &idles_;
      it = i;
    }
    now_ = std::max(now_, it->at);
    auto fn = std::move(it->fn);
    list->erase(it);
    fn();
    drain();
  }
  now_ = end;
}

void ManualScheduler::frame(double ms) {
  advance(ms);
  // Timers ran first, so a frame they requested is part of this batch. The batch is taken out
  // whole: a callback that requests another frame gets it on the next frame() call, not in this
  // loop.
  auto due = std::move(frames_);
  frames_.clear();
  for (auto& [id, fn] : due) {
    fn(now_);
    drain();
  }
}

void ManualScheduler::idle() {
  auto due = std::move(idles_);
  idles_.clear();
  for (auto& t : due) {
    t.fn();
    drain();
  }
}

// ---- MemoryFiles ----------------------------------------------------------

RequestId MemoryFiles::fetch(const std::string& url, bool, std::function<void(FetchResult)> done) {
  RequestId id = next_++;
  requested.push_back(url);
  FetchResult result;
  auto failure = failures_.find(url);
  // The answer is settled now, not at delivery, so a later put() does not change it. A failure
  // outranks a stored file until its count is used up: after fail(url, 503, 2) two fetches get 503
  // and the third looks for the file.
  if (failure != failures_.end() && failure->second.second > 0) {
    failure->second.second--;
    result.status = failure->second.first;
  } else if (auto it = files_.find(url); it != files_.end()) {
    result.status = 200;
    result.bytes = it->second;
  } else {
    result.status = 404;
  }
  pending_[id] = std::move(done);
  auto deliver = [this, id, result = std::move(result)]() mutable {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;  // aborted
    auto fn = std::move(it->second);
    pending_.erase(it);
    fn(std::move(result));
  };
  if (held_) {
    // Keep the answer in a timer created on release.
    auto shared = std::make_shared<decltype(deliver)>(std::move(deliver));
    heldDeliveries_.push_back([shared] { (*shared)(); });
  } else {
    scheduler_.setTimeout(0, std::move(deliver));
  }
  return id;
}

void MemoryFiles::release() {
  // Held answers become 0 ms timers in the order of their fetches, so the clock must still be
  // advanced. One aborted meanwhile finds no pending entry and does nothing.
  held_ = false;
  auto list = std::move(heldDeliveries_);
  heldDeliveries_.clear();
  for (auto& fn : list) scheduler_.setTimeout(0, std::move(fn));
}

// Takes the callback out of pending_, so the regular delivery finds nothing and done gets just
// this error. An id already answered or aborted is ignored.
void MemoryFiles::abort(RequestId id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  auto fn = std::move(it->second);
  pending_.erase(it);
  FetchResult r;
  r.error = "aborted";
  scheduler_.setTimeout(0, [fn = std::move(fn), r]() mutable { fn(std::move(r)); });
}

void MemoryFiles::decodeImage(std::vector<std::uint8_t> bytes, std::function<void(DecodedImage)> done) {
  DecodedImage out;
  std::string text(bytes.begin(), bytes.end());
  int w = 0, h = 0;
  // putImage(url, 64, 32) stores "IMG 64 32", which gives w = 64 and h = 32 here. Both sizes must
  // be above zero.
  if (std::sscanf(text.c_str(), "IMG %d %d", &w, &h) == 2 && w > 0 && h > 0) {
    out.image = nextImage_++;
    out.width = w;
    out.height = h;
    liveImages.insert(out.image);
  } else {
    out.error = "The source image cannot be decoded.";
  }
  scheduler_.setTimeout(0, [done = std::move(done), out] { done(out); });
}

void MemoryFiles::releaseImage(ImageId image) { liveImages.erase(image); }

void MemoryFiles::put(const std::string& url, std::vector<std::uint8_t> bytes) { files_[url] = std::move(bytes); }

void MemoryFiles::putImage(const std::string& url, int width, int height) {
  std::string s = "IMG " + std::to_string(width) + " " + std::to_string(height);
  files_[url] = std::vector<std::uint8_t>(s.begin(), s.end());
}

void MemoryFiles::fail(const std::string& url, int status, int times) { failures_[url] = {status, times}; }

// ---- HeadlessPlatform -----------------------------------------------------

HeadlessPlatform::HeadlessPlatform() = default;

void HeadlessPlatform::loadFont(const Font& font, std::function<void(bool)> done) {
  // Decided at the call: a change to missingFonts afterwards does not affect this answer.
  bool ok = !missingFonts.count(font.family);
  scheduler_.setTimeout(0, [done = std::move(done), ok] { done(ok); });
}

void HeadlessPlatform::writeClipboard(const std::string& text, std::function<void(bool)> done) {
  clipboard = text;
  scheduler_.setTimeout(0, [done = std::move(done)] { done(true); });
}

WebGlProbe HeadlessPlatform::probeWebGl() { return {{{"WebGL", "none"}}}; }

void HeadlessPlatform::loseContext() {
  if (gpu_.lost_) return;
  // Set before the listeners run, so that they see lost() as true. The check above means one
  // notice per loss.
  gpu_.lost_ = true;
  for (auto& l : listeners)
    if (l.contextLost) l.contextLost();
}

void HeadlessPlatform::restoreContext() {
  if (!gpu_.lost_) return;
  gpu_.lost_ = false;
  // This comes before the listeners, because textures they recreate must not be wiped.
  gpu_.textures.clear();  // a restored context has no textures
  for (auto& l : listeners)
    if (l.contextRestored) l.contextRestored();
}

void HeadlessPlatform::resizeTo(float width, float height, Insets safe) {
  size.width = width;
  size.height = height;
  size.safe = safe;
  for (auto& l : listeners)
    if (l.resize) l.resize(size);
}

void HeadlessPlatform::setVisible(bool v) {
  shown = v;
  for (auto& l : listeners)
    if (l.visibility) l.visibility(v);
}

void HeadlessPlatform::pointer(PointerKind kind, float x, float y, int id) {
  PointerEvent e;
  e.kind = kind;
  e.id = id;
  e.x = x;
  e.y = y;
  for (auto& l : listeners)
    if (l.pointer) l.pointer(e);
}

void HeadlessPlatform::wheel(float x, float y, float dy) {
  for (auto& l : listeners)
    if (l.wheel) l.wheel(WheelEvent{x, y, 0, dy});
}

void HeadlessPlatform::key(const std::string& k) {
  KeyEvent e;
  e.key = k;
  for (auto& l : listeners)
    if (l.key) l.key(e);
}

}  // namespace jamboree::platform::headless
