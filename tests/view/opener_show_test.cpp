// The prize opener's show played frame by frame and by keys: the box falls,
// three presses burst it, the cards turn (or all turn at a press), and the
// takes come out as the box allows: whole, one picked, or one by one.
#include <gtest/gtest.h>

#include "../screens/screen_fixture.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/prizes/prizes.hpp"
#include "view/opener/opener_show.hpp"
#include "view/render/node.hpp"

// Plays the real opener show with hand-made frames of 1/60 s and key presses, so nothing depends
// on a running clock. `churchBox` walks a seeded run to the wanted box, and `Stage` builds the
// show on it and records what its hooks are told. Tests open the box, wait for a stage by name,
// press, and compare the recorded takes with the final outcome. Progress is read by searching the
// show's state text, so these checks rely on its exact spelling, including the lack of spaces.
extern const char* const kOpenerSheet;

namespace jamboree::view::opener {
namespace {

using screens::testing::shippedCatalog;
using screens::testing::shippedContent;

// What the show reported through its hooks, in the order it happened. A pick is optional because
// the hook can also be told that no card is picked.
struct Played {
  std::vector<int> takes;
  std::vector<std::string> sounds;
  std::vector<std::optional<int>> picks;
};

// The phase is set to the first box by hand, and from there the real rules lead on: opening the
// saddlebag gives the draft, and taking the front offer until the draft ends gives the vault.
Opening churchBox(const std::string& phase) {
  const auto& cat = *shippedCatalog();
  auto r = std::make_shared<rules::Run>(rules::newRun(5, 0, cat));
  r->phase = "booster";
  rules::RunPtr run = r;
  if (phase != "booster") run = rules::openSaddlebag(run, cat);
  if (phase == "vault")
    while (run->phase == "draft") run = rules::draftPick(run, run->offer.front(), cat);
  rules::UiState ui;
  ui.screen = "run";
  const std::string use = phase;
  return openingFor(use, {*run, ui, cat, shippedContent(), {}});
}

// The show is declared last and so is destroyed before the layer and sheet it was given. The hooks
// capture `this`, so a stage must not be moved once built.
struct Stage {
  render::Node layer;
  OpenerSheet sheet{kOpenerSheet};
  Played played;
  std::unique_ptr<OpenerShow> show;

  explicit Stage(Opening o, bool calm = false) {
    ShowHooks h;
    h.take = [this](int i) { played.takes.push_back(i); };
    h.play = [this](const std::string& id, double, double) { played.sounds.push_back(id); };
    h.pick = [this](std::optional<int> i) { played.picks.push_back(i); };
    show = std::make_unique<OpenerShow>(layer, std::move(o), sheet, std::move(h), ShowScreen{}, calm);
  }
  bool at(const std::string& stage) const { return show->state().find("\"stage\":\"" + stage + "\"") != std::string::npos; }
  // Frames of 1/60 s until the stage comes (at most `seconds`).
  void until(const std::string& stage, double seconds = 20) {
    // The time limit and the check for an ended show keep a stage that never comes from looping
    // forever.
    for (double t = 0; t < seconds && !at(stage) && !show->ended(); t += 1.0 / 60) show->frame(1.0 / 60);
    // A failed assertion here leaves only this helper, not the test that called it. The end is
    // checked through `ended()` as well as by its name in the state.
    ASSERT_TRUE(at(stage) || (stage == "ended" && show->ended())) << show->state();
  }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) show->frame(1.0 / 60);
  }
  void press(const std::string& key = "Enter") { show->key({key, key}); }
  void openBox() {
    until("wait");
    for (int i = 0; i < 3; ++i) {
      press();
      // The pause matters: presses with no time between them count as one, and the box needs
      // three.
      run(0.1);
    }
  }
  int faceUp() const {
    const std::string s = show->state();
    int n = 0;
    for (std::size_t at = s.find("\"faceUp\":true"); at != std::string::npos; at = s.find("\"faceUp\":true", at + 1)) n++;
    return n;
  }
};

