// The platform layer: everything the client needs from its surroundings,
// behind one interface with two backends. The web backend talks to the
// browser through small JS bindings; the headless backend keeps everything in
// memory, records draws, and lets tests drive time and input by hand.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"
#include "platform/compression.hpp"
#include "platform/gpu.hpp"
#include "platform/object_database.hpp"

namespace jamboree::platform {

// ---- Text -----------------------------------------------------------------

struct Font {
  std::string family = "Barlow Semi Condensed, Arial Narrow, sans-serif";
  float size = 16;  // pixels
  int weight = 500;
  bool italic = false;
  bool operator==(const Font&) const = default;
};

struct FontMetrics {
  float ascent = 0, descent = 0;
};

// One piece of text placed in the texture, in texture pixels.
struct TextRun {
  float x = 0, y = 0;  // y is the baseline
  std::string text;
  Font font;
  std::uint32_t fill = 0xffffff;
  float letterSpacing = 0;
  // The width the layout measured for the run (pixels; 0 when unknown). A web
  // view whose hinting draws text wider at the painted size than it measured
  // at the design size squeezes the run into it rather than cut its last letter.
  float width = 0;
  // A stroke of the run's own (pixels; below 0 the paint's stroke applies).
  float strokeWidth = -1;
  std::uint32_t stroke = 0;
  // A vertical gradient fill: `fill` from fadeTop to halfway, then on to
  // `fadeColor` at fadeBottom (pixels in the painted rectangle).
  bool fade = false;
  std::uint32_t fadeColor = 0;
  float fadeTop = 0, fadeBottom = 0;
};

struct TextPaint {
  float strokeWidth = 0;  // pixels; 0 means no stroke
  std::uint32_t stroke = 0;
  bool shadow = false;
  std::uint32_t shadowColor = 0;
  float shadowAlpha = 1, shadowBlur = 0, shadowDx = 0, shadowDy = 0;
};

class TextRaster {
 public:
  virtual ~TextRaster() = default;
  virtual float measure(const Font& font, std::string_view text, float letterSpacing = 0) = 0;
  virtual FontMetrics metrics(const Font& font) = 0;
  // Draws the runs into a width x height texture (premultiplied), replacing its pixels.
  virtual void rasterize(Gpu& gpu, TextureId texture, int width, int height, const std::vector<TextRun>& runs,
                         const TextPaint& paint) = 0;
  // Draws the runs into the width x height rectangle at (x, y) of a texture that
  // already has its storage (a shared text page). Only that rectangle changes:
  // it is cleared, then painted; run positions are relative to its corner.
  virtual void rasterizeRegion(Gpu& gpu, TextureId texture, int x, int y, int width, int height,
                               const std::vector<TextRun>& runs, const TextPaint& paint) = 0;
};

// ---- Time and tasks -------------------------------------------------------

using TaskId = std::uint32_t;

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual double now() = 0;  // milliseconds, monotonic
  virtual TaskId requestFrame(std::function<void(double now)> fn) = 0;
  virtual void cancelFrame(TaskId id) = 0;
  virtual TaskId setTimeout(double ms, std::function<void()> fn) = 0;
  virtual void clearTimeout(TaskId id) = 0;
  // Runs when the page is idle, at the latest after timeoutMs.
  virtual TaskId requestIdle(double timeoutMs, std::function<void()> fn) = 0;
  virtual void cancelIdle(TaskId id) = 0;
  // Runs after the current task, before the next one.
  virtual void microtask(std::function<void()> fn) = 0;
};

// ---- Files and images -----------------------------------------------------

