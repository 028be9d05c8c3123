// The client's start and its app root: the renderer on the design space with
// its six layers, the art store, the frame loop, input, resize, visibility and
// context loss, the boot curtain, the scene-art check and the screen refresh.
//
//   Client client(platform, options);     // throws on a bad look table or missing art
//   client.start(bootHooks);              // mounts, then reveals the game
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/game_audio.hpp"
#include "platform/platform.hpp"
#include "view/art.hpp"
#include "view/client/frame_clock.hpp"
#include "view/client/frame_loop.hpp"
#include "view/client/scene_policy.hpp"
#include "view/client/screen_refresh.hpp"
#include "view/client/transition_log.hpp"
#include "view/design_space.hpp"
#include "view/render/events.hpp"
#include "view/render/graphics.hpp"
#include "view/render/renderer.hpp"

namespace jamboree::view {

enum class Layer { backdrop, machine, ui, fx, top, cover };
constexpr std::array<const char*, 6> kLayerNames{"backdrop", "machine", "ui", "fx", "top", "cover"};

// The boot step's handle, as the client uses it.
struct BootHooks {
  std::function<void()> ready;
  std::function<void(std::function<void()>)> onReveal;
  std::function<void(std::function<void()>)> onShown;
  bool desktop = false;
  // An installed web game in its own desktop window (its EXIT closes the window, if the browser lets it).
  bool installedWindow = false;
  // Asks the desktop host to quit, or the installed window to close.
  std::function<void()> quit;
};

struct ClientOptions {
  const ArtAtlas* atlas = nullptr;
  std::string artSet = "1";
  bool compression = false;
  double maxPixelRatio = 2;  // the look number MAX_PIXEL_RATIO
  double idleFps = 20;       // the look number IDLE_FPS
  // Shows or hides the "Unable to load this scene. Tap to retry." button; tapping it calls retry.
  std::function<void(bool show, std::function<void()> retry)> retryButton;
  // The sound records and the baked sheets: with them the client has its sound (sound()).
  const content::Content* content = nullptr;
  const audio::SpriteTable* sprites = nullptr;
  audio::MusicPlayerMaker musicPlayer;  // none: decoded tracks on the audio graph
  bool warmSamples = false;             // fetch every sample into the browser's cache at the engine's start
};

class Client {
 public:
  Client(platform::Platform& platform, ClientOptions options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The start sequence; `mounted` runs once the app root is up (fonts and first art in).
  void start(BootHooks boot, std::function<void()> mounted = {});
  bool mounted() const { return mounted_; }
  // The boot step's handle as given to start().
  const BootHooks& boot() const { return boot_; }

  platform::Platform& platform() { return platform_; }
  render::Node& stage() { return *stage_; }
  render::Node& layer(Layer l) { return *layers_[static_cast<std::size_t>(l)]; }
  const DesignSpace& design() const { return design_; }
  float resolution() const { return resolution_; }
  ArtStore& art() { return *art_; }
  render::Renderer& renderer() { return *renderer_; }
  render::EventSystem& events() { return *events_; }
  FrameClock& clock() { return clock_; }
  FrameLoop& loop() { return *loop_; }
  ScreenRefresh& screens() { return screens_; }
  // The game's sound: screens and views play sounds by id and drive the music
  // through it (see audio/game_audio.hpp). Throws when the client was made
  // without content.
  audio::GameAudio& sound();
  bool hasSound() const { return sound_ != nullptr; }
  // The music follows the game: call on every store change with what the
  // stores hold; a mood that says "keep" (a reveal playing) changes nothing.
  void moodChanged(const MoodState& state);

  // What the stores tell the client on every change (until the stores are
  // wired in, callers report their state here): logs the transitions, checks
  // the scene art once per turn of the event loop, refreshes the screens and
  // resets the activity state.
  void stateChanged(const Snapshot& snapshot, const SceneState& scene, bool overlay, bool calmScene = false,
                    bool saver = false);
  // The scene's art is (re)checked in the next microtask; `force` ignores holds.
  void checkSceneArt(bool force = false);
  const std::string& sceneKey() const { return sceneKey_; }
  // Holds the screen (a scene change is showing).
  void holdScreen(bool held);

  // Draws one frame now.
  void draw();
  // The diagnostics' GRAPHICS rows: "Renderer" and "Art set".
  std::vector<std::pair<std::string, std::string>> graphicsRows();
  // Keys go here (after waking the loop); the key map installs itself.
  void setKeyHandler(std::function<void(const platform::KeyEvent&)> handler) { keys_ = std::move(handler); }
  // The debug line writer ("SCENE - BOOT CURTAIN - COVERED - ...").
  void logScene(const std::vector<std::string>& parts, const std::string& area = "SCENE");
  // The most recent lines, for the diagnostics.
  const std::vector<std::string>& recentLog() const { return log_; }
  void teardown();

 private:
  void mountAppRoot(std::function<void()> done);
  void fit(const platform::PageSize& size);
  void onPointer(const platform::PointerEvent& e);
  void coverCurtain();
  void releaseCurtain();
  void contextLost();
  void contextRestored();
  void restoreTree(render::Node& n);

  BootHooks boot_;
  platform::Platform& platform_;
  ClientOptions options_;
  std::unique_ptr<render::Renderer> renderer_;
  std::shared_ptr<render::Node> stage_;
  std::array<std::shared_ptr<render::Node>, 6> layers_;
  std::unique_ptr<render::EventSystem> events_;
  std::unique_ptr<ArtStore> art_;
  std::unique_ptr<audio::GameAudio> sound_;
  FrameClock clock_;
  std::unique_ptr<FrameLoop> loop_;
  ScreenRefresh screens_;
  DesignSpace design_;
  platform::PageSize page_;
  float resolution_ = 1;
  std::shared_ptr<render::Graphics> curtain_;
  bool curtainDown_ = false, sceneHeld_ = false, mounted_ = false, lost_ = false;
  bool checkQueued_ = false, checkForced_ = false;
  SceneState scene_{"title", false, false, false, false, ""};
  bool overlay_ = false, calmScene_ = false, saver_ = false;
  std::string sceneKey_;
  Snapshot lastSnapshot_;
  std::vector<std::string> log_;
  std::vector<std::function<void()>> removers_;
  std::function<void(const platform::KeyEvent&)> keys_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::view
