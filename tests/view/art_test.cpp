// Picture handles and the page loader: scene bundles, deferred pages,
// failures, ASTC pages and context loss.
#include <gtest/gtest.h>

#include "platform/headless/headless.hpp"
#include "view/art.hpp"

namespace jamboree::view {

using platform::headless::HeadlessPlatform;

// Seven pages, one per bundle; the shared page is drawn at 2x.
ArtAtlas testAtlas() {
  ArtAtlas a;
  // These are the pictures a set must supply, and the store refuses to start if one has no frame.
  // The frame "streak:symbol-dust" is left out of the list, yet it can still be asked for by name.
  a.names = {"ui-coin", "ui-title-board", "symbol-dust", "tile-socket", "ui-backdrop-far-left-0", "building-bank",
             "ui-title-wide-sign"};
  ArtSet s;
  auto page = [&](std::string file, std::string bundle, double res, bool boot) {
    s.pages.push_back(ArtPage{file, "", res, boot, bundle, 256, 256});
  };
  // The order of these calls numbers the pages 0 to 6. The frames below, the expected page lists
  // and the "art page 3" error all rely on those numbers, so a new page belongs at the end.
  page("atlas-boot-chrome.webp", "chrome", 1, true);
  page("atlas-boot-title.webp", "title", 1, true);
  page("atlas-boot-shared.webp", "shared", 2, true);
  page("atlas-later-fight.webp", "fight", 1, false);
  page("atlas-later-fight-wide.webp", "fight-wide", 1, false);
  page("atlas-later-map.webp", "map", 1, false);
  page("atlas-later-title-wide.webp", "title-wide", 1, false);
  // Each frame gives its page number, then x, y, width and height in page pixels. Handles report
  // design units instead: on the 2x shared page a frame 192 wide becomes a picture 96 wide.
  s.frames = {{"ui-coin", {0, 0, 0, 32, 32}},
              {"ui-title-board", {1, 0, 0, 200, 100}},
              {"symbol-dust", {2, 0, 0, 192, 192}},
              {"streak:symbol-dust", {2, 0, 192, 64, 64}},
              {"tile-socket", {2, 192, 0, 64, 64}},
              {"ui-backdrop-far-left-0", {3, 0, 0, 100, 100}},
              {"building-bank", {5, 0, 0, 100, 100}},
              {"ui-title-wide-sign", {6, 0, 0, 100, 100}}};
  a.sets["1"] = s;
  return a;
}

// The platform and the atlas are declared before the store because the store is built from both
// and must be destroyed first. The callbacks capture this, so a fixture has to stay where it was
// built.
struct ArtFixture {
  HeadlessPlatform platform;
  ArtAtlas atlas = testAtlas();
  // Records each swap report in order: true when a scene change has to wait for pages, false when
  // that wait ends, whether it succeeded or failed.
  std::vector<bool> swaps;
  std::vector<std::string> errors;
  // Read through the callback whenever the store asks, so a test can let deferred pages through
  // halfway by setting it.
  bool idle = false;
  std::unique_ptr<ArtStore> art;
  std::function<void()> detach;

  explicit ArtFixture(ArtOptions options = {}) {
    // Every page is registered twice, because artPages() lists full addresses while the recorded
    // requests are bare paths.
    for (auto& p : atlas.sets["1"].pages) platform.files_.putImage("http://127.0.0.1/assets/" + p.file, p.w, p.h);
    // The headless files answer by path, as the page would ask.
    for (auto& p : atlas.sets["1"].pages) platform.files_.putImage("/assets/" + p.file, p.w, p.h);
    art = std::make_unique<ArtStore>(platform, &atlas, "1", options);
    detach = art->attach([this](bool on) { swaps.push_back(on); }, [this](const std::string& e) { errors.push_back(e); },
                         [this] { return idle; });
  }
  // Runs every answer and timer due in the next few seconds.
  void settle(double ms = 2000) { platform.scheduler_.advance(ms); }
  // The result starts as "<pending>" so that a callback that never ran differs from success, which
  // is an empty string. The callback writes to a local variable, so settle() has to run it before
  // this returns.
  std::string load(const std::string& scene, bool wide = false, bool overlay = false) {
    std::string result = "<pending>";
    art->loadSceneArt(scene, wide, overlay, [&](const std::string& e) { result = e; });
    settle();
    return result;
  }
  // Hands over the requests made since the last call and clears the record, so a later count
  // doesn't include earlier steps.
  std::vector<std::string> fetched() {
    auto r = platform.files_.requested;
    platform.files_.requested.clear();
    return r;
  }
};

// Even the size is zero here, although the atlas already knows the frame. The design size appears
// only after a first load, as the next handle test shows.
TEST(Pictures, BeforeTheFirstArtLoadEveryPictureIsTheEmptyTexture) {
  ArtFixture f;
  auto t = f.art->picture("ui-coin");
  EXPECT_FALSE(t->ready());
  EXPECT_EQ(t->width, 0);
}

TEST(Pictures, AnUnknownNameFailsWithTheFamilies) {
  ArtFixture f;
  try {
    f.art->picture("symbol-duts");
    // Reached only if the lookup returns normally. FAIL records the failure and leaves the test,
    // so the handler below sees just the store's own error.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "no picture \"symbol-duts\" (pictures are symbol-<id>, charm-<id>, outlaw-<id>, townsfolk-<id>, "
              "place-<id>, building-<name>, scenery-<name>, folk-<name>, medal-<suit>, tile-<part>, card-<part> and "
              "ui-<name>)");
  }
}

