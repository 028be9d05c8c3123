// A dark scene change stops the music with the old scene and brings it back
// once the new one shows (the church's organ as the church comes in); a
// crossfade leaves it playing.
#include <gtest/gtest.h>

#include "platform/headless/headless.hpp"
#include "view/client/client.hpp"
#include "view/scenes/scene_changer.hpp"

extern const char* const kScenesSheet;

namespace jamboree::view {

ArtAtlas testAtlas();  // art_test.cpp

namespace {

TEST(SceneMusic, ADarkChangeStopsTheMusicUnderTheCoverAndBringsItBack) {
  struct Case {
    std::string from, to;
    std::vector<std::string> want;  // the music calls, in order, over the whole change
    double resumedBy;               // the change's time by which the music is back (0: never stopped)
  };
  const std::vector<Case> cases{
      {"map", "fight", {"pause 0.53", "resume 0"}, 1.26},
      {"fight", "map", {"pause 1.1", "resume 0"}, 1.83},
      // The church's organ comes in with the church, not at the end of its fade.
      {"fight", "church", {"pause 0.8", "resume 0"}, 1.1 + 0.05},
      {"map", "place", {}, 0},
  };
  for (const Case& c : cases) {
    platform::headless::HeadlessPlatform platform;
    ArtAtlas atlas = testAtlas();
    ClientOptions o;
    o.atlas = &atlas;
    for (auto& p : atlas.sets["1"].pages) platform.files_.putImage("/assets/" + p.file, p.w, p.h);
    Client client(platform, o);
    client.start(BootHooks{});
    platform.scheduler_.advance(500);
    platform.scheduler_.frame();
    std::vector<std::string> calls;
    auto secs = [](double s) {
      char b[16];
      std::snprintf(b, sizeof b, "%g", s);
      return std::string(b);
    };
    SceneChanger changer(client, kScenesSheet,
                         {[](const std::string&) { return std::nullopt; }, [](const std::string&) { return nullptr; },
                          [&](double fade) { calls.push_back("pause " + secs(fade)); },
                          [&](double fade) { calls.push_back("resume " + secs(fade)); }, {}, {}});
    changer.change(c.from, c.to, false);
    double t = 0;
    double back = 0;
    while (changer.active() && t < 5) {
      changer.frame(1.0 / 60);
      t += 1.0 / 60;
      if (back == 0 && !calls.empty() && calls.back().rfind("resume", 0) == 0) back = t;
    }
    EXPECT_EQ(calls, c.want) << c.from << " to " << c.to;
    if (c.resumedBy > 0) {
      EXPECT_LE(back, c.resumedBy + 1.0 / 30) << c.from << " to " << c.to;
    }
  }
}

}  // namespace
}  // namespace jamboree::view
