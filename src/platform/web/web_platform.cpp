/*
 * Puts the platform's services on top of JavaScript bindings: text, time, files and storage each
 * turn a call into a jb_ function, and the browser's answers come back through the exported
 * functions near the end. A request that is answered later first puts its callback in a map under
 * a number and sends only that number across; the answer looks the number up, takes the callback
 * out and runs it. Answers and events reach the live WebPlatform through g_instance, which its
 * constructor sets and its destructor clears, so those that arrive without a platform are dropped.
 * Page events go to each listener in the order they were added.
 */
#include "platform/web/web_platform.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <cstring>

#include "platform/json_text.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/indexed_database.hpp"
#include "platform/web/webgl_gpu.hpp"

extern "C" {
void jb_create_canvas(const char* id);
void jb_listen();
void jb_page_size(float* out);
int jb_coarse_pointer();
int jb_visible();
void jb_block_input(int on);
void jb_set_cursor(const char* cursor);
float jb_text_measure(const char* font, const char* text, float spacing);
void jb_text_metrics(const char* font, float* out);
// The last number before the JSON is 0 for a whole-texture draw, with x and y at 0, and 1 for a
// draw into a part of it.
void jb_text_raster(unsigned glName, int x, int y, int w, int h, int region, const char* json);
void jb_decode_image(unsigned req, const std::uint8_t* bytes, std::size_t len);
void jb_release_image(unsigned image);
void jb_fetch(unsigned req, const char* url, int prefetched);
void jb_abort(unsigned req);
// The char* results among these bindings pass to the caller, which hands them to take to be copied
// and freed.
char* jb_absolute(const char* path);
// op picks the action: 0 reads, 1 writes, 2 removes, 3 lists the keys. Arguments an action doesn't
// use are null.
char* jb_storage(int op, const char* key, const char* value);
void jb_microtask(unsigned id);
int jb_idle(unsigned id, double timeout);
void jb_cancel_idle(int handle);
void jb_load_font(unsigned id, const char* font);
void jb_clipboard(unsigned id, const char* text);
void jb_log(int level, const char* text);
char* jb_iso_time();
char* jb_probe_webgl();
void jb_lose_context(int lose);
// op picks the question or request, as the boot functions below list them. id is a kept task for
// the two that call back, and 0 for the rest.
int jb_boot(int op, unsigned id);
}

namespace jamboree::platform::web {

namespace {

WebPlatform* g_instance = nullptr;

// Takes ownership: the text is copied, then freed with std::free, so it must come from malloc.
// Null gives an empty string, and freeing null does nothing.
std::string take(char* s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

// Builds a CSS font shorthand, as in "italic 700 ...px Family". CSS wants the style and weight
// ahead of the size, and the family last.
std::string cssFont(const Font& f) {
  std::string s = f.italic ? "italic " : "";
  s += std::to_string(f.weight) + " " + std::to_string(f.size) + "px " + f.family;
  return s;
}


// Three fixed decimals, so 1.5 becomes "1.500" and 0.0004 becomes "0.000". There is no exponent
// form, and the buffer size caps the length.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// Callbacks waiting for the browser, by id.
std::map<std::uint32_t, std::function<void(bool)>>& tasks() {
  static std::map<std::uint32_t, std::function<void(bool)>> t;
  return t;
}
// Starts at 1, which leaves 0 free to mean "no callback" for the bindings.
std::uint32_t g_nextTask = 1;

}  // namespace

// Holds fn until jb_task is called with the returned id. An entry goes away when it runs or when
// cancelIdle erases it; a task the browser never answers stays in the map.
std::uint32_t keepTask(std::function<void(bool)> fn) {
  std::uint32_t id = g_nextTask++;
  tasks()[id] = std::move(fn);
  return id;
}

// ---- Text ----

class CanvasText final : public TextRaster {
 public:
  explicit CanvasText(WebGlGpu& gpu) : gpu_(gpu) {}
  float measure(const Font& font, std::string_view text, float spacing) override {
    // A string_view need not end in a zero byte, which the C binding needs, hence the copy.
    std::string t(text);
    return jb_text_measure(cssFont(font).c_str(), t.c_str(), spacing);
  }
  FontMetrics metrics(const Font& font) override {
    float out[2];
    jb_text_metrics(cssFont(font).c_str(), out);
    return {out[0], out[1]};
  }
  void rasterize(Gpu&, TextureId texture, int width, int height, const std::vector<TextRun>& runs,
                 const TextPaint& p) override {
    // With the context lost the texture has no usable GL object to upload into, so the text is
    // skipped. Whoever owns the texture has to draw it again after the context is restored.
    if (gpu_.lost()) return;
    jb_text_raster(gpu_.glName(texture), 0, 0, width, height, 0, job(runs, p).c_str());
  }
  void rasterizeRegion(Gpu&, TextureId texture, int x, int y, int width, int height, const std::vector<TextRun>& runs,
                       const TextPaint& p) override {
    if (gpu_.lost()) return;
    jb_text_raster(gpu_.glName(texture), x, y, width, height, 1, job(runs, p).c_str());
  }