TEST(Pictures, AHandleHasItsDesignSizeAtOnceAndItsImageWhenThePageArrives) {
  ArtFixture f;
  EXPECT_EQ(f.load("title"), "");
  auto dust = f.art->picture("symbol-dust");  // on the shared page, not loaded for the title
  EXPECT_FLOAT_EQ(dust->width, 96);           // 192 page pixels at 2x
  EXPECT_FALSE(dust->ready());
  EXPECT_EQ(f.art->picture("symbol-dust"), dust);  // one handle per name
  // The fight needs the shared bundle, so this load brings in page 2 and fills the handle that was
  // taken earlier.
  EXPECT_EQ(f.load("fight"), "");
  EXPECT_TRUE(dust->ready());
  EXPECT_FLOAT_EQ(dust->frame.width, 96);
  auto streak = f.art->picture("streak:symbol-dust");
  EXPECT_TRUE(streak->ready());
  // The streak starts at y 192 on the 2x page, which is 96 in design units.
  EXPECT_FLOAT_EQ(streak->frame.y, 96);
}

TEST(SceneArt, TheFirstSceneLoadsOnlyWhatItNeeds) {
  ArtFixture f;
  std::string result = "<pending>";
  f.art->loadFirstArt(false, [&](const std::string& e) { result = e; });
  // The swap is raised inside the call itself, before the scheduler has delivered any answer.
  EXPECT_EQ(f.swaps, (std::vector<bool>{true}));
  f.settle();
  EXPECT_EQ(result, "");
  EXPECT_EQ(f.swaps, (std::vector<bool>{true, false}));
  EXPECT_EQ(f.fetched(), (std::vector<std::string>{"/assets/atlas-boot-chrome.webp", "/assets/atlas-boot-title.webp"}));
  EXPECT_EQ(f.art->loadedPages(), (std::vector<int>{0, 1}));
  // The key joins the scene and the wide flag. A change of width therefore counts as a new scene,
  // while a repeat of both does not.
  EXPECT_EQ(f.art->sceneKey(), "title:false");
  EXPECT_TRUE(f.art->picture("ui-title-board")->ready());
  // Two loaded pages of 256 by 256 at four bytes a pixel make 524,288 bytes.
  EXPECT_EQ(f.art->memoryBytes(), 2u * 256 * 256 * 4);
}

TEST(SceneArt, BundlesFollowSceneWidthAndOverlay) {
  using B = std::vector<std::string>;
  EXPECT_EQ(ArtStore::neededBundles("title", false, false), (B{"chrome", "title"}));
  // The title needs the shared bundle only when an overlay is shown, whereas the other scenes
  // tested here take it regardless.
  EXPECT_EQ(ArtStore::neededBundles("title", true, true), (B{"chrome", "title", "title-wide", "shared"}));
  EXPECT_EQ(ArtStore::neededBundles("fight", true, false), (B{"chrome", "shared", "fight", "fight-wide"}));
  EXPECT_EQ(ArtStore::neededBundles("map", false, false), (B{"chrome", "shared", "map"}));
  EXPECT_EQ(ArtStore::neededBundles("place", false, false), (B{"chrome", "shared", "fight", "map"}));
  // The title defers what a fight of the same width would need beyond chrome. The map defers
  // nothing.
  EXPECT_EQ(ArtStore::deferredBundles("title", true), (B{"shared", "fight", "fight-wide"}));
  EXPECT_EQ(ArtStore::deferredBundles("map", false), B{});
}

