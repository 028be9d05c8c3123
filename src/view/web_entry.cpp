#include "view/web_entry.hpp"

#include <emscripten/emscripten.h>

#include <stdexcept>

#include "audio/baked_sprites.hpp"
#include "audio/music/media_player.hpp"
#include "content/catalog.hpp"
#include "platform/web/page.hpp"
#include "view/look.hpp"

#ifndef JAMBOREE_ART_RESOLUTION
#define JAMBOREE_ART_RESOLUTION 1
#endif

extern "C" int jb_coarse_pointer();

namespace jamboree::view {

WebClient makeWebClient(const std::string& artSet) {
  const Look& lk = look();  // a bad look table stops the start here
  // Texture quality and compression come from the page's address.
  std::string textures = platform::web::queryParameter("textures");
  if (!textures.empty() && textures != "high" && textures != "low")
    throw std::runtime_error("Texture quality must be high or low");
  std::string compression = platform::web::queryParameter("compression");
  if (!compression.empty() && compression != "off" && compression != "astc")
    throw std::runtime_error("GPU compression must be off or astc");

  WebClient w;
  // Antialiasing costs fill on phones: it is on only with a fine pointer.
  w.platform = std::make_unique<platform::web::WebPlatform>(!jb_coarse_pointer());
  if (!w.platform->ready()) throw std::runtime_error("renderer: this browser cannot start WebGL 2");
  const ArtAtlas* atlas = compiledArtAtlas();
  ClientOptions o;
  o.atlas = atlas;
  if (atlas) o.artSet = runtimeArtSet(atlas->sets, checkArtResolution(JAMBOREE_ART_RESOLUTION));
  if (atlas && !artSet.empty()) {
    if (!atlas->sets.count(artSet)) throw std::runtime_error("art set \"" + artSet + "\" is not in the atlas; use 0.5, 1, 2 or 3");
    o.artSet = artSet;
  }
  o.compression = compression == "astc" && textures == "low";
  o.maxPixelRatio = lk("MAX_PIXEL_RATIO");
  o.idleFps = lk("IDLE_FPS");
  o.retryButton = [](bool show, std::function<void()> retry) { platform::web::retryButton(show, std::move(retry)); };
  o.content = &content::gameContent();
  o.sprites = &audio::bakedSprites();
  // In a browser the music streams through media elements; the desktop host
  // decodes its tracks on the audio graph.
  if (!platform::web::boot::desktop()) {
    // Without a service worker keeping the files, the browser's own cache warms with the samples.
    o.warmSamples = EM_ASM_INT({ return navigator.serviceWorker && navigator.serviceWorker.controller ? 0 : 1; }) != 0;
    auto* p = w.platform.get();
    o.musicPlayer = [p](audio::AudioEngine& engine) -> std::unique_ptr<audio::MusicPlayer> {
      if (!p->audio().createMediaTrack(*engine.ctx)) return nullptr;  // no media elements here
      return std::make_unique<audio::MediaPlayer>(engine.ctx, engine.duck, *p, content::gameContent().soundtrack,
                                                  [p, ctx = engine.ctx] { return p->audio().createMediaTrack(*ctx); });
    };
  }
  w.client = std::make_unique<Client>(*w.platform, o);
  return w;
}

BootHooks webBootHooks() {
  namespace boot = platform::web::boot;
  BootHooks b;
  if (boot::present()) {
    b.ready = [] { boot::ready(); };
    b.onReveal = [](std::function<void()> fn) { boot::onReveal(std::move(fn)); };
    b.onShown = [](std::function<void()> fn) { boot::onShown(std::move(fn)); };
  }
  b.desktop = boot::desktop();
  b.installedWindow = !b.desktop && boot::installedWindow();
  b.quit = [] { boot::quit(); };
  return b;
}

}  // namespace jamboree::view