struct FetchResult {
  int status = 0;  // HTTP status; 0 when the request never got an answer
  std::string error;  // set when the request failed or was aborted
  std::vector<std::uint8_t> bytes;
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

struct DecodedImage {
  ImageId image = 0;
  int width = 0, height = 0;
  std::string error;
};

using RequestId = std::uint32_t;

class Files {
 public:
  virtual ~Files() = default;
  // Fetches an address; `prefetched` lets the web backend take a fetch the
  // boot step started (its title art) instead of asking again.
  virtual RequestId fetch(const std::string& url, bool prefetched, std::function<void(FetchResult)> done) = 0;
  virtual void abort(RequestId id) = 0;
  virtual void decodeImage(std::vector<std::uint8_t> bytes, std::function<void(DecodedImage)> done) = 0;
  virtual void releaseImage(ImageId image) = 0;
  // The page's own absolute address for a path ("/assets/x.webp" -> "http://host/assets/x.webp").
  virtual std::string absolute(const std::string& path) = 0;
};

// ---- Storage --------------------------------------------------------------

// Local key-value storage. Every call can fail (quota, private mode): failures
// come back as false / nullopt with the error in lastError().
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::optional<std::string> get(const std::string& key) = 0;
  virtual bool set(const std::string& key, const std::string& value) = 0;
  virtual bool remove(const std::string& key) = 0;
  virtual std::vector<std::string> keys() = 0;
  virtual std::string lastError() const = 0;
};

// ---- Input and the page ---------------------------------------------------

struct Insets {
  float top = 0, right = 0, bottom = 0, left = 0;
  bool operator==(const Insets&) const = default;
};

struct PageSize {
  float width = 0, height = 0;  // CSS pixels
  Insets safe;
  float pixelRatio = 1;
};

enum class PointerKind : std::uint8_t { down, move, up, cancel };

struct PointerEvent {
  PointerKind kind = PointerKind::down;
  int id = 0;
  float x = 0, y = 0;  // CSS pixels relative to the canvas
  int button = 0;
  bool primary = true;
};

struct WheelEvent {
  float x = 0, y = 0, dx = 0, dy = 0;
};

struct KeyEvent {
  std::string key;
  std::string code;
  bool shift = false, ctrl = false, alt = false, meta = false, repeat = false;
};

struct PageListener {
  std::function<void(const PointerEvent&)> pointer;
  std::function<void(const WheelEvent&)> wheel;
  std::function<void(const KeyEvent&)> key;
  std::function<void(bool visible)> visibility;
  std::function<void(const PageSize&)> resize;
  std::function<void()> contextLost;
  std::function<void()> contextRestored;
  std::function<void()> unload;
};

// ---- The whole ------------------------------------------------------------

struct WebGlProbe {
  std::vector<std::pair<std::string, std::string>> rows;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Gpu& gpu() = 0;
  virtual TextRaster& text() = 0;
  virtual Scheduler& scheduler() = 0;
  virtual Files& files() = 0;
  virtual KeyValueStore& storage() = 0;
  virtual Audio& audio() = 0;
  // A new, unopened connection to the local object database.
  virtual std::unique_ptr<ObjectDatabase> objectDatabase() = 0;
  // Gzip, or an answer that it is unavailable here.
  virtual Compression& compression() = 0;

  virtual PageSize pageSize() = 0;
  virtual bool coarsePointer() = 0;
  virtual bool visible() = 0;
  virtual void listen(PageListener listener) = 0;

  // Fonts: starts loading a face and reports whether it loaded.
  virtual void loadFont(const Font& font, std::function<void(bool loaded)> done) = 0;
  virtual void writeClipboard(const std::string& text, std::function<void(bool ok)> done) = 0;
  // Blocks input (an invisible full-screen element above the canvas) while true.
  virtual void blockInput(bool on) = 0;
  // The pointer's look over the game ("pointer", "grab", "help"; empty: the default).
  virtual void setCursor(const std::string& cursor) { (void)cursor; }
  // Throw-away WebGL context for the diagnostics report.
  virtual WebGlProbe probeWebGl() = 0;
  // Asks the GPU context to lose itself and, later, to come back (tests, diagnostics).
  virtual void loseContext() = 0;
  virtual void restoreContext() = 0;
  virtual void log(std::string_view line) = 0;
  virtual void warn(std::string_view line) = 0;
  virtual std::string isoTime() = 0;
};

}  // namespace jamboree::platform