TEST(SceneArt, DeferredPagesWaitForIdleAndThenMakeTheFightNeedNoSwap) {
  ArtFixture f;
  f.load("title");
  f.load("title");  // same key: still no deferred pages on the first scene
  EXPECT_TRUE(f.art->deferredPages().empty());
  // Queues shared and fight, pages 2 and 3, without fetching them yet. The fight-wide page is left
  // out because the title was loaded narrow.
  f.art->loadDeferredArt();
  EXPECT_EQ(f.art->deferredPages(), (std::vector<int>{2, 3}));
  f.settle(1000);
  EXPECT_EQ(f.art->loadedPages(), (std::vector<int>{0, 1}));  // busy player: deferred pages wait
  f.idle = true;
  // Nothing announces that the player went idle, so the store has to ask again by itself within
  // these 500 ms.
  f.settle(500);
  EXPECT_EQ(f.art->loadedPages(), (std::vector<int>{0, 1, 2, 3}));
  f.swaps.clear();
  EXPECT_EQ(f.load("fight"), "");
  EXPECT_EQ(std::count(f.swaps.begin(), f.swaps.end(), true), 0);  // never raised
  // The title's own page is let go; chrome stays.
  EXPECT_EQ(f.art->loadedPages(), (std::vector<int>{0, 2, 3}));
  EXPECT_FALSE(f.art->picture("ui-title-board")->ready());
}

TEST(SceneArt, MovingToTheMapUnloadsTheFightPage) {
  ArtFixture f;
  f.load("fight");
  // The handle is kept across the scene change to show that unloading empties the existing handle
  // rather than replacing it.
  auto fightPicture = f.art->picture("ui-backdrop-far-left-0");
  EXPECT_TRUE(fightPicture->ready());
  EXPECT_EQ(f.load("map"), "");
  EXPECT_EQ(f.art->loadedPages(), (std::vector<int>{0, 2, 5}));
  EXPECT_FALSE(fightPicture->ready());
  EXPECT_FLOAT_EQ(fightPicture->width, 100);  // still the right size
}

TEST(SceneArt, APageThatFailsThreeTimesFailsTheSceneAndKeepsTheOldArt) {
  ArtFixture f;
  f.load("title");
  // With no count given, the page fails on every try until a later call with a count of 0 lifts
  // it.
  f.platform.files_.fail("/assets/atlas-later-fight.webp", 500);
  f.swaps.clear();
  EXPECT_EQ(f.load("fight"), "art page 3: HTTP 500");
  // The swap is lowered after a failure too; otherwise the game would stay covered with the old
  // art still usable beneath.
  EXPECT_EQ(f.swaps, (std::vector<bool>{true, false}));
  auto asked = f.fetched();
  // The record still holds the title's requests, so only the fight page is counted: one first try
  // and two retries.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "/assets/atlas-later-fight.webp"), 3);
  EXPECT_TRUE(f.art->picture("ui-coin")->ready());
  // A retry after the server recovers loads it.
  f.platform.files_.fail("/assets/atlas-later-fight.webp", 500, 0);
  EXPECT_EQ(f.load("fight"), "");
}

TEST(SceneArt, AFailedTryIsRetriedBeforeGivingUp) {
  ArtFixture f;
  // Two failures are the most a page can have and still load, since the third try is the last.
  f.platform.files_.fail("/assets/atlas-boot-title.webp", 503, 2);
  EXPECT_EQ(f.load("title"), "");
  EXPECT_TRUE(f.art->picture("ui-title-board")->ready());
}

TEST(ContextLoss, ALossDuringASceneChangeUnloadsEverythingAndTheRestoreLoadsTheCurrentScene) {
  ArtFixture f;
  f.load("title");
  std::string result = "<pending>";
  // The map's pages are requested but not yet answered when the context goes, so their late
  // answers must not be uploaded.
  f.art->loadSceneArt("map", false, false, [&](const std::string& e) { result = e; });
  f.platform.loseContext();
  EXPECT_TRUE(f.art->lost());
  EXPECT_TRUE(f.art->loadedPages().empty());
  EXPECT_FALSE(f.art->picture("ui-coin")->ready());
  f.settle();
  EXPECT_TRUE(f.art->loadedPages().empty());  // nothing loads while lost
  // A scene asked for during the loss is remembered rather than loaded, and a null callback is
  // accepted.
  f.art->loadSceneArt("map", false, false, nullptr);
  f.settle();
  EXPECT_TRUE(f.art->loadedPages().empty());
  f.swaps.clear();
  f.platform.restoreContext();
  f.settle();
  // The restore brings back chrome, shared and map: the scene last asked for, not the title that
  // was showing before the loss.
  EXPECT_EQ(f.art->loadedPages(), (std::vector<int>{0, 2, 5}));
  EXPECT_TRUE(f.art->picture("ui-coin")->ready());
  EXPECT_EQ(f.swaps.back(), false);
}

