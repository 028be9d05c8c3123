// The web backend: WebGL2 for drawing, Canvas 2D for text, the browser for
// images, files, storage, time and input.
#pragma once
#include <map>
#include <memory>

#include "platform/platform.hpp"

namespace jamboree::platform::web {

class WebGlGpu;

class WebPlatform final : public Platform {
 public:
  // Creates the canvas (id "jamboree-canvas") in the page's `app` element and its WebGL2 context.
  explicit WebPlatform(bool antialias);
  ~WebPlatform() override;
  // Whether the WebGL2 context could be made.
  bool ready() const;

  Gpu& gpu() override;
  TextRaster& text() override;
  Scheduler& scheduler() override;
  Files& files() override;
  KeyValueStore& storage() override;
  Audio& audio() override;
  std::unique_ptr<ObjectDatabase> objectDatabase() override;
  Compression& compression() override;
  PageSize pageSize() override;
  bool coarsePointer() override;
  bool visible() override;
  void listen(PageListener listener) override;
  void loadFont(const Font& font, std::function<void(bool)> done) override;
  void writeClipboard(const std::string& text, std::function<void(bool)> done) override;
  void blockInput(bool on) override;
  void setCursor(const std::string& cursor) override;
  WebGlProbe probeWebGl() override;
  void loseContext() override;
  void restoreContext() override;
  void log(std::string_view line) override;
  void warn(std::string_view line) override;
  std::string isoTime() override;

  static WebPlatform* instance();
  std::vector<PageListener> listeners;

  struct Parts;
  std::unique_ptr<Parts> parts;
};

// The boot handle the boot module gave to `start`.
namespace boot {
bool present();
void ready();
void onReveal(std::function<void()> fn);
void onShown(std::function<void()> fn);
bool hasAudioContext();
bool desktop();
bool installedWindow();  // an installed web game in a desktop window
void quit();             // the host's "quit", else closes the window
}  // namespace boot

// Runs fn later with a result (used by the bindings' answers).
std::uint32_t keepTask(std::function<void(bool)> fn);

}  // namespace jamboree::platform::web