 private:
  // The runs and paint as the binding reads them.
  static std::string job(const std::vector<TextRun>& runs, const TextPaint& p) {
    // Colors go as whole numbers and lengths through num. Text and font family go through
    // appendJsonString, since quotes or backslashes in them would break the JSON.
    std::string j = "{\"runs\":[";
    for (std::size_t i = 0; i < runs.size(); i++) {
      const auto& r = runs[i];
      if (i) j += ',';
      j += "{\"x\":" + num(r.x) + ",\"y\":" + num(r.y) + ",\"spacing\":" + num(r.letterSpacing) + ",\"width\":" + num(r.width) + ",\"fill\":" +
           std::to_string(r.fill) + ",\"strokeWidth\":" + num(r.strokeWidth) + ",\"stroke\":" + std::to_string(r.stroke);
      // The fade object is left out altogether when the run has none, so the reader must treat it
      // as optional.
      if (r.fade)
        j += ",\"fade\":{\"color\":" + std::to_string(r.fadeColor) + ",\"top\":" + num(r.fadeTop) +
             ",\"bottom\":" + num(r.fadeBottom) + "}";
      j += ",\"text\":";
      appendJsonString(j, r.text);
      j += ",\"font\":{\"family\":";
      appendJsonString(j, r.font.family);
      j += ",\"size\":" + num(r.font.size) + ",\"weight\":" + std::to_string(r.font.weight) +
           ",\"italic\":" + (r.font.italic ? "true" : "false") + "}}";
    }
    j += "],\"paint\":{\"strokeWidth\":" + num(p.strokeWidth) + ",\"stroke\":" + std::to_string(p.stroke) +
         ",\"shadow\":" + (p.shadow ? "true" : "false") + ",\"shadowColor\":" + std::to_string(p.shadowColor) +
         ",\"shadowAlpha\":" + num(p.shadowAlpha) + ",\"shadowBlur\":" + num(p.shadowBlur) +
         ",\"shadowDx\":" + num(p.shadowDx) + ",\"shadowDy\":" + num(p.shadowDy) + "}}";
    return j;
  }

