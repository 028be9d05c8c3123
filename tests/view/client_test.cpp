// The client's start sequence and app root on the headless platform.
#include <gtest/gtest.h>

#include "platform/headless/headless.hpp"
#include "report.hpp"
#include "view/client/client.hpp"

namespace jamboree::view {

// Declared in the named namespace and not in an unnamed one, so that it links to the definition in
// the other test file.
ArtAtlas testAtlas();  // art_test.cpp

using platform::headless::HeadlessPlatform;

// A client on a headless platform, with its callbacks caught for the tests to call or inspect. The
// platform and the atlas are declared before the client, so they outlive it; the client is given
// the atlas by pointer.
struct ClientFixture {
  HeadlessPlatform platform;
  ArtAtlas atlas = testAtlas();
  std::unique_ptr<Client> client;
  std::function<void()> reveal, shown;
  int ready = 0;
  std::vector<bool> retry;

  ClientFixture() {
    // Stores an image for every page of set 1, so that art loads succeed unless a test makes one
    // fail.
    for (auto& p : atlas.sets["1"].pages) platform.files_.putImage("/assets/" + p.file, p.w, p.h);
    ClientOptions o;
    o.atlas = &atlas;
    // Keeps only whether the button is shown and drops its callback, so a test that wants a retry
    // calls checkSceneArt itself.
    o.retryButton = [this](bool show, std::function<void()>) { retry.push_back(show); };
    client = std::make_unique<Client>(platform, o);
  }
  // Starts the boot but leaves the reveal and shown callbacks uncalled, so each test decides when
  // the cover goes. Both stay empty until the client hands them over.
  void start() {
    BootHooks boot;
    boot.ready = [this] { ready++; };
    boot.onReveal = [this](std::function<void()> fn) { reveal = fn; };
    boot.onShown = [this](std::function<void()> fn) { shown = fn; };
    client->start(boot);
  }
  // Advances the scheduler's time and then runs one frame, in that order, so the frame sees what
  // the timers have done.
  void settle(double ms = 500) {
    platform.scheduler_.advance(ms);
    platform.scheduler_.frame();
  }
  // Empties the list as it reads it, so each call gives only the requests since the one before.
  // Tests also call it just to throw away the requests of the start.
  std::vector<std::string> fetched() {
    auto r = platform.files_.requested;
    platform.files_.requested.clear();
    return r;
  }
};

TEST(ClientStart, CurtainFontsAndFirstArtThenReadyThenRelease) {
  ClientFixture f;
  f.start();
  EXPECT_EQ(f.platform.logs.at(0), "SCENE - BOOT CURTAIN - COVERED - 2026-01-01T00:00:00.000Z - GAME 0.0ms");
  EXPECT_EQ(f.client->layer(Layer::cover).children().size(), 1u);  // the curtain
  // Nothing is mounted straight after start(); that needs the scheduler to run.
  EXPECT_FALSE(f.client->mounted());
  f.settle();
  EXPECT_TRUE(f.client->mounted());
  EXPECT_EQ(f.ready, 1);
  // The exact list shows that only the two boot pages are asked for while the curtain is still
  // closed.
  EXPECT_EQ(f.fetched(), (std::vector<std::string>{"/assets/atlas-boot-chrome.webp", "/assets/atlas-boot-title.webp"}));
  ASSERT_TRUE(f.reveal);
  f.reveal();
  // The stamp is the same as on the covered line although 500 ms were advanced, because the
  // scheduler does not move the clock that the log reads.
  EXPECT_EQ(f.platform.logs.back(), "SCENE - BOOT CURTAIN - RELEASED - 2026-01-01T00:00:00.000Z - GAME 0.0ms");
  EXPECT_TRUE(f.client->layer(Layer::cover).children().empty());
  f.settle();
  EXPECT_EQ(f.client->sceneKey(), "title:false:false");
  // The stage holds the six layers in drawing order.
  std::vector<std::string> layers;
  for (auto& l : f.client->stage().children()) layers.push_back(l->label);
  EXPECT_EQ(layers, (std::vector<std::string>{"backdrop", "machine", "ui", "fx", "top", "cover"}));
  // Once the cover is gone the title's likely next pages load while the player is idle.
  f.shown();
  // Two settles give a second frame, so work that the first one set going can also finish.
  f.settle(3000);
  f.settle(500);
  auto asked = f.fetched();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "/assets/atlas-later-fight.webp"), asked.end());
}