TEST(OpenerShow, ASaddlebagIsTakenWhole) {
  Stage s(churchBox("booster"));
  s.openBox();
  s.until("collect");
  EXPECT_EQ(s.faceUp(), 3);
  // Waiting to be taken, every card lies flat and face up, however long the wait.
  for (double wait : {0.1, 1.0, 3.0}) {
    // The waits add up, so the cards are looked at after 0.1, 1.1 and 4.1 s.
    s.run(wait);
    const std::string state = s.show->state();
    for (std::size_t at = state.find("\"width\":"); at != std::string::npos; at = state.find("\"width\":", at + 1))
      EXPECT_NEAR(std::stod(state.substr(at + 8)), 1.0, 1e-3) << state;
  }
  EXPECT_NE(s.show->state().find("\"words\":\"TAKE ALL 3\""), std::string::npos);
  s.press();
  s.until("ended");
  // Nothing goes through the take hook and no last card is reported: a box taken whole leaves the
  // taking to whoever reads the outcome.
  EXPECT_TRUE(s.played.takes.empty());
  EXPECT_FALSE(s.show->outcome().last);
  EXPECT_FALSE(s.show->outcome().left);
  for (const char* sound : {"saddlebag-fall", "saddlebag-land", "saddlebag-chime", "saddlebag-burst", "opener-reveal"})
    EXPECT_NE(std::find(s.played.sounds.begin(), s.played.sounds.end(), sound), s.played.sounds.end()) << sound;
}

TEST(OpenerShow, AStrongboxTakesAllButTheLastAtOnce) {
  Stage s(churchBox("draft"));
  s.openBox();
  s.until("collect");
  s.press();
  // One press hands over cards 0 and 1 through the hook, while card 2 is held back and appears as
  // the outcome's last once the show has ended.
  EXPECT_EQ(s.played.takes, (std::vector<int>{0, 1}));
  s.until("ended");
  EXPECT_EQ(s.show->outcome().last, 2);
}

TEST(OpenerShow, TheSafeIsChosenFromByKeys) {
  Stage s(churchBox("vault"));
  s.openBox();
  s.until("collect");
  EXPECT_NE(s.show->state().find("\"words\":\"CHOOSE 1 OF 3\""), std::string::npos);
  // Nothing picked: the press does nothing.
  s.press();
  s.run(0.2);
  EXPECT_TRUE(s.at("collect"));
  // From no pick, the first arrow chooses card 0 and the second card 1.
  s.press("ArrowRight");
  s.press("ArrowRight");
  EXPECT_NE(s.show->state().find("\"words\":\"TAKE TROPHY\""), std::string::npos);
  EXPECT_EQ(s.played.picks.back(), 1);
  s.press();
  s.until("ended");
  // The single chosen card is also the last one, so it comes only from the outcome and never
  // through the hook.
  EXPECT_TRUE(s.played.takes.empty());
  EXPECT_EQ(s.show->outcome().last, 1);
}

TEST(OpenerShow, APressWhileTheCardsTurnShowsThemAll) {
  Stage s(churchBox("booster"));
  s.openBox();
  s.until("prizes");
  s.run(0.3);
  // If the cards had already turned by themselves, the press below would prove nothing.
  ASSERT_LT(s.faceUp(), 3);
  s.press();
  s.run(0.3);
  EXPECT_EQ(s.faceUp(), 3);
}

TEST(OpenerShow, TapsComingTooFastAreOne) {
  Stage s(churchBox("booster"));
  s.until("wait");
  s.press();
  // No frame passes between these two presses, so they count once; after 0.1 s the third counts
  // again, which makes two taps in all.
  s.press();
  s.run(0.1);
  s.press();
  EXPECT_NE(s.show->state().find("\"taps\":2"), std::string::npos) << s.show->state();
}

TEST(OpenerShow, CalmOpensTheSameWay) {
  Stage s(churchBox("vault"), true);
  s.openBox();
  s.until("collect");
  s.press("ArrowRight");
  s.press();
  s.until("ended");
  // One arrow from no pick lands on card 0, the same as without calm.
  EXPECT_EQ(s.show->outcome().last, 0);
}

}  // namespace
}  // namespace jamboree::view::opener