  WebGlGpu& gpu_;
};

// ---- Time ----

class BrowserScheduler final : public Scheduler {
 public:
  double now() override { return emscripten_get_now(); }
  // Runs fn once, on the next animation frame; a loop has to ask again each time. The browser is
  // given the id rather than a pointer to this object, so a late frame is looked up instead of
  // touching freed memory.
  TaskId requestFrame(std::function<void(double)> fn) override {
    TaskId id = next_++;
    frames_[id] = std::move(fn);
    emscripten_request_animation_frame(
        [](double t, void* data) -> EM_BOOL {
          auto* self = static_cast<BrowserScheduler*>(g_instance ? &g_instance->scheduler() : nullptr);
          if (!self) return EM_FALSE;
          auto id = static_cast<TaskId>(reinterpret_cast<std::uintptr_t>(data));
          auto it = self->frames_.find(id);
          if (it == self->frames_.end()) return EM_FALSE;
          // Moved out and erased before the call, so fn may request or cancel frames without
          // disturbing the entry being run.
          auto fn = std::move(it->second);
          self->frames_.erase(it);
          fn(t);
          return EM_FALSE;
        },
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    return id;
  }
  // The browser's frame still fires, but finds no entry under the id and does nothing.
  void cancelFrame(TaskId id) override { frames_.erase(id); }
  TaskId setTimeout(double ms, std::function<void()> fn) override {
    TaskId id = next_++;
    // Frames and timers share next_, while idle ids come from keepTask's counter. The same number
    // can therefore name both a timer and an idle task, and each id must go to the cancel method
    // of its own kind.
    timers_[id] = std::move(fn);
    int handle = emscripten_set_timeout(
        [](void* data) {
          auto* self = static_cast<BrowserScheduler*>(g_instance ? &g_instance->scheduler() : nullptr);
          if (!self) return;
          auto id = static_cast<TaskId>(reinterpret_cast<std::uintptr_t>(data));
          auto it = self->timers_.find(id);
          if (it == self->timers_.end()) return;
          auto fn = std::move(it->second);
          self->timers_.erase(it);
          self->handles_.erase(id);
          fn();
        },
        ms, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    // The browser's handle is known only after the timer is set. The callback can't run before
    // this line, because timers fire from the event loop and not inside the call.
    handles_[id] = handle;
    return id;
  }
  // Drops the callback and stops the browser's timer. An id that has already fired or was never
  // given out is harmless, since both lookups come up empty.
  void clearTimeout(TaskId id) override {
    timers_.erase(id);
    auto h = handles_.find(id);
    if (h != handles_.end()) {
      emscripten_clear_timeout(h->second);
      handles_.erase(h);
    }
  }
  TaskId requestIdle(double timeoutMs, std::function<void()> fn) override {
    // Idle work shares the task map with fonts, the clipboard and microtasks; the wrapper discards
    // the success flag that jb_task passes.
    auto id = keepTask([fn = std::move(fn)](bool) { fn(); });
    idle_[id] = jb_idle(id, timeoutMs);
    return id;
  }
  void cancelIdle(TaskId id) override {
    auto it = idle_.find(id);
    if (it == idle_.end()) return;
    jb_cancel_idle(it->second);
    idle_.erase(it);
    // The browser won't answer a cancelled request, so the kept callback has to be removed here or
    // it would stay in the map.
    tasks().erase(id);
  }
  void microtask(std::function<void()> fn) override { jb_microtask(keepTask([fn = std::move(fn)](bool) { fn(); })); }

  std::map<TaskId, std::function<void(double)>> frames_;
  std::map<TaskId, std::function<void()>> timers_;
  std::map<TaskId, int> handles_;
  std::map<TaskId, int> idle_;
  TaskId next_ = 1;
};

// ---- Files ----

class BrowserFiles final : public Files {
 public:
  RequestId fetch(const std::string& url, bool prefetched, std::function<void(FetchResult)> done) override {
    RequestId id = next_++;
    // Stored before the request goes out, so the answer finds its callback however soon it comes.
    pending_[id] = std::move(done);
    jb_fetch(id, url.c_str(), prefetched ? 1 : 0);
    return id;
  }
  // Only tells the browser. The callback stays in pending_ until jb_fetch_done arrives for this
  // id.
  void abort(RequestId id) override { jb_abort(id); }
  void decodeImage(std::vector<std::uint8_t> bytes, std::function<void(DecodedImage)> done) override {
    RequestId id = next_++;
    decodes_[id] = std::move(done);
    // bytes is freed when this method returns, so the binding must have copied what it needs by
    // then.
    jb_decode_image(id, bytes.data(), bytes.size());
  }
  void releaseImage(ImageId image) override { jb_release_image(image); }
  std::string absolute(const std::string& path) override { return take(jb_absolute(path.c_str())); }

  std::map<RequestId, std::function<void(FetchResult)>> pending_;
  std::map<RequestId, std::function<void(DecodedImage)>> decodes_;
  RequestId next_ = 1;
};

// ---- Storage ----

class LocalStorage final : public KeyValueStore {
 public:
  std::optional<std::string> get(const std::string& key) override {
    // An answer starting with '+' carries the value, one starting with '!' carries an error, and
    // anything else counts as missing. A stored empty text comes back as "+" and so differs from
    // none.
    std::string r = take(jb_storage(0, key.c_str(), nullptr));
    if (answer(r) && r[0] == '+') return r.substr(1);
    return std::nullopt;
  }
  bool set(const std::string& key, const std::string& value) override {
    return answer(take(jb_storage(1, key.c_str(), value.c_str())));
  }
  bool remove(const std::string& key) override { return answer(take(jb_storage(2, key.c_str(), nullptr))); }
  std::vector<std::string> keys() override {
    std::vector<std::string> out;
    std::string r = take(jb_storage(3, nullptr, nullptr));
    if (!answer(r) || r.size() <= 1) return out;
    // Skips the leading mark, then splits at newlines: "+a\nb" gives "a" and "b". A lone mark
    // means no keys and has already returned above.
    std::size_t i = 1;
    while (i <= r.size()) {
      auto nl = r.find('\n', i);
      out.push_back(r.substr(i, nl == std::string::npos ? std::string::npos : nl - i));
      if (nl == std::string::npos) break;
      i = nl + 1;
    }
    return out;
  }
  std::string lastError() const override { return error_; }

 private:
  // True unless the text starts with '!'. The rest of a failed answer becomes lastError, and a
  // later success leaves that message in place.
  bool answer(const std::string& r) {
    if (!r.empty() && r[0] == '!') {
      error_ = r.substr(1);
      return false;
    }
    return true;
  }
  std::string error_;
};

// ---- The whole ----

struct WebPlatform::Parts {
  explicit Parts(bool antialias) : gpu("#jamboree-canvas", antialias), text(gpu) {}
  WebGlGpu gpu;
  CanvasText text;
  BrowserScheduler scheduler;
  BrowserFiles files;
  LocalStorage storage;
  WebAudio audio;
  StreamCompression compression;
};

static bool createCanvas() {
  jb_create_canvas("jamboree-canvas");
  return true;
}

WebPlatform::WebPlatform(bool antialias) {
  // A function-local static, so the canvas is made once for the program even if a second platform
  // is built. It has to exist before Parts, whose gpu looks it up by selector.
  static bool made = createCanvas();
  (void)made;
  parts = std::make_unique<Parts>(antialias);
  // Set after the parts exist and before jb_listen, so an event that arrives at once finds a
  // complete platform.
  g_instance = this;
  jb_listen();
}

WebPlatform::~WebPlatform() {
  // A newer platform may have taken over g_instance; destroying the older one must not clear it.
  if (g_instance == this) g_instance = nullptr;
}

WebPlatform* WebPlatform::instance() { return g_instance; }
bool WebPlatform::ready() const { return parts->gpu.ok(); }
Gpu& WebPlatform::gpu() { return parts->gpu; }
TextRaster& WebPlatform::text() { return parts->text; }
Scheduler& WebPlatform::scheduler() { return parts->scheduler; }
Files& WebPlatform::files() { return parts->files; }
KeyValueStore& WebPlatform::storage() { return parts->storage; }
Audio& WebPlatform::audio() { return parts->audio; }
std::unique_ptr<ObjectDatabase> WebPlatform::objectDatabase() { return std::make_unique<IndexedDatabase>(); }
Compression& WebPlatform::compression() { return parts->compression; }

PageSize WebPlatform::pageSize() {
  // Width, height, the four insets as top, right, bottom, left, then the device pixel ratio: the
  // same order as jb_resize's arguments.
  float v[7];
  jb_page_size(v);
  return PageSize{v[0], v[1], Insets{v[2], v[3], v[4], v[5]}, v[6]};
}

bool WebPlatform::coarsePointer() { return jb_coarse_pointer() != 0; }
bool WebPlatform::visible() { return jb_visible() != 0; }
void WebPlatform::listen(PageListener listener) { listeners.push_back(std::move(listener)); }

void WebPlatform::loadFont(const Font& font, std::function<void(bool)> done) {
  jb_load_font(keepTask(std::move(done)), cssFont(font).c_str());
}

void WebPlatform::writeClipboard(const std::string& text, std::function<void(bool)> done) {
  jb_clipboard(keepTask(std::move(done)), text.c_str());
}

void WebPlatform::blockInput(bool on) { jb_block_input(on ? 1 : 0); }
void WebPlatform::setCursor(const std::string& cursor) { jb_set_cursor(cursor.c_str()); }

WebGlProbe WebPlatform::probeWebGl() {
  // The answer is a JSON list of [label, value] pairs of plain strings.
  std::string j = take(jb_probe_webgl());
  WebGlProbe probe;
  std::size_t i = 0;
  // Reads the next quoted string from i on, skipping brackets and commas, and leaves i past the
  // closing quote so that the next search doesn't take that quote for an opening one. Returns
  // false when no quote is left.
  auto readString = [&](std::string& out) {
    i = j.find('"', i);
    if (i == std::string::npos) return false;
    i++;
    for (; i < j.size() && j[i] != '"'; i++) {
      if (j[i] == '\\' && i + 1 < j.size()) {
        i++;
        char c = j[i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else {
        out += j[i];
      }
    }
    i++;
    return true;
  };
  for (;;) {
    std::string a, b;
    // Strings are taken two at a time, so [["a","b"],["c","d"]] gives two rows. A label without a
    // value ends the loop and is dropped.
    if (!readString(a) || !readString(b)) break;
    probe.rows.emplace_back(a, b);
  }
  return probe;
}

void WebPlatform::loseContext() { jb_lose_context(1); }
void WebPlatform::restoreContext() { jb_lose_context(0); }
void WebPlatform::log(std::string_view line) { jb_log(0, std::string(line).c_str()); }
void WebPlatform::warn(std::string_view line) { jb_log(1, std::string(line).c_str()); }
std::string WebPlatform::isoTime() { return take(jb_iso_time()); }

namespace boot {
bool present() { return jb_boot(0, 0) != 0; }
void ready() { jb_boot(1, 0); }
void onReveal(std::function<void()> fn) { jb_boot(2, keepTask([fn = std::move(fn)](bool) { fn(); })); }
void onShown(std::function<void()> fn) { jb_boot(3, keepTask([fn = std::move(fn)](bool) { fn(); })); }
bool hasAudioContext() { return jb_boot(4, 0) != 0; }
bool desktop() { return jb_boot(5, 0) != 0; }
bool installedWindow() { return jb_boot(6, 0) != 0; }
void quit() { jb_boot(7, 0); }
}  // namespace boot

}  // namespace jamboree::platform::web

// ---- Answers from the bindings ----

using jamboree::platform::web::WebPlatform;
namespace pw = jamboree::platform;

extern "C" {

// Runs a kept task once. It is erased first, so a repeated answer for the same id is ignored and
// fn may keep new tasks while it runs.
EMSCRIPTEN_KEEPALIVE void jb_task(std::uint32_t id, int ok) {
  auto& t = jamboree::platform::web::tasks();
  auto it = t.find(id);
  if (it == t.end()) return;
  auto fn = std::move(it->second);
  t.erase(it);
  fn(ok != 0);
}

EMSCRIPTEN_KEEPALIVE void jb_fetch_done(std::uint32_t req, int status, std::uint8_t* bytes, std::size_t len,
                                        char* error) {
  auto* p = WebPlatform::instance();
  pw::FetchResult r;
  r.status = status;
  if (bytes) r.bytes.assign(bytes, bytes + len);
  // The buffers belong to this function and are freed before the early returns, so an answer with
  // no platform or no waiting callback doesn't leak.
  std::free(bytes);
  if (error) r.error = error;
  std::free(error);
  if (!p) return;
  auto& files = static_cast<jamboree::platform::web::BrowserFiles&>(p->files());
  auto it = files.pending_.find(req);
  if (it == files.pending_.end()) return;
  auto fn = std::move(it->second);
  files.pending_.erase(it);
  fn(std::move(r));
}

EMSCRIPTEN_KEEPALIVE void jb_decode_done(std::uint32_t req, std::uint32_t image, int w, int h, char* error) {
  auto* p = WebPlatform::instance();
  pw::DecodedImage d{image, w, h, error ? error : ""};
  std::free(error);
  if (!p) return;
  auto& files = static_cast<jamboree::platform::web::BrowserFiles&>(p->files());
  auto it = files.decodes_.find(req);
  if (it == files.decodes_.end()) return;
  auto fn = std::move(it->second);
  files.decodes_.erase(it);
  fn(d);
}

EMSCRIPTEN_KEEPALIVE void jb_pointer(int kind, int id, float x, float y, int button, int primary) {
  auto* p = WebPlatform::instance();
  if (!p) return;
  pw::PointerEvent e{static_cast<pw::PointerKind>(kind), id, x, y, button, primary != 0};
  for (auto& l : p->listeners)
    if (l.pointer) l.pointer(e);
}

EMSCRIPTEN_KEEPALIVE void jb_wheel(float x, float y, float dx, float dy) {
  auto* p = WebPlatform::instance();
  if (!p) return;
  for (auto& l : p->listeners)
    if (l.wheel) l.wheel(pw::WheelEvent{x, y, dx, dy});
}

EMSCRIPTEN_KEEPALIVE void jb_key(char* key, char* code, int flags) {
  pw::KeyEvent e;
  e.key = key;
  e.code = code;
  std::free(key);
  std::free(code);
  // One bit each: flags of 5 means shift (1) and alt (4).
  e.shift = flags & 1;
  e.ctrl = flags & 2;
  e.alt = flags & 4;
  e.meta = flags & 8;
  e.repeat = flags & 16;
  auto* p = WebPlatform::instance();
  if (!p) return;
  for (auto& l : p->listeners)
    if (l.key) l.key(e);
}

EMSCRIPTEN_KEEPALIVE void jb_visibility(int visible) {
  auto* p = WebPlatform::instance();
  if (!p) return;
  for (auto& l : p->listeners)
    if (l.visibility) l.visibility(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void jb_unload() {
  auto* p = WebPlatform::instance();
  if (!p) return;
  for (auto& l : p->listeners)
    if (l.unload) l.unload();
}

EMSCRIPTEN_KEEPALIVE void jb_resize(float w, float h, float t, float r, float b, float l, float dpr) {
  auto* p = WebPlatform::instance();
  if (!p) return;
  pw::PageSize s{w, h, pw::Insets{t, r, b, l}, dpr};
  for (auto& li : p->listeners)
    if (li.resize) li.resize(s);
}

EMSCRIPTEN_KEEPALIVE void jb_context(int lost) {
  auto* p = WebPlatform::instance();
  if (!p) return;
  auto& gpu = static_cast<jamboree::platform::web::WebGlGpu&>(p->gpu());
  // The gpu changes state before the listeners hear of it, so a contextRestored listener can
  // already create textures and draw with the remade shaders.
  if (lost) gpu.markLost();
  else gpu.restored();
  for (auto& l : p->listeners) {
    if (lost && l.contextLost) l.contextLost();
    if (!lost && l.contextRestored) l.contextRestored();
  }
}

}  // extern "C"

// ---- Page services ----

#include "platform/web/page.hpp"

extern "C" {
char* jb_query(const char* name);
void jb_retry_button(int show, unsigned id);
}

namespace jamboree::platform::web {

std::string queryParameter(const std::string& name) { return take(jb_query(name.c_str())); }

void retryButton(bool show, std::function<void()> retry) {
  unsigned id = 0;
  // With no button or no callback the id stays 0. A kept task runs once, so a second tap on the
  // same button finds nothing to call.
  if (show && retry) id = keepTask([retry = std::move(retry)](bool) { retry(); });
  jb_retry_button(show ? 1 : 0, id);
}

void logError(const std::string& message) { jb_log(2, message.c_str()); }

}  // namespace jamboree::platform::web