TEST(ClientStart, AMissingFontIsIgnored) {
  ClientFixture f;
  // The font is made to fail before the start, since the start is what loads it. The outcome is
  // one warning and a client that mounts as usual.
  f.platform.missingFonts = {"Yellowtail"};
  f.start();
  f.settle();
  EXPECT_TRUE(f.client->mounted());
  EXPECT_EQ(f.platform.warnings.at(0), "font Yellowtail 400 did not load");
}

TEST(ClientStart, AResizeAcrossTheDesignShapeChangesTheSceneKeyAndLoadsItsArt) {
  ClientFixture f;
  f.start();
  f.settle();
  f.reveal();
  f.settle();
  f.fetched();
  f.platform.resizeTo(390, 900);  // still narrow: only a new layout
  f.settle();
  EXPECT_EQ(f.client->sceneKey(), "title:false:false");
  EXPECT_TRUE(f.fetched().empty());
  // The new size is wider than it is high, which turns the second part of the scene key to true
  // and so calls for other art.
  f.platform.resizeTo(1024, 768);
  f.settle();
  EXPECT_EQ(f.client->sceneKey(), "title:true:false");
  // The wide title's page first, then the fetches of the likely next scene's pages.
  EXPECT_EQ(f.fetched().at(0), "/assets/atlas-later-title-wide.webp");
  EXPECT_NEAR(f.client->design().height, 720, 1e-3);
  EXPECT_EQ(f.platform.gpu_.screenWidth, 1024);
}

TEST(ClientStart, TwoChangesInOneTaskMakeOneSceneArtCheck) {
  ClientFixture f;
  f.start();
  f.settle();
  f.reveal();
  f.settle();
  f.fetched();
  SceneState fight{"hud", false, false, false, false, "spin"};
  SceneState map{"map", false, false, false, false, "map"};
  // Both changes are made before the scheduler runs again, so a single check sees only the later
  // scene, the map.
  f.client->stateChanged({{"phase", "\"spin\""}}, fight, false);
  f.client->stateChanged({{"phase", "\"map\""}}, map, false);
  f.settle();
  EXPECT_EQ(f.client->sceneKey(), "map:false:false");
  auto asked = f.fetched();
  // The fight's page must not be asked for at all, as its scene was replaced before the check.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "/assets/atlas-later-fight.webp"), 0);
  // The first 37 characters end inside the time stamp, so the comparison covers the two phases and
  // leaves the rest of the stamp out.
  EXPECT_EQ(f.platform.logs.back().substr(0, 37), "SCENE - PHASE - \"SPIN\" -> \"MAP\" - 202");
}

TEST(ClientStart, AStoreChangeDuringAHeldScreenRefreshesAfterTheHold) {
  ClientFixture f;
  int refreshes = 0;
  f.client->screens().setScreens({[&] { refreshes++; }});
  f.start();
  f.settle();
  f.reveal();
  f.settle();
  // The start causes refreshes of its own, so the test counts from here and not from zero.
  int before = refreshes;
  f.client->holdScreen(true);
  f.client->stateChanged({}, SceneState{"title", false, false, false, false, ""}, false);
  f.settle();
  EXPECT_EQ(refreshes, before);
  f.client->holdScreen(false);
  f.settle();
  // Exactly one more: the change made during the hold is neither lost nor refreshed twice.
  EXPECT_EQ(refreshes, before + 1);
}

