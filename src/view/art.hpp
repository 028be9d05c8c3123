// The art store: picture handles and the page loader that keeps exactly the
// pages of the current scene (and, while the player is idle, of the likely
// next one) on the GPU, through scene changes and context losses.
//
// A picture handle is created on first request and lives as long as the
// store; its source and frame are re-pointed when its page loads, unloads or
// reloads, so nodes that hold it never need to be told.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "view/atlas.hpp"
#include "view/render/texture.hpp"

namespace jamboree::view {

struct ArtOptions {
  bool compression = false;  // use the ASTC twins of pages where the GPU takes them
};

class ArtStore {
 public:
  // `atlas` may be null (a build without art). Throws when the set in use lacks pictures.
  ArtStore(platform::Platform& platform, const ArtAtlas* atlas, std::string setKey, ArtOptions options = {});
  ~ArtStore();

  // Pictures drawn at run time (the map's) are asked first.
  using RuntimePictures = std::function<render::TextureRef(const std::string& name)>;
  void setRuntimePictures(RuntimePictures pictures) { runtime_ = std::move(pictures); }

  render::TextureRef picture(const std::string& name);
  // Design size of a picture (frame w / res, h / res).
  render::Point pictureSize(const std::string& name) const;
  // The insets a nine-slice picture stretches between, or none for a plain picture.
  std::optional<ArtSlice> pictureSlice(const std::string& name) const;

  using Done = std::function<void(const std::string& error)>;  // empty error: success
  // Makes the pages of a scene's bundles resident; done when the needed pages are in.
  void loadSceneArt(const std::string& scene, bool wide, bool overlay, Done done);
  // The title scene's art for the window's shape: the first art load.
  void loadFirstArt(bool wide, Done done);
  // Starts loading the likely next scene's pages in the background.
  void loadDeferredArt();

  // Registers context-loss handling; returns the detach operation.
  // swap(true) while needed pages are being swapped in; idle() tells whether the game is idle.
  std::function<void()> attach(std::function<void(bool)> swap, std::function<void(const std::string&)> error,
                               std::function<bool()> idle);

  // Every page file of the set in use, as absolute addresses (and the ASTC twins with compression).
  std::vector<std::string> artPages() const;
  // "{res}x, {count} pages" (+ ", ASTC"), or "none".
  std::string artSetText() const;
  // Names that have no frame in the set in use.
  std::vector<std::string> missingPictures() const;

  static std::vector<std::string> neededBundles(const std::string& scene, bool wide, bool overlay);
  static std::vector<std::string> deferredBundles(const std::string& scene, bool wide);

  // State, for the diagnostics and tests.
  const std::string& sceneKey() const { return key_; }
  std::vector<int> loadedPages() const;
  std::vector<int> neededPages() const { return needed_; }
  std::vector<int> deferredPages() const { return deferred_; }
  std::size_t memoryBytes() const { return memory_; }
  bool lost() const { return lost_; }
  bool artStarted() const { return artStarted_; }
  const ArtSet* set() const { return set_; }

  // Context loss and restore (attach() routes the platform's events here).
  void contextLost();
  void contextRestored();

 private:
  struct Fetch;
  struct Loaded {
    std::shared_ptr<render::TextureSource> texture;
    std::size_t bytes = 0;
  };
  struct Waiter {
    std::optional<std::vector<int>> needed;
    Done done;
  };
  using PageDone = std::function<void(std::shared_ptr<render::TextureSource>, std::size_t bytes, std::string error)>;

  std::vector<int> pagesOf(const std::vector<std::string>& bundles) const;
  std::string url(int page, bool compressed) const;
  void startFetch(int page, bool compressed);
  void takeFetch(int page, bool compressed, std::function<void(platform::FetchResult)> done);
  void abortUnwanted(const std::vector<int>& keep);
  void retain(std::vector<int> wanted, std::optional<std::vector<int>> needed, Done done);
  void step();
  void checkWaiters();
  void invalidate();
  void loadPage(int page, PageDone done);
  void whenRestored(std::function<void()> fn);
  void waitDeferred(int page, std::function<void()> fn);
  void compressedPath(int page, std::function<void(std::shared_ptr<render::TextureSource>, std::size_t)> done);
  void imagePath(int page, int attempt, PageDone done);
  void bind(int page, const std::shared_ptr<render::TextureSource>& texture);
  void unload(int page);
  bool wanted(int page) const;
  bool isLoaded(int page) const { return loaded_.count(page) > 0; }
  bool fetching(int page) const;

  platform::Platform& platform_;
  const ArtAtlas* atlas_;
  const ArtSet* set_ = nullptr;
  ArtOptions options_;
  RuntimePictures runtime_;
  std::map<std::string, render::TextureRef> handles_;
  std::set<std::string> names_;
  bool artStarted_ = false;

  // The loader.
  std::map<int, Loaded> loaded_;
  std::vector<int> wanted_;
  std::vector<Waiter> waiters_;
  std::map<int, std::string> failed_;
  int epoch_ = 0;
  bool pumping_ = false;
  std::size_t memory_ = 0;

  // Scene state.
  std::string key_, scene_;
  bool wide_ = false, overlay_ = false, keyed_ = false;
  std::vector<int> needed_, deferred_;
  int request_ = 0;
  bool lost_ = false;
  std::vector<std::function<void()>> restoreWaiters_;
  std::map<std::string, std::shared_ptr<Fetch>> fetches_;

  std::function<void(bool)> swap_;
  std::function<void(const std::string&)> error_;
  std::function<bool()> idle_;
  bool attached_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::view
