/*
 * Keeps the atlas pages a scene needs on the GPU and hands out picture handles that stay the same
 * while pages come and go. A scene request turns bundles into page numbers, starts their downloads
 * together, and passes the list to retain, whose pump, step, then loads one page at a time through
 * loadPage. A loaded page is bound into the shared handles; an unwanted one is unloaded and its
 * handles lose their source. Callbacks check `alive_` before touching the store, since they may
 * arrive after its end. `epoch_` marks pages begun before a context loss, and `request_` lets the
 * newest request alone lower the swap flag.
 */
#include "view/art.hpp"

#include <algorithm>
#include <stdexcept>

namespace jamboree::view {

using render::Texture;
using render::TextureRef;
using render::TextureSource;

namespace {

bool contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// One shared texture without a source, handed out before art has started. It is not entered in
// `handles_`, so asking again later gives a real handle.
const TextureRef& emptyTexture() {
  static const TextureRef empty = std::make_shared<Texture>();
  return empty;
}

constexpr const char* kPictureFamilies =
    "pictures are symbol-<id>, charm-<id>, outlaw-<id>, townsfolk-<id>, place-<id>, building-<name>, "
    "scenery-<name>, folk-<name>, medal-<suit>, tile-<part>, card-<part> and ui-<name>";

}  // namespace

// One download, shared between the code that starts it early and the loader that takes it later.
// Either may come first: the result waits in `result`, or the taker waits in `waiters`.
struct ArtStore::Fetch {
  platform::RequestId id = 0;
  bool done = false;
  bool taken = false;
  int page = 0;
  platform::FetchResult result;
  std::vector<std::function<void(platform::FetchResult)>> waiters;
};

ArtStore::ArtStore(platform::Platform& platform, const ArtAtlas* atlas, std::string setKey, ArtOptions options)
    : platform_(platform), atlas_(atlas), options_(options) {
  if (!atlas_) return;
  auto it = atlas_->sets.find(setKey);
  if (it == atlas_->sets.end()) throw std::runtime_error("art: the atlas has no set \"" + setKey + "\"");
  // Points into the atlas, so the atlas must outlive the store.
  set_ = &it->second;
  names_.insert(atlas_->names.begin(), atlas_->names.end());
  // Checked at construction so that a set with gaps fails at once, listing each absent name,
  // instead of failing later when a picture is drawn.
  auto missing = missingPictures();
  if (!missing.empty()) {
    std::string list;
    for (auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    throw std::runtime_error("art: no art for " + std::to_string(missing.size()) + " pictures in set \"" + setKey +
                             "\": " + list + "; add their sources under art/ and rebuild");
  }
}

ArtStore::~ArtStore() {
  *alive_ = false;
  // Only downloads nobody has taken are still in the table. Taken ones run on, and their callbacks
  // stop at the cleared `alive_` flag.
  for (auto& [key, f] : fetches_)
    if (!f->done) platform_.files().abort(f->id);
}

std::vector<std::string> ArtStore::missingPictures() const {
  std::vector<std::string> out;
  if (!atlas_ || !set_) return out;
  for (auto& n : atlas_->names)
    if (!set_->frames.count(n)) out.push_back(n);
  return out;
}

// ---- Pictures -------------------------------------------------------------

TextureRef ArtStore::picture(const std::string& name) {
  // The runtime hook is asked first, so it can supply or override a name; a null answer falls
  // through to the atlas.
  if (runtime_)
    if (auto t = runtime_(name)) return t;
  if (auto it = handles_.find(name); it != handles_.end()) return it->second;
  // "streak:" is seven characters long, and the rest must itself be a known picture. A name that
  // passes neither test throws, so a misspelling is noticed at once.
  bool streak = name.rfind("streak:", 0) == 0 && names_.count(name.substr(7));
  if (!names_.count(name) && !streak) throw std::runtime_error("no picture \"" + name + "\" (" + kPictureFamilies + ")");
  if (!artStarted_) return emptyTexture();
  // The handle has its final size before its page is loaded, so layout can use it; bind fills in
  // the source later.
  auto size = pictureSize(name);
  auto handle = std::make_shared<Texture>(size.x, size.y);
  handles_.emplace(name, handle);
  return handle;
}

render::Point ArtStore::pictureSize(const std::string& name) const {
  if (!set_) return {};
  auto it = set_->frames.find(name);
  if (it == set_->frames.end()) return {};
  const auto& f = it->second;
  // Frames are stored in page pixels, and dividing by the page's resolution gives drawing units:
  // 128 pixels at resolution 2 are 64 units.
  double res = set_->pages.at(static_cast<std::size_t>(f.page)).res;
  return {static_cast<float>(f.w / res), static_cast<float>(f.h / res)};
}

std::optional<ArtSlice> ArtStore::pictureSlice(const std::string& name) const {
  if (!atlas_) return std::nullopt;
  auto it = atlas_->slices.find(name);
  if (it == atlas_->slices.end()) return std::nullopt;
  return it->second;
}

// ---- Bundles and scenes ---------------------------------------------------

std::vector<std::string> ArtStore::neededBundles(const std::string& scene, bool wide, bool overlay) {
  // The art contact sheet shows every picture.
  if (scene == "sheet") return {"chrome", "title", "title-wide", "shared", "fight", "fight-wide", "map"};
  if (scene == "title") {
    std::vector<std::string> b{"chrome", "title"};
    if (wide) b.push_back("title-wide");
    if (overlay) b.push_back("shared");
    return b;
  }
  // Scenes other than the title share this base. A wide "fight" gives chrome, shared, fight and
  // fight-wide; "map" gives chrome, shared and map; a narrow "place" gives chrome, shared, fight
  // and map.
  std::vector<std::string> b{"chrome", "shared"};
  if (scene != "map") {
    b.push_back("fight");
    if (wide) b.push_back("fight-wide");
  }
  if (scene == "map" || scene == "place") b.push_back("map");
  return b;
}

std::vector<std::string> ArtStore::deferredBundles(const std::string& scene, bool wide) {
  // Only the title fetches ahead, taking the bundles that a fight will need.
  if (scene != "title") return {};
  std::vector<std::string> b{"shared", "fight"};
  if (wide) b.push_back("fight-wide");
  return b;
}

std::vector<int> ArtStore::pagesOf(const std::vector<std::string>& bundles) const {
  std::vector<int> out;
  if (!set_) return out;
  for (std::size_t i = 0; i < set_->pages.size(); i++)
    if (std::find(bundles.begin(), bundles.end(), set_->pages[i].bundle) != bundles.end())
      out.push_back(static_cast<int>(i));
  return out;
}

// The compressed name may be empty for a page, so callers check `astc` before asking for it.
std::string ArtStore::url(int page, bool compressed) const {
  const auto& p = set_->pages.at(static_cast<std::size_t>(page));
  return "/assets/" + (compressed ? p.astc : p.file);
}

void ArtStore::loadFirstArt(bool wide, Done done) {
  artStarted_ = true;
  loadSceneArt("title", wide, false, std::move(done));
}

void ArtStore::loadSceneArt(const std::string& scene, bool wide, bool overlay, Done done) {
  if (!atlas_) {
    if (done) done("");
    return;
  }
  artStarted_ = true;
  std::string key = scene + ":" + (wide ? "true" : "false");
  // The key leaves out `overlay`, so opening an overlay changes the needed pages but keeps the
  // deferred ones. A first "title" request defers nothing; loadDeferredArt adds those pages later.
  if (key != key_) {
    bool first = !keyed_;
    key_ = key;
    keyed_ = true;
    // The very first scene loads only what it needs.
    deferred_ = first ? std::vector<int>{} : pagesOf(deferredBundles(scene, wide));
  }
  scene_ = scene;
  wide_ = wide;
  overlay_ = overlay;
  needed_ = pagesOf(neededBundles(scene, wide, overlay));
  int request = ++request_;
  // Needed pages come first because step loads in list order; deferred pages queue behind them
  // without repeats.
  std::vector<int> all = needed_;
  for (int p : deferred_)
    if (!contains(all, p)) all.push_back(p);
  // While the context is lost nothing is fetched, but `needed_` and `deferred_` are already
  // updated, and contextRestored loads from them.
  if (!lost_) {
    for (int p : all) {
      if (isLoaded(p) || fetching(p)) continue;
      const auto& page = set_->pages[static_cast<std::size_t>(p)];
      startFetch(p, options_.compression && !page.astc.empty());
    }
    abortUnwanted(all);
  }
  bool missing = std::any_of(needed_.begin(), needed_.end(), [&](int p) { return !isLoaded(p); });
  // Raised only if a needed page is absent, so moving between scenes whose art is loaded does not
  // flash the swap state.
  if (missing && swap_) swap_(true);
  auto alive = alive_;
  // Waits for the needed pages alone, not the deferred ones. During a context loss the wanted list
  // is empty, so `done` runs at once while the swap flag stays up until the restore.
  retain(lost_ ? std::vector<int>{} : all, needed_, [this, alive, request, done](const std::string& error) {
    if (!*alive) return;
    // The game keeps running on the old art when a page fails, so the flag comes down either way.
    if (request == request_ && !lost_ && swap_) swap_(false);
    if (done) done(error);
  });
}

void ArtStore::loadDeferredArt() {
  // Needs a scene to have been requested, since it works from the stored scene and width. Pages
  // already needed are left out so that they are not treated as deferrable.
  if (!atlas_ || !keyed_ || lost_) return;
  std::vector<int> extra;
  for (int p : pagesOf(deferredBundles(scene_, wide_)))
    if (!contains(needed_, p)) extra.push_back(p);
  deferred_ = extra;
  if (extra.empty()) return;
  std::vector<int> all = needed_;
  all.insert(all.end(), extra.begin(), extra.end());
  for (int p : extra)
    if (!isLoaded(p) && !fetching(p))
      startFetch(p, options_.compression && !set_->pages[static_cast<std::size_t>(p)].astc.empty());
  retain(all, std::nullopt, nullptr);
}

// ---- Fetches --------------------------------------------------------------

bool ArtStore::fetching(int page) const {
  for (auto& [key, f] : fetches_)
    if (f->page == page) return true;
  return false;
}

void ArtStore::startFetch(int page, bool compressed) {
  std::string key = std::to_string(page) + ":" + (compressed ? "true" : "false");
  // The key joins page and format, as in "3:true", so a page's compressed and image downloads are
  // separate entries and neither is started twice while listed.
  if (fetches_.count(key)) return;
  auto f = std::make_shared<Fetch>();
  f->page = page;
  fetches_[key] = f;
  auto alive = alive_;
  // The title's pages may already be on their way: the boot step fetched them.
  f->id = platform_.files().fetch(url(page, compressed), !compressed, [alive, f](platform::FetchResult r) {
    if (!*alive) return;
    f->done = true;
    f->result = std::move(r);
    // Moved out before the calls, so a waiter that changes this download cannot disturb the loop.
    // The callback's own `f` keeps the record alive after takeFetch has removed it from the table.
    auto waiters = std::move(f->waiters);
    f->waiters.clear();
    for (auto& w : waiters) w(f->result);
  });
}

// Hands the download to one taker, starting it if nobody has. Leaving the table protects it from
// abortUnwanted and lets a later request fetch the page afresh.
void ArtStore::takeFetch(int page, bool compressed, std::function<void(platform::FetchResult)> done) {
  std::string key = std::to_string(page) + ":" + (compressed ? "true" : "false");
  if (!fetches_.count(key)) startFetch(page, compressed);
  auto f = fetches_[key];
  f->taken = true;
  fetches_.erase(key);
  if (f->done) {
    auto result = f->result;
    // A finished result is delivered in a microtask, so `done` does not run inside this call.
    platform_.scheduler().microtask([done = std::move(done), result]() mutable { done(std::move(result)); });
  } else {
    f->waiters.push_back(std::move(done));
  }
}

void ArtStore::abortUnwanted(const std::vector<int>& keep) {
  for (auto it = fetches_.begin(); it != fetches_.end();) {
    auto& f = it->second;
    if (!f->taken && !contains(keep, f->page)) {
      if (!f->done) platform_.files().abort(f->id);
      it = fetches_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- The loader -----------------------------------------------------------

bool ArtStore::wanted(int page) const { return contains(wanted_, page); }

std::vector<int> ArtStore::loadedPages() const {
  std::vector<int> out;
  for (auto& [p, l] : loaded_) out.push_back(p);
  return out;
}

void ArtStore::retain(std::vector<int> wanted, std::optional<std::vector<int>> needed, Done done) {
  // Replaces the wanted list outright. A pump already running is not started twice; it reads the
  // new list at its next step. The final check covers waiters whose pages are already loaded,
  // which need no load to finish.
  wanted_ = std::move(wanted);
  failed_.clear();  // a new request tries failed pages again
  if (done) waiters_.push_back({std::move(needed), std::move(done)});
  if (!pumping_) step();
  checkWaiters();
}

void ArtStore::checkWaiters() {
  // The list is taken out, and callbacks run only after the sorting is done, because a callback
  // may call retain and add waiters.
  auto list = std::move(waiters_);
  waiters_.clear();
  std::vector<std::pair<Done, std::string>> ready;
  for (auto& w : list) {
    std::string error;
    bool satisfied = true;
    if (w.needed) {
      for (int p : *w.needed) {
        // A page a newer request dropped no longer holds up an older waiter. One needing pages 1
        // and 2 waits for 2 alone once the wanted list is 2 and 3.
        if (!wanted(p)) continue;
        if (auto f = failed_.find(p); f != failed_.end()) {
          error = f->second;
          break;
        }
        if (!isLoaded(p)) satisfied = false;
      }
    } else {
      // Without a needed list the waiter asks for the exact state: each wanted page loaded and
      // each unwanted page gone. The first failure ends the wait in both cases.
      for (int p : wanted_) {
        if (auto f = failed_.find(p); f != failed_.end()) {
          error = f->second;
          break;
        }
        if (!isLoaded(p)) satisfied = false;
      }
      for (auto& [p, l] : loaded_)
        if (!wanted(p)) satisfied = false;
    }
    if (!error.empty() || satisfied) ready.emplace_back(std::move(w.done), error);
    else waiters_.push_back(std::move(w));
  }
  for (auto& [done, error] : ready) done(error);
}

void ArtStore::step() {
  for (auto it = loaded_.begin(); it != loaded_.end();) {
    int p = it->first;
    // Advanced before unload, which erases the entry and would leave the iterator invalid.
    ++it;
    if (!wanted(p)) unload(p);
  }
  int next = -1;
  // Failed pages are skipped, or the pump would pick the same one for ever; the next retain clears
  // the marks.
  for (int p : wanted_)
    if (!isLoaded(p) && !failed_.count(p)) {
      next = p;
      break;
    }
  if (next < 0) {
    // Cleared before the waiters run, so a callback that calls retain can start the pump again.
    pumping_ = false;
    checkWaiters();
    return;
  }
  pumping_ = true;
  // Remembers the epoch at the start, so a page begun before a context loss is recognised as stale
  // even if it is wanted again.
  int epoch = epoch_;
  auto alive = alive_;
  loadPage(next, [this, alive, next, epoch](std::shared_ptr<TextureSource> tex, std::size_t bytes, std::string error) {
    if (!*alive) return;
    if (!error.empty()) {
      failed_[next] = error;
    } else if (epoch != epoch_ || !wanted(next) || isLoaded(next)) {
      // A scene change or a context loss happened meanwhile: drop the stale page.
      if (tex && !platform_.gpu().lost()) platform_.gpu().destroyTexture(tex->id);
    } else {
      loaded_[next] = {tex, bytes};
      memory_ += bytes;
      bind(next, tex);
    }
    checkWaiters();
    step();
  });
}

void ArtStore::invalidate() {
  epoch_++;
  auto pages = loadedPages();
  for (int p : pages) unload(p);
}

void ArtStore::bind(int page, const std::shared_ptr<TextureSource>& texture) {
  const double res = set_->pages[static_cast<std::size_t>(page)].res;
  for (auto& [name, f] : set_->frames) {
    if (f.page != page) continue;
    // Fills existing handles in place, so sprites already holding one show the art without asking
    // again. Frames not yet asked for get their handle here.
    auto& handle = handles_[name];
    if (!handle) handle = std::make_shared<Texture>(static_cast<float>(f.w / res), static_cast<float>(f.h / res));
    handle->source = texture;
    handle->frame = {static_cast<float>(f.x / res), static_cast<float>(f.y / res), static_cast<float>(f.w / res),
                     static_cast<float>(f.h / res)};
  }
}

void ArtStore::unload(int page) {
  auto it = loaded_.find(page);
  if (it == loaded_.end()) return;
  // Holds the texture past the erase, since its id is needed to destroy it and its pointer to find
  // the handles using it. Those handles survive, without a source, for a later bind.
  auto tex = it->second.texture;
  memory_ -= it->second.bytes;
  loaded_.erase(it);
  for (auto& [name, handle] : handles_)
    if (handle->source == tex) handle->source = nullptr;
  if (!platform_.gpu().lost()) platform_.gpu().destroyTexture(tex->id);
}

// ---- Loading one page -----------------------------------------------------

void ArtStore::whenRestored(std::function<void()> fn) {
  // Runs at once when the context is present; otherwise the work is queued for contextRestored.
  if (!lost_) return fn();
  restoreWaiters_.push_back(std::move(fn));
}

void ArtStore::waitDeferred(int page, std::function<void()> fn) {
  bool neededMissing = std::any_of(needed_.begin(), needed_.end(), [&](int p) { return !isLoaded(p); });
  // Holds a deferred page back until the idle test says yes, looking again every 100 ms. The pump
  // loads one page at a time, so a held page would block those behind it; that is why the hold
  // ends as soon as a needed page is missing, or when this page becomes needed.
  bool hold = !lost_ && contains(deferred_, page) && !contains(needed_, page) && !(idle_ && idle_()) && !neededMissing;
  if (!hold) return fn();
  auto alive = alive_;
  platform_.scheduler().setTimeout(100, [this, alive, page, fn = std::move(fn)]() mutable {
    if (*alive) waitDeferred(page, std::move(fn));
  });
}

void ArtStore::loadPage(int page, PageDone done) {
  auto alive = alive_;
  // Waits for the context, then for an idle moment if the page is deferred, then tries the
  // compressed page. A null texture from that path means falling back to the image, starting at
  // attempt 1.
  whenRestored([this, alive, page, done] {
    if (!*alive) return;
    waitDeferred(page, [this, alive, page, done] {
      if (!*alive) return;
      compressedPath(page, [this, alive, page, done](std::shared_ptr<TextureSource> tex, std::size_t bytes) {
        if (!*alive) return;
        if (tex) return done(tex, bytes, "");
        imagePath(page, 1, done);
      });
    });
  });
}

void ArtStore::compressedPath(int page, std::function<void(std::shared_ptr<TextureSource>, std::size_t)> done) {
  const auto& p = set_->pages[static_cast<std::size_t>(page)];
  if (p.astc.empty() || !options_.compression || !platform_.gpu().info().astc) return done(nullptr, 0);
  auto alive = alive_;
  takeFetch(page, true, [this, alive, page, done](platform::FetchResult r) {
    if (!*alive) return;
    const auto& p = set_->pages[static_cast<std::size_t>(page)];
    std::string error;
    if (!r.ok()) {
      error = "ASTC art page " + std::to_string(page) + ": HTTP " + std::to_string(r.status);
    } else {
      if (!validAstcPage(r.bytes, p.w, p.h)) error = "Invalid ASTC atlas page";
    }
    if (!error.empty()) {
      platform_.warn("art: " + error + "; using the WebP page");
      return done(nullptr, 0);
    }
    // The context may have gone while the download ran, so the upload waits for it and the page
    // record is looked up again.
    whenRestored([this, alive, page, done, bytes = std::move(r.bytes)] {
      if (!*alive) return;
      const auto& p = set_->pages[static_cast<std::size_t>(page)];
      auto& gpu = platform_.gpu();
      auto id = gpu.createTexture(p.w, p.h);
      // An ASTC file opens with a 16-byte header whose bytes 4 and 5 are the block width and
      // height. Only the data after it is uploaded, and only that is counted in the page's size.
      if (!gpu.uploadCompressed(id, p.w, p.h, bytes.data() + 16, bytes.size() - 16, bytes[4], bytes[5])) {
        gpu.destroyTexture(id);
        platform_.warn("art: ASTC context unavailable; using the WebP page");
        return done(nullptr, 0);
      }
      auto tex = std::make_shared<TextureSource>();
      tex->id = id;
      tex->pixelWidth = p.w;
      tex->pixelHeight = p.h;
      tex->resolution = static_cast<float>(p.res);
      tex->owned = false;  // the loader frees pages itself
      done(tex, bytes.size() - 16);
    });
  });
}

// Downloads, decodes and uploads the image form, trying up to three times; a failed decode also
// downloads again. The last error goes to `done` with a null texture.
void ArtStore::imagePath(int page, int attempt, PageDone done) {
  auto alive = alive_;
  auto retry = [this, alive, page, attempt, done](const std::string& error) {
    if (!*alive) return;
    if (attempt >= 3) return done(nullptr, 0, error);
    imagePath(page, attempt + 1, done);
  };
  auto decode = [this, alive, page, done, retry](platform::FetchResult r) {
    if (!*alive) return;
    if (!r.ok()) {
      // Status 0 means no HTTP answer came, so the transport's error text is used instead.
      retry(r.status ? "art page " + std::to_string(page) + ": HTTP " + std::to_string(r.status)
                     : "art page " + std::to_string(page) + ": " + (r.error.empty() ? "no answer" : r.error));
      return;
    }
    platform_.files().decodeImage(std::move(r.bytes), [this, alive, page, done, retry](platform::DecodedImage img) {
      if (!*alive) return;
      if (!img.error.empty() || !img.image) return retry("art page " + std::to_string(page) + ": " + img.error);
      whenRestored([this, alive, page, done, img] {
        if (!*alive) return;
        const auto& p = set_->pages[static_cast<std::size_t>(page)];
        auto& gpu = platform_.gpu();
        auto id = gpu.createTexture(img.width, img.height);
        gpu.uploadImage(id, img.image);
        // Released after the upload has used its pixels.
        platform_.files().releaseImage(img.image);
        auto tex = std::make_shared<TextureSource>();
        tex->id = id;
        tex->pixelWidth = img.width;
        tex->pixelHeight = img.height;
        tex->resolution = static_cast<float>(p.res);
        tex->owned = false;
        // Counts four bytes a pixel: 1024 by 1024 is 4,194,304. The cast comes first so the
        // product is worked out in size_t.
        done(tex, static_cast<std::size_t>(img.width) * img.height * 4, "");
      });
    });
  };
  // The first attempt uses the shared download, which may already be under way. Retries ask the
  // platform directly, because that result is spent.
  if (attempt == 1) takeFetch(page, false, decode);
  else platform_.files().fetch(url(page, false), false, decode);
}

// ---- Context loss ---------------------------------------------------------

std::function<void()> ArtStore::attach(std::function<void(bool)> swap, std::function<void(const std::string&)> error,
                                       std::function<bool()> idle) {
  swap_ = std::move(swap);
  error_ = std::move(error);
  idle_ = std::move(idle);
  if (!attached_) {
    attached_ = true;
    // A weak pointer, because the platform keeps the listener and may call it after the store is
    // gone.
    std::weak_ptr<bool> alive = alive_;
    platform::PageListener l;
    l.contextLost = [this, alive] {
      if (auto a = alive.lock(); a && *a && attached_) contextLost();
    };
    l.contextRestored = [this, alive] {
      if (auto a = alive.lock(); a && *a && attached_) contextRestored();
    };
    platform_.listen(std::move(l));
  }
  return [this, alive = std::weak_ptr<bool>(alive_)] {
    auto a = alive.lock();
    if (!a || !*a) return;
    // Detaching forgets the scene, so the next request counts as the first again, and frees the
    // loaded pages. The callbacks are cleared last because retain finishes outstanding waiters,
    // which may still lower the swap flag.
    attached_ = false;
    key_.clear();
    keyed_ = false;
    needed_.clear();
    deferred_.clear();
    invalidate();
    retain({}, std::nullopt, nullptr);
    swap_ = nullptr;
    error_ = nullptr;
    idle_ = nullptr;
  };
}

void ArtStore::contextLost() {
  if (lost_) return;
  // Set before the rest, so loads under way queue in whenRestored. The needed and deferred lists
  // are left alone, as the restore rebuilds from them.
  lost_ = true;
  if (swap_) swap_(true);
  invalidate();
  retain({}, std::nullopt, nullptr);
}

void ArtStore::contextRestored() {
  if (!lost_) return;
  // Cleared before the queued work runs, so that work passes straight through whenRestored instead
  // of queueing again.
  lost_ = false;
  auto waiters = std::move(restoreWaiters_);
  restoreWaiters_.clear();
  for (auto& w : waiters) w();
  if (!set_) return;
  std::vector<int> all = needed_;
  for (int p : deferred_)
    if (!contains(all, p)) all.push_back(p);
  for (int p : all)
    if (!isLoaded(p) && !fetching(p))
      startFetch(p, options_.compression && !set_->pages[static_cast<std::size_t>(p)].astc.empty());
  // Taking a new number makes this reload the newest request, so an older one finishing late
  // cannot lower the swap flag early.
  int request = ++request_;
  auto alive = alive_;
  retain(all, needed_, [this, alive, request](const std::string& error) {
    if (!*alive) return;
    if (!error.empty() && error_) error_(error);
    if (request == request_ && !lost_ && swap_) swap_(false);
  });
}

// ---- Addresses and text ---------------------------------------------------

std::vector<std::string> ArtStore::artPages() const {
  std::vector<std::string> out;
  if (!set_) return out;
  // Lists both forms of a page when compression is on, since either may be loaded.
  for (auto& p : set_->pages) {
    out.push_back(platform_.files().absolute("/assets/" + p.file));
    if (options_.compression && !p.astc.empty()) out.push_back(platform_.files().absolute("/assets/" + p.astc));
  }
  return out;
}

std::string ArtStore::artSetText() const {
  if (!set_ || set_->pages.empty()) return "none";
  // Takes the first page's resolution to stand for the set. The ASTC mark follows the option, not
  // what the GPU supports.
  std::string t = shortestNumber(set_->pages.front().res) + "x, " + std::to_string(set_->pages.size()) + " pages";
  if (options_.compression) t += ", ASTC";
  return t;
}

}  // namespace jamboree::view