TEST(ClientStart, AFailingSceneShowsTheRetryButtonAndARetryLoadsIt) {
  ClientFixture f;
  f.start();
  f.settle();
  f.reveal();
  f.settle();
  // Replaces the good page stored by the fixture with a failing one. The failure does not last, as
  // the retry at the end of the test gets the page.
  f.platform.files_.fail("/assets/atlas-later-map.webp", 500, 3);
  f.client->stateChanged({}, SceneState{"map", false, false, false, false, "map"}, false);
  f.settle(2000);
  ASSERT_FALSE(f.retry.empty());
  EXPECT_TRUE(f.retry.back());
  // The key is empty after a failed load, so the client does not report a scene whose art it
  // lacks.
  EXPECT_EQ(f.client->sceneKey(), "");
  EXPECT_EQ(f.platform.warnings.back(), "Scene art could not load: art page 5: HTTP 500");
  // Does what a press of the retry button is for. On success the button is hidden again and the
  // key names the map.
  f.client->checkSceneArt(true);
  f.settle(2000);
  EXPECT_FALSE(f.retry.back());
  EXPECT_EQ(f.client->sceneKey(), "map:false:false");
}

TEST(ClientStart, ContextLossStopsTheLoopBlocksInputAndTheRestoreBringsTheSceneBack) {
  ClientFixture f;
  f.start();
  f.settle();
  f.reveal();
  f.settle();
  // Held across the loss on purpose: the same picture object becomes ready again after the
  // restore, so its holders need not ask for a new one.
  auto coin = f.client->art().picture("ui-coin");
  f.platform.loseContext();
  EXPECT_EQ(f.client->loop().mode(), LoopMode::stopped);
  EXPECT_TRUE(f.platform.inputBlocked);
  EXPECT_FALSE(coin->ready());
  f.settle();
  f.platform.restoreContext();
  f.settle();
  EXPECT_TRUE(coin->ready());
  EXPECT_FALSE(f.platform.inputBlocked);
  EXPECT_EQ(f.client->loop().mode(), LoopMode::active);
  // Counting drawn frames shows that the loop really runs again, which its mode alone would not
  // prove.
  int frames = f.platform.gpu_.frames;
  f.settle(20);
  EXPECT_GT(f.platform.gpu_.frames, frames);
}

TEST(ClientStart, PointersReachTheSceneInDesignPixels) {
  ClientFixture f;
  // The size is set before the start, so the first layout already uses the doubled scale.
  f.platform.size = {780, 1688, {}, 2};  // twice the design screen
  f.start();
  f.settle();
  auto button = std::make_shared<render::Graphics>();
  button->rect(100, 100, 50, 50).fill(0xffffff);
  button->eventMode = render::EventMode::statik;
  int taps = 0;
  button->on("tap", [&](render::InputEvent&) { taps++; });
  f.client->layer(Layer::ui).addChild(button);
  f.platform.pointer(platform::PointerKind::down, 250, 250);
  // The point 250, 250 on this screen is 125, 125 in design pixels, inside the square from 100 to
  // 150. Without the conversion it would miss.
  f.platform.pointer(platform::PointerKind::up, 250, 250);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(f.client->graphicsRows()[0].second, "headless at 2x");
  EXPECT_EQ(f.client->graphicsRows()[1].second, "1x, 7 pages");
  // The same rows are the diagnostics' GRAPHICS section, until the client goes.
  auto sections = diagnostics::registeredSections();
  auto graphics = std::find_if(sections.begin(), sections.end(), [](auto& s) { return s.heading == "GRAPHICS"; });
  ASSERT_NE(graphics, sections.end());
  EXPECT_EQ(graphics->rows().at(0).first, "Renderer");
  // The section goes with the client. The list has to be fetched again because the one above was
  // filled while the client was alive.
  f.client.reset();
  sections = diagnostics::registeredSections();
  EXPECT_EQ(std::count_if(sections.begin(), sections.end(), [](auto& s) { return s.heading == "GRAPHICS"; }), 0);
}

}  // namespace jamboree::view
