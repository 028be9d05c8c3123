#include "view/client/client.hpp"

#include <algorithm>
#include <cmath>

#include "report.hpp"
#include "view/look.hpp"

namespace jamboree::view {

namespace {
constexpr std::uint32_t kBootDark = 0x2b2a29;
}

Client::Client(platform::Platform& platform, ClientOptions options)
    : platform_(platform), options_(std::move(options)) {
  // A build whose set lacks pictures stops here, naming them.
  art_ = std::make_unique<ArtStore>(platform_, options_.atlas, options_.artSet, ArtOptions{options_.compression});
  if (!options_.atlas) throw std::runtime_error("art: this build has no art atlas; build it with the art pipeline");
  if (options_.content) {
    static const audio::SpriteTable none;
    audio::GameAudioOptions sound;
    sound.musicPlayer = options_.musicPlayer;
    sound.warmSamples = options_.warmSamples;
    sound_ = std::make_unique<audio::GameAudio>(platform_, *options_.content, options_.sprites ? *options_.sprites : none,
                                                std::move(sound));
  }
}

audio::GameAudio& Client::sound() {
  if (!sound_) throw std::logic_error("client: no sound; make the client with ClientOptions::content");
  return *sound_;
}

void Client::moodChanged(const MoodState& state) {
  const Mood mood = moodOf(state);
  if (mood.change && sound_) sound_->setMood(mood.name, mood.furious, mood.quiet, mood.inside);
}

Client::~Client() { teardown(); }

void Client::teardown() {
  if (!*alive_) return;
  *alive_ = false;
  for (auto it = removers_.rbegin(); it != removers_.rend(); ++it) (*it)();
  removers_.clear();
  loop_.reset();
  if (sound_) sound_->stop();
}

void Client::logScene(const std::vector<std::string>& parts, const std::string& area) {
  std::string line = logLine(area, parts, platform_.isoTime(), clock_.time());
  platform_.log(line);
  log_.push_back(line);
  if (log_.size() > 200) log_.erase(log_.begin());
}

// ---- Start ----------------------------------------------------------------

void Client::start(BootHooks boot, std::function<void()> mounted) {
  boot_ = boot;
  auto alive = alive_;
  // The boot curtain holds screen refreshes and scene changes until the cover fades.
  coverCurtain();
  if (boot.onReveal) boot.onReveal([this, alive] {
    if (*alive) releaseCurtain();
  });
  else releaseCurtain();
  // Once the cover is gone, the likely next scene's pages may load.
  if (boot.onShown) boot.onShown([this, alive] {
    if (!*alive) return;
    art_->loadDeferredArt();
    if (sound_) sound_->bootCoverGone();
  });
  // The sound: the music waits for the cover (and on the web for the first
  // gesture); the boot step's audio context is adopted when it made one.
  if (sound_) {
    sound_->start(boot.desktop);
    if (!boot.onShown) sound_->bootCoverGone();
  }
  // The diagnostics' GRAPHICS section: the renderer and the art set in use.
  removers_.push_back(diagnostics::registerSection("GRAPHICS", [this, alive] {
    return *alive ? graphicsRows() : diagnostics::Rows{};
  }));
  // The app root; then the reveal on the next animation frame.
  mountAppRoot([this, alive, boot, mounted] {
    if (!*alive) return;
    if (mounted) mounted();
    platform_.scheduler().requestFrame([alive, boot](double) {
      if (*alive && boot.ready) boot.ready();
    });
  });
}

void Client::coverCurtain() {
  curtainDown_ = true;
  screens_.hold(true);
  logScene({"BOOT CURTAIN", "COVERED"});
}

void Client::releaseCurtain() {
  if (!curtainDown_) return;
  curtainDown_ = false;
  if (curtain_) {
    curtain_->removeFromParent();
    curtain_.reset();
  }
  logScene({"BOOT CURTAIN", "RELEASED"});
  screens_.hold(sceneHeld_);
  screens_.flush();
  checkSceneArt();
  if (loop_) loop_->resetActivity();
}

void Client::holdScreen(bool held) {
  sceneHeld_ = held;
  screens_.hold(held || curtainDown_);
}

// ---- The app root ---------------------------------------------------------

void Client::mountAppRoot(std::function<void()> done) {
  auto alive = alive_;
  // The renderer, its stage and the six layers.
  renderer_ = std::make_unique<render::Renderer>(platform_.gpu(), platform_.text());
  stage_ = std::make_shared<render::Node>();
  stage_->label = "stage";
  for (std::size_t i = 0; i < layers_.size(); i++) {
    layers_[i] = std::make_shared<render::Node>();
    layers_[i]->label = kLayerNames[i];
    stage_->addChild(layers_[i]);
  }
  events_ = std::make_unique<render::EventSystem>(stage_);
  events_->onCursor = [this](const std::string& cursor) { platform_.setCursor(cursor); };
  fit(platform_.pageSize());
  curtain_ = std::make_shared<render::Graphics>();
  if (curtainDown_) {
    auto v = design_.visible();
    curtain_->rect(v.x, v.y, v.width, v.height).fill(kBootDark);
    layer(Layer::cover).addChild(curtain_);
  }

  // The ticker-mode controller.
  LoopConstants constants;
  constants.idleFps = options_.idleFps;
  constants.capAt60 = platform_.coarsePointer();
  loop_ = std::make_unique<FrameLoop>(
      platform_.scheduler(), clock_, constants,
      SleepPolicy{[this] { return scene_.screen == "title" && overlay_; }, [this] { return saver_; },
                  [this] { return calmScene_; }},
      [this] { draw(); });
  removers_.push_back([this] { loop_.reset(); });

  // Context loss: input blocked and the loop stopped until the context is back.
  platform::PageListener page;
  page.contextLost = [this, alive] {
    if (*alive) contextLost();
  };
  page.contextRestored = [this, alive] {
    if (*alive) contextRestored();
  };
  // Input resets the activity state; pointers reach the scene.
  page.pointer = [this, alive](const platform::PointerEvent& e) {
    if (!*alive) return;
    if (e.kind == platform::PointerKind::down || e.kind == platform::PointerKind::move) loop_->resetActivity();
    onPointer(e);
  };
  page.wheel = [this, alive](const platform::WheelEvent& e) {
    if (!*alive) return;
    loop_->resetActivity();
    events_->wheel(e.x, e.y, e.dx, e.dy);
  };
  page.key = [this, alive](const platform::KeyEvent& e) {
    if (!*alive) return;
    loop_->resetActivity();
    if (keys_) keys_(e);
  };
  // A hidden page stops the loop; showing it again wakes it.
  page.visibility = [this, alive](bool visible) {
    if (!*alive) return;
    loop_->setHidden(!visible);
    if (visible) loop_->resetActivity();
  };
  // Every resize re-fits the design space, refreshes, checks the art.
  page.resize = [this, alive](const platform::PageSize& size) {
    if (!*alive) return;
    fit(size);
    screens_.request();
    checkSceneArt();
    loop_->resetActivity();
  };
  platform_.listen(std::move(page));
  loop_->setHidden(!platform_.visible());

  auto detachArt = art_->attach(
      [this, alive](bool swapping) {
        if (!*alive) return;
        platform_.blockInput(swapping || lost_);
        if (loop_) loop_->setSwapping(swapping);
      },
      [this, alive](const std::string& error) {
        if (*alive) platform_.warn("Scene art could not load: " + error);
      },
      [this, alive] { return *alive && loop_ && loop_->idle(); });
  removers_.push_back(detachArt);

  // The frame listener: a deferred refresh runs once nothing holds the screen.
  removers_.push_back(clock_.add([this](double) {
    screens_.flush();
    return false;
  }));

  // The fonts and the first art, then the rest.
  struct Wait {
    int left = 5;
    std::function<void()> done;
    void one() {
      if (--left == 0 && done) done();
    }
  };
  auto wait = std::make_shared<Wait>();
  wait->done = [this, alive, done] {
    if (!*alive) return;
    mounted_ = true;
    // Refresh the screens and check the scene art.
    screens_.request();
    checkSceneArt();
    loop_->resetActivity();
    if (done) done();
  };
  const platform::Font fonts[4] = {{"Bungee", 24, 400}, {"Yellowtail", 24, 400}, {"Barlow Semi Condensed", 16, 500},
                                   {"Barlow Semi Condensed", 16, 700}};
  for (auto& f : fonts)
    platform_.loadFont(f, [wait, alive, this, f](bool ok) {
      // A font that fails to load is ignored: the text falls back.
      if (*alive && !ok) platform_.warn("font " + f.family + " " + std::to_string(f.weight) + " did not load");
      wait->one();
    });
  art_->loadFirstArt(isWideWindow(page_.width, page_.height), [this, alive, wait](const std::string& error) {
    if (!*alive) return;
    if (!error.empty()) {
      logScene({"Scene art could not load", error}, "SCENE");
      if (options_.retryButton) options_.retryButton(true, [this] { checkSceneArt(true); });
    }
    wait->one();
  });
}

void Client::fit(const platform::PageSize& size) {
  page_ = size;
  design_ = fitDesignSpace(size.width, size.height, size.safe);
  const double cap = platform_.coarsePointer() ? 1.5 : 2;
  resolution_ = static_cast<float>(std::min({options_.maxPixelRatio, cap, size.pixelRatio > 0 ? size.pixelRatio : 1.0}));
  renderer_->resize(static_cast<int>(std::lround(size.width * resolution_)),
                    static_cast<int>(std::lround(size.height * resolution_)));
  stage_->x = design_.stageX;
  stage_->y = design_.stageY;
  stage_->scaleX = stage_->scaleY = design_.scale;
  if (curtain_ && curtainDown_) {
    auto v = design_.visible();
    curtain_->clear().rect(v.x, v.y, v.width, v.height).fill(kBootDark);
  }
}

void Client::onPointer(const platform::PointerEvent& e) {
  switch (e.kind) {
    case platform::PointerKind::down: events_->pointerDown(e.id, e.x, e.y); break;
    case platform::PointerKind::move: events_->pointerMove(e.id, e.x, e.y); break;
    case platform::PointerKind::up: events_->pointerUp(e.id, e.x, e.y); break;
    case platform::PointerKind::cancel: events_->pointerCancel(e.id); break;
  }
}

void Client::draw() {
  if (!renderer_ || lost_) return;
  renderer_->render(*stage_, render::Matrix::scale(resolution_, resolution_));
}

// ---- State and scene art --------------------------------------------------

void Client::stateChanged(const Snapshot& snapshot, const SceneState& scene, bool overlay, bool calmScene, bool saver) {
  for (auto& line : transitionLines(lastSnapshot_, snapshot, platform_.isoTime(), clock_.time())) {
    platform_.log(line);
    log_.push_back(line);
  }
  lastSnapshot_ = snapshot;
  scene_ = scene;
  overlay_ = overlay;
  calmScene_ = calmScene;
  saver_ = saver;
  checkSceneArt();
  screens_.request();
  if (loop_) loop_->resetActivity();
}

void Client::checkSceneArt(bool force) {
  checkForced_ |= force;
  if (checkQueued_) return;
  checkQueued_ = true;
  auto alive = alive_;
  // Batched: any number of changes in one task make one check.
  platform_.scheduler().microtask([this, alive] {
    if (!*alive) return;
    checkQueued_ = false;
    bool forced = checkForced_;
    checkForced_ = false;
    if (!mounted_ || ((curtainDown_ || sceneHeld_) && !forced)) return;
    std::string scene = sceneOf(scene_);
    bool wide = design_.wide();
    bool overlay = scene == "title" && overlay_;
    std::string key = view::sceneKey(scene, wide, overlay);
    if (key == sceneKey_ && !forced) return;
    sceneKey_ = key;
    if (options_.retryButton) options_.retryButton(false, nullptr);
    auto alive = alive_;
    art_->loadSceneArt(scene, wide, overlay, [this, alive, key](const std::string& error) {
      if (!*alive || error.empty() || key != sceneKey_) return;
      platform_.warn("Scene art could not load: " + error);
      sceneKey_.clear();
      if (options_.retryButton) options_.retryButton(true, [this] { checkSceneArt(true); });
    });
  });
}

// ---- Context loss ---------------------------------------------------------

void Client::contextLost() {
  lost_ = true;
  platform_.blockInput(true);
  loop_->setLost(true);
}

void Client::restoreTree(render::Node& n) {
  n.restoreGpu();
  n.invalidateCache();
  for (auto& c : n.children()) restoreTree(*c);
}

void Client::contextRestored() {
  lost_ = false;
  // Every texture died with the old context: the renderer remakes its own,
  // texts and cached nodes repaint, the art store reloads the scene's pages.
  renderer_->contextRestored();
  restoreTree(*stage_);
  platform_.blockInput(false);
  loop_->setLost(false);
  loop_->resetActivity();
}

std::vector<std::pair<std::string, std::string>> Client::graphicsRows() {
  auto info = platform_.gpu().info();
  return {{"Renderer", info.name + " at " + shortestNumber(resolution_) + "x"}, {"Art set", art_->artSetText()}};
}

}  // namespace jamboree::view
