// The bonus stage: the game being played picks its show, a show waiting for
// the player takes the keys, and a game's first events wait for its intro.
#include <gtest/gtest.h>

#include "view/bonus/bonus_stage.hpp"

namespace jamboree::view {
namespace {

// A show that records what reaches it.
struct FakeShow : BonusShow {
  std::string id;
  bool waiting = false;
  std::vector<std::string> played, keys;
  explicit FakeShow(std::string game) : id(std::move(game)) {}
  std::string bonus() const override { return id; }
  void sync(const rules::Run&, const rules::UiState&) override {}
  bool frame(double) override { return false; }
  bool showing() const override { return waiting; }
  bool press(float, float) override { return true; }
  bool key(const platform::KeyEvent& e) override {
    keys.push_back(e.key);
    return true;
  }
  double hold(const rules::Json& e) const override { return e.value("type", "").rfind(id, 0) == 0 ? 2.0 : 0; }
  void play(const rules::Json& e) override { played.push_back(e.value("type", "")); }
  std::optional<std::string> prompt() const override { return std::string("TAP IN THE ZONE"); }
  std::string state() const override { return "{}"; }
};

class Stage : public ::testing::Test {
 protected:
  render::Node fx;
  FakeShow* draw = nullptr;
  FakeShow* drop = nullptr;
  std::vector<std::string> sounds, banners;
  std::unique_ptr<BonusStage> stage;

  void SetUp() override {
    BonusHooks hooks;
    hooks.sound = [this](const std::string& id, double, double) { sounds.push_back(id); };
    hooks.banner = [this](const std::string& text, std::uint32_t, double) { banners.push_back(text); };
    hooks.visible = [] { return render::Rect{0, 0, 390, 844}; };
    stage = std::make_unique<BonusStage>(fx, hooks, [this](render::Node&, const BonusHooks&) {
      std::vector<std::unique_ptr<BonusShow>> shows;
      auto a = std::make_unique<FakeShow>("quick-draw");
      auto b = std::make_unique<FakeShow>("drop");
      draw = a.get();
      drop = b.get();
      shows.push_back(std::move(a));
      shows.push_back(std::move(b));
      return shows;
    });
  }

  void playing(const std::string& phase, std::optional<std::string> mode) {
    rules::Run run;
    run.phase = phase;
    rules::UiState ui;
    ui.bonusMode = std::move(mode);
    stage->sync(run, ui);
  }

  static platform::KeyEvent space() {
    platform::KeyEvent e;
    e.key = " ";
    e.code = "Space";
    return e;
  }
};

TEST_F(Stage, TheGameBeingPlayedTakesTheKeysOnlyWhileItWaits) {
  playing("drop", "drop");
  EXPECT_FALSE(stage->takesInput());  // the drop is not ready yet
  drop->waiting = true;
  draw->waiting = true;  // another game's show never takes the player's input
  playing("drop", "drop");
  EXPECT_TRUE(stage->takesInput());
  EXPECT_TRUE(stage->key(space()));
  EXPECT_EQ(drop->keys.size(), 1u);
  EXPECT_TRUE(draw->keys.empty());

  playing("line", std::nullopt);  // the game is over
  EXPECT_FALSE(stage->takesInput());
  EXPECT_FALSE(stage->key(space()));
}

TEST_F(Stage, AGameOpensWithItsIntroAndItsFirstEventWaitsForIt) {
  playing("quick-draw", "quick-draw");
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "bonus-fanfare"), sounds.end());
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "voice-showdown"), sounds.end());

  const rules::Json start{{"type", "quick-draw-start"}}, other{{"type", "outlaw"}};
  EXPECT_EQ(stage->hold(other), 0);
  const double hold = stage->hold(start);
  EXPECT_GT(hold, 2.0);  // the show's own hold, after the intro
  stage->play(start);
  EXPECT_TRUE(draw->played.empty());
  for (int i = 0; i < 60 && draw->played.empty(); ++i) stage->frame(0.05);
  EXPECT_EQ(draw->played, std::vector<std::string>{"quick-draw-start"});
  EXPECT_EQ(banners, std::vector<std::string>{"SHOWDOWN!"});

  // Once the intro is over, events play at once and hold only their own time.
  for (int i = 0; i < 40; ++i) stage->frame(0.05);
  EXPECT_DOUBLE_EQ(stage->hold(start), 2.0);
  stage->play(start);
  EXPECT_EQ(draw->played.size(), 2u);
}

}  // namespace
}  // namespace jamboree::view