TEST(ContextLoss, DetachingForgetsTheSceneAndLetsEverythingGo) {
  ArtFixture f;
  f.load("fight");
  f.detach();
  EXPECT_EQ(f.art->sceneKey(), "");
  EXPECT_TRUE(f.art->loadedPages().empty());
  f.platform.loseContext();  // no longer listened to
  EXPECT_FALSE(f.art->lost());
}

// Builds a 16-byte header for 4x4 blocks followed by zeroed block data. A bad file is one byte
// short, so its header is right and only its length gives it away.
std::vector<std::uint8_t> astcFile(int w, int h, bool good = true) {
  std::vector<std::uint8_t> b = {0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1};
  // Sizes are stored in three bytes, lowest first: 256 becomes 0, 1, 0.
  auto put24 = [&](int v) {
    b.push_back(v & 255);
    b.push_back((v >> 8) & 255);
    b.push_back((v >> 16) & 255);
  };
  put24(w);
  put24(h);
  put24(1);
  // Partial blocks count as whole ones, at 16 bytes each. A 256 by 256 page has 64 x 64 blocks, so
  // the file is 65,552 bytes.
  b.resize(16 + static_cast<std::size_t>((w + 3) / 4) * ((h + 3) / 4) * 16 - (good ? 0 : 1));
  return b;
}

TEST(CompressedPages, AValidAstcPageIsUploadedCompressedAndABadOneFallsBack) {
  for (bool good : {true, false}) {
    ArtFixture f(ArtOptions{true});
    f.platform.gpu_.astc = true;
    for (auto& p : f.atlas.sets["1"].pages) p.astc = p.file.substr(0, p.file.size() - 5) + ".astc";
    // The fixture's first store was made before the pages named their ASTC files, so a second one
    // takes its place. It is attached again below, with null callbacks.
    f.art = std::make_unique<ArtStore>(f.platform, &f.atlas, "1", ArtOptions{true});
    f.art->attach(nullptr, nullptr, nullptr);
    for (auto& p : f.atlas.sets["1"].pages) f.platform.files_.put("/assets/" + p.astc, astcFile(256, 256, good));
    EXPECT_EQ(f.load("title"), "");
    auto coin = f.art->picture("ui-coin");
    ASSERT_TRUE(coin->ready());
    auto* rec = f.platform.gpu_.texture(coin->source->id);
    EXPECT_EQ(rec->compressed, good);
    EXPECT_EQ(f.platform.warnings.empty(), good);
    if (!good) {
      EXPECT_EQ(f.platform.warnings[0], "art: Invalid ASTC atlas page; using the WebP page");
    }
    // The text names ASTC even when the pages fell back to WebP: it tells what the set offers, not
    // what was uploaded.
    EXPECT_EQ(f.art->artSetText(), "1x, 7 pages, ASTC");
  }
}

TEST(ArtSets, TextPagesAndTheSetInUse) {
  ArtFixture f;
  EXPECT_EQ(f.art->artSetText(), "1x, 7 pages");
  EXPECT_EQ(f.art->artPages().front(), "http://127.0.0.1/assets/atlas-boot-chrome.webp");
  HeadlessPlatform p;
  EXPECT_EQ(ArtStore(p, nullptr, "1").artSetText(), "none");
  std::map<std::string, ArtSet> sets{{"0.5", {}}, {"1", {}}, {"2", {}}, {"3", {}}};
  // Sets below 1x are not used at run time, so a request for 0.5 gets "1" although a "0.5" set
  // exists. With only that set, the call throws.
  EXPECT_EQ(runtimeArtSet(sets, 0.5), "1");
  EXPECT_EQ(runtimeArtSet(sets, 3), "3");
  EXPECT_EQ(nearestArtSet(sets, 1.5), "1");  // a tie goes to the smaller
  EXPECT_THROW(runtimeArtSet({{"0.5", {}}}, 1), std::runtime_error);
  EXPECT_THROW(nearestArtSet({}, 1), std::runtime_error);
  EXPECT_THROW(checkArtResolution(1.5), std::runtime_error);
}

TEST(ArtSets, ASetLackingPicturesStopsTheStartListingThemAll) {
  HeadlessPlatform p;
  auto atlas = testAtlas();
  // The names stay in the atlas while their frames go. The error lists both in the order of the
  // names, not alphabetically.
  atlas.sets["1"].frames.erase("ui-coin");
  atlas.sets["1"].frames.erase("building-bank");
  try {
    ArtStore art(p, &atlas, "1");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "art: no art for 2 pictures in set \"1\": ui-coin, building-bank; add their sources under art/ and "
              "rebuild");
  }
}

}  // namespace jamboree::view
