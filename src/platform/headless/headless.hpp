// The headless backend: a platform with no browser. Draws are recorded, time
// moves only when a test says so, files and storage live in memory, and every
// piece can be made to fail.
#pragma once
#include <map>
#include <set>

#include "platform/headless/audio/headless_audio.hpp"
#include "platform/headless/memory_database.hpp"
#include "platform/headless/memory_store.hpp"
#include "platform/platform.hpp"

namespace jamboree::platform::headless {

struct TextureRecord {
  int width = 0, height = 0;
  bool target = false;
  bool compressed = false;
  int uploads = 0;
  ImageId image = 0;  // last image uploaded
  std::vector<TextRun> runs;  // last text drawn into it
  TextPaint paint;
  // Texts painted into rectangles of a shared page, in order.
  struct Region {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<TextRun> runs;
    TextPaint paint;
  };
  std::vector<Region> regions;
};

class RecordingGpu final : public Gpu {
 public:
  TextureId createTexture(int width, int height, Sampling sampling) override;
  void uploadPixels(TextureId texture, int width, int height, const std::uint8_t* rgba) override;
  void uploadImage(TextureId texture, ImageId image) override;
  bool uploadCompressed(TextureId texture, int width, int height, const std::uint8_t* data, std::size_t size,
                        int blockW = 4, int blockH = 4) override;
  TextureId createTarget(int width, int height) override;
  void destroyTexture(TextureId texture) override;
  void resize(int pixelWidth, int pixelHeight) override;
  void submit(const DrawList& list) override;
  bool lost() const override { return lost_; }
  GpuInfo info() const override;

  // For tests.
  bool astc = false;
  bool lost_ = false;
  int screenWidth = 0, screenHeight = 0;
  int frames = 0;
  DrawList last;  // the last frame submitted
  std::map<TextureId, TextureRecord> textures;
  const TextureRecord* texture(TextureId id) const;

 private:
  TextureId next_ = 1;
};

// Text with simple fixed metrics: every character is half the font size wide.
class FakeText final : public TextRaster {
 public:
  float measure(const Font& font, std::string_view text, float letterSpacing) override;
  FontMetrics metrics(const Font& font) override;
  void rasterize(Gpu& gpu, TextureId texture, int width, int height, const std::vector<TextRun>& runs,
                 const TextPaint& paint) override;
  void rasterizeRegion(Gpu& gpu, TextureId texture, int x, int y, int width, int height,
                       const std::vector<TextRun>& runs, const TextPaint& paint) override;
  int rasterized = 0;
};

// Time moves only through advance(); frames run only through frame().
class ManualScheduler final : public Scheduler {
 public:
  double now() override { return now_; }
  TaskId requestFrame(std::function<void(double)> fn) override;
  void cancelFrame(TaskId id) override;
  TaskId setTimeout(double ms, std::function<void()> fn) override;
  void clearTimeout(TaskId id) override;
  TaskId requestIdle(double timeoutMs, std::function<void()> fn) override;
  void cancelIdle(TaskId id) override;
  void microtask(std::function<void()> fn) override;

  // Runs pending microtasks until none are left.
  void drain();
  // Moves the clock by ms, running due timers (and idle callbacks whose timeout passed) in time order.
  void advance(double ms);
  // Moves the clock by ms and runs one animation frame (if any were requested).
  void frame(double ms = 1000.0 / 60);
  // Runs every pending idle callback now.
  void idle();
  std::size_t pendingFrames() const { return frames_.size(); }
  std::size_t pendingTimers() const { return timers_.size(); }

 private:
  struct Timer {
    double at;
    TaskId id;
    std::function<void()> fn;
  };
  double now_ = 0;
  TaskId next_ = 1;
  std::vector<std::pair<TaskId, std::function<void(double)>>> frames_;
  std::vector<Timer> timers_;
  std::vector<Timer> idles_;
  std::vector<std::function<void()>> micro_;
};

// Files served from memory. Answers arrive as timers (0 ms) so callers see them
// asynchronously, as in a browser. Images are "IMG <w> <h>" byte strings.
class MemoryFiles final : public Files {
 public:
  explicit MemoryFiles(ManualScheduler& scheduler) : scheduler_(scheduler) {}
  RequestId fetch(const std::string& url, bool prefetched, std::function<void(FetchResult)> done) override;
  void abort(RequestId id) override;
  void decodeImage(std::vector<std::uint8_t> bytes, std::function<void(DecodedImage)> done) override;
  void releaseImage(ImageId image) override;
  std::string absolute(const std::string& path) override { return "http://127.0.0.1" + path; }

  void put(const std::string& url, std::vector<std::uint8_t> bytes);
  void putImage(const std::string& url, int width, int height);
  // The next `times` fetches of url fail with the status.
  void fail(const std::string& url, int status, int times = 1000);
  // While held, answers wait until release().
  void hold() { held_ = true; }
  void release();
  std::vector<std::string> requested;  // every address fetched, in order
  std::set<ImageId> liveImages;

 private:
  ManualScheduler& scheduler_;
  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::map<std::string, std::pair<int, int>> failures_;
  std::map<RequestId, std::function<void(FetchResult)>> pending_;
  std::vector<std::function<void()>> heldDeliveries_;
  bool held_ = false;
  RequestId next_ = 1;
  ImageId nextImage_ = 1;
};

// Gzip through zlib, answered as 0 ms timers like the browser's streams.
class ZlibCompression final : public Compression {
 public:
  explicit ZlibCompression(ManualScheduler& scheduler) : scheduler_(scheduler) {}
  bool available() const override { return enabled; }
  void compress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) override;
  void decompress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) override;
  bool enabled = true;  // false: act as a platform without gzip

 private:
  ManualScheduler& scheduler_;
};

class HeadlessPlatform final : public Platform {
 public:
  HeadlessPlatform();
  Gpu& gpu() override { return gpu_; }
  TextRaster& text() override { return text_; }
  Scheduler& scheduler() override { return scheduler_; }
  Files& files() override { return files_; }
  KeyValueStore& storage() override { return store_; }
  Audio& audio() override { return audio_; }
  std::unique_ptr<ObjectDatabase> objectDatabase() override { return databases_.connect(); }
  Compression& compression() override { return gzip_; }
  PageSize pageSize() override { return size; }
  bool coarsePointer() override { return coarse; }
  bool visible() override { return shown; }
  void listen(PageListener listener) override { listeners.push_back(std::move(listener)); }
  void loadFont(const Font& font, std::function<void(bool)> done) override;
  void writeClipboard(const std::string& text, std::function<void(bool)> done) override;
  void blockInput(bool on) override { inputBlocked = on; }
  void setCursor(const std::string& c) override { cursor = c; }
  WebGlProbe probeWebGl() override;
  void loseContext() override;
  void restoreContext() override;
  void log(std::string_view line) override { logs.emplace_back(line); }
  void warn(std::string_view line) override { warnings.emplace_back(line); }
  std::string isoTime() override { return "2026-01-01T00:00:00.000Z"; }

  // Test controls.
  RecordingGpu gpu_;
  FakeText text_;
  ManualScheduler scheduler_;
  MemoryFiles files_{scheduler_};
  MemoryStore store_;
  HeadlessAudio audio_{scheduler_};
  MemoryDatabases databases_{scheduler_};
  ZlibCompression gzip_{scheduler_};
  PageSize size{390, 844, {}, 1};
  bool coarse = false;
  bool shown = true;
  bool inputBlocked = false;
  std::string cursor;  // the pointer's look last set
  std::set<std::string> missingFonts;  // families that fail to load
  std::string clipboard;
  std::vector<std::string> logs, warnings;
  std::vector<PageListener> listeners;
  void resizeTo(float width, float height, Insets safe = {});
  void setVisible(bool visible);
  void pointer(PointerKind kind, float x, float y, int id = 1);
  void wheel(float x, float y, float dy);
  void key(const std::string& key);
};

}  // namespace jamboree::platform::headless
