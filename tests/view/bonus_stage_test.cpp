// The bonus stage: the game being played picks its show, a show waiting for
// the player takes the keys, a game's first events wait for its intro, and
// its end event closes on the win screen (or a banner when nothing was won).
#include <gtest/gtest.h>

#include "view/bonus/bonus_stage.hpp"
#include "view/bonus/pinata_intro.hpp"
#include "view/bonus/rush_intro.hpp"
#include "view/bonus/stampede_show.hpp"
#include "view/bonus/tally_flight.hpp"
#include "view/bonus/win_screen.hpp"
#include "view/look.hpp"

namespace jamboree::view {
namespace {

// A show that records what reaches it.
struct FakeShow : BonusShow {
  std::string id;
  // Tests set this by hand and showing() reports it, so a test decides when the show is waiting
  // for the player.
  bool waiting = false;
  std::vector<std::string> played, keys;
  explicit FakeShow(std::string game) : id(std::move(game)) {}
  std::string bonus() const override { return id; }
  void sync(const rules::Run&, const rules::UiState&) override {}
  bool frame(double) override { return false; }
  bool showing() const override { return waiting; }
  bool press(float, float) override { return true; }
  // Takes whatever key it is given, so when the stage's key() gives false it was the stage that
  // refused, not the show.
  bool key(const platform::KeyEvent& e) override {
    keys.push_back(e.key);
    return true;
  }
  // Claims an event whose type starts with the show's id, as rfind from position 0 can match only
  // at the very start. The drop show thus holds 2 seconds for both drop-start and drop-end, and
  // neither show holds for outlaw.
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
  std::vector<std::string> sounds, banners, hushes;
  std::vector<double> pulses;
  // Declared last so that it is destroyed first, while the node and the lists its hooks write to
  // still exist.
  std::unique_ptr<BonusStage> stage;

  void SetUp() override {
    BonusHooks hooks;
    hooks.sound = [this](const std::string& id, double, double) { sounds.push_back(id); };
    hooks.banner = [this](const std::string& text, std::uint32_t, double) { banners.push_back(text); };
    hooks.visible = [] { return render::Rect{0, 0, 390, 844}; };
    hooks.hush = [this](const std::string& flag, bool raised, double) { hushes.push_back(flag + (raised ? " up" : " down")); };
    hooks.pulse = [this](double strength) { pulses.push_back(strength); };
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

  // Syncs the stage with a run in the given phase. The mode names the bonus game being played, and
  // nullopt means that none is on.
  void playing(const std::string& phase, std::optional<std::string> mode) {
    rules::Run run;
    run.phase = phase;
    rules::UiState ui;
    ui.bonusMode = std::move(mode);
    stage->sync(run, ui);
  }

  static platform::KeyEvent key(const char* name, const char* code) {
    platform::KeyEvent e;
    e.key = name;
    e.code = code;
    return e;
  }
  static platform::KeyEvent space() { return key(" ", "Space"); }

  // Reads the piñata's part of the stage's JSON afresh on each call, so a value kept from before a
  // frame goes stale.
  rules::Json pinata() const { return rules::Json::parse(stage->state())["pinata"]; }
  // Steps in frames of 0.02 s until the time is used up, so it can overshoot by up to about one
  // frame. A zero or negative time steps nothing.
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 0.02) stage->frame(0.02);
  }
};

TEST_F(Stage, TheGameBeingPlayedTakesTheKeysOnlyWhileItWaitsAndItsIntroIsOver) {
  playing("quick-draw", "quick-draw");
  EXPECT_FALSE(stage->takesInput());  // the duel is not ready yet
  draw->waiting = true;
  drop->waiting = true;  // another game's show never takes the player's input
  playing("quick-draw", "quick-draw");
  EXPECT_FALSE(stage->takesInput());  // nor does it while the intro plays
  EXPECT_FALSE(stage->key(space()));
  // The fake show holds 2.0 s for its own start event, so what is left of the stage's hold is the
  // time the intro still needs.
  run(stage->hold(rules::Json{{"type", "quick-draw-start"}}) - 2.0);
  EXPECT_TRUE(stage->takesInput());
  EXPECT_TRUE(stage->key(space()));
  EXPECT_EQ(draw->keys.size(), 1u);
  EXPECT_TRUE(drop->keys.empty());

  playing("line", std::nullopt);  // the game is over
  EXPECT_FALSE(stage->takesInput());
  EXPECT_FALSE(stage->key(space()));
}

TEST_F(Stage, AGameOpensWithItsIntroAndItsFirstEventWaitsForIt) {
  playing("quick-draw", "quick-draw");
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "bonus-fanfare"), sounds.end());
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "voice-showdown"), sounds.end());

  const rules::Json start{{"type", "quick-draw-start"}}, other{{"type", "outlaw"}};
  // The intro is still running here, yet an event that neither show claims is not held up by it.
  EXPECT_EQ(stage->hold(other), 0);
  const double hold = stage->hold(start);
  EXPECT_GT(hold, 2.0);  // the show's own hold, after the intro
  stage->play(start);
  EXPECT_TRUE(draw->played.empty());
  // Stops at the frame that delivers the event, or gives up after 60 frames of 0.05 s, which is 3
  // seconds.
  for (int i = 0; i < 60 && draw->played.empty(); ++i) stage->frame(0.05);
  // The whole list is compared, so the waiting event must arrive once and not be played again by a
  // later frame.
  EXPECT_EQ(draw->played, std::vector<std::string>{"quick-draw-start"});
  EXPECT_EQ(banners, std::vector<std::string>{"SHOWDOWN!"});

  // Once the intro is over, events play at once and hold only their own time.
  for (int i = 0; i < 40; ++i) stage->frame(0.05);
  EXPECT_DOUBLE_EQ(stage->hold(start), 2.0);
  stage->play(start);
  EXPECT_EQ(draw->played.size(), 2u);
}

// The intro's whip kicks the street for every game; the herd thundering in
// ahead of its first spin lights it up harder, and later spins leave it be.
TEST_F(Stage, TheStampedesStartPulsesTheStreet) {
  playing("stampede", "stampede");
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "stampede-gallop"), sounds.end());
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "stampede-whip"), sounds.end());
  EXPECT_TRUE(pulses.empty());
  for (int i = 0; i < 20; ++i) stage->frame(0.05);
  EXPECT_EQ(pulses, std::vector<double>{0.3});

  std::vector<double> herd;
  BonusHooks hooks;
  hooks.pulse = [&herd](double strength) { herd.push_back(strength); };
  render::Node layer;
  StampedeShow show(layer, hooks);
  const rules::Json spin{{"type", "stampede-spin"}, {"locked", rules::Json::array()}, {"remaining", 2}};
  show.play(spin);
  EXPECT_EQ(herd, std::vector<double>{0.7});
  show.play(spin);
  EXPECT_EQ(herd.size(), 1u);
}

TEST_F(Stage, TheGoldRushWaitsForItsNuggetToLand) {
  playing("line", std::nullopt);
  // The fakes know only the ids quick-draw and drop, so this test borrows the drop's event for
  // both games. Its 2.0 s is in both holds and cancels out in the subtraction.
  const rules::Json start{{"type", "drop-start"}};
  playing("quick-draw", "quick-draw");
  const double plain = stage->hold(start);
  // Leaving the first game lets the gold rush open as a new one. No frame runs in between, so both
  // holds are taken at the very start of an intro.
  playing("line", std::nullopt);
  playing("gold-rush", "gold-rush");
  // The same first event waits the nuggets' passes and the slam longer.
  EXPECT_NEAR(stage->hold(start) - plain, RushIntro::landing(), 1e-9);
  // Ten seconds of frames, so that the sounds spread over the intro have all had their turn.
  for (int i = 0; i < 200; ++i) stage->frame(0.05);
  for (const char* id : {"rush-thud", "rush-whoosh-1", "rush-whoosh-2", "rush-slam", "crumble"})
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), id), sounds.end()) << id;
}

TEST_F(Stage, TheDropsPinataTakesExactlyThreeWhacksThenTheBoardHasTheInput) {
  playing("drop", "drop");
  EXPECT_EQ(hushes, std::vector<std::string>{"bonus-intro up"});
  const rules::Json start{{"type", "drop-start"}};
  // Takes off the fake show's own 2.0 s, leaving the time until the waiting start event is let
  // through.
  const double wait = stage->hold(start) - 2.0;
  stage->play(start);

  // Down it comes: taps and keys during the fall do not count.
  run(wait - PinataIntro::fall() / 2);
  EXPECT_FALSE(stage->takesInput());
  EXPECT_FALSE(stage->key(space()));
  run(PinataIntro::fall());
  // The start event reaches the board when the fall is over, before any whack, so the board can
  // set itself up while the piñata still hangs.
  EXPECT_EQ(drop->played, std::vector<std::string>{"drop-start"});
  drop->waiting = true;  // the board is up under the piñata
  playing("drop", "drop");
  EXPECT_TRUE(stage->takesInput());
  EXPECT_EQ(stage->prompt(), "TAP TO WHACK");

  // Only a confirm key swings; the board hears nothing while the piñata hangs.
  EXPECT_FALSE(stage->key(key("ArrowLeft", "ArrowLeft")));
  const char* after[] = {"WHACK IT AGAIN!", "ONE MORE!"};
  for (int n = 1; n <= 2; ++n) {
    // The first swing uses Space and the second Enter, so both confirm keys are covered.
    EXPECT_TRUE(stage->key(n == 1 ? space() : key("Enter", "Enter")));
    // Gives each whack 0.3 s of frames before its count and prompt are read and before the next
    // swing.
    run(0.3);
    EXPECT_EQ(pinata()["whacks"], n);
    EXPECT_EQ(stage->prompt(), after[n - 1]);
  }
  // The board has been waiting for input all along, so only the hanging piñata can have kept these
  // keys from it.
  EXPECT_TRUE(drop->keys.empty());
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "drop-pinata-hit"), 2);
  EXPECT_EQ(hushes.size(), 1u);  // the music waits for the piñata to break

  EXPECT_TRUE(stage->key(space()));
  run(0.3);
  EXPECT_EQ(pinata()["whacks"], 3);
  EXPECT_EQ(pinata()["face"], "ui-pinata-out");
  for (const char* id : {"drop-pinata-burst", "drop-mariachi-end"})
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), id), sounds.end()) << id;
  // Now the board takes the keys; a fourth whack counts for nothing.
  EXPECT_EQ(stage->prompt(), "TAP IN THE ZONE");
  // This press is taken by the board and not by the piñata, which is why the board's list grows to
  // one while the whacks stay at three.
  EXPECT_TRUE(stage->key(space()));
  EXPECT_EQ(drop->keys.size(), 1u);
  EXPECT_EQ(pinata()["whacks"], 3);

  // The flag comes down a set time after the break and not with it. The extra 0.1 s keeps the
  // check clear of the exact moment.
  run(look("BONUS_MUSIC_AFTER_S") + 0.1);
  EXPECT_EQ(hushes, (std::vector<std::string>{"bonus-intro up", "bonus-intro down"}));
  run(2);
  EXPECT_EQ(pinata()["up"], false);
}

// The finale shows one amount: the first that is above zero in the order attack, guard, coins.
// Totals of 0, 9 and 4 therefore end on the 9 of guard, and the 4 coins are not what the win
// screen counts.
TEST(BonusFinale, EachGameEndsOnWhatItBankedFirst) {
  using rules::Json;
  struct Case {
    Json event;
    std::string title, label, nothing;
    int amount;
  };
  // Most end events nest their amounts under totals, while the stampede's carries damage, guard
  // and coins at its top level, so the cases cover both shapes.
  auto totals = [](int shoot, int guard, int pays) { return Json{{"shoot", shoot}, {"guard", guard}, {"pays", pays}}; };
  const std::vector<Case> cases{
      {Json{{"type", "stampede-finish"}, {"damage", 30}, {"guard", 5}, {"coins", 2}}, "STAMPEDE!", "ATTACK BANKED", "ROUND COMPLETE", 30},
      {Json{{"type", "stampede-finish"}, {"damage", 0}, {"guard", 5}, {"coins", 2}}, "STAMPEDE!", "GUARD BANKED", "ROUND COMPLETE", 5},
      {Json{{"type", "drop-end"}, {"totals", totals(0, 9, 4)}}, "DROP!", "BLOCK FOR YOUR NEXT LINE", "NO DICE", 9},
      {Json{{"type", "hunt-end"}, {"totals", totals(0, 9, 4)}}, "HUNT!", "BLOCK BANKED", "HUNT COMPLETE", 9},
      {Json{{"type", "rush-end"}, {"totals", totals(0, 0, 14)}}, "RUSH!", "COINS BANKED", "PANNED OUT", 14},
      {Json{{"type", "duel-end"}, {"totals", totals(0, 0, 0)}}, "", "", "OUTDRAWN", 0},
      {Json{{"type", "spin-end"}, {"totals", totals(7, 0, 0)}}, "SPIN!", "ATTACK BANKED", "SPIN COMPLETE", 7},
  };
  for (const Case& c : cases) {
    const auto f = bonusFinale(c.event);
    // Stops the test here if there is no finale, since the lines below dereference it.
    ASSERT_TRUE(f.has_value()) << c.event.dump();
    // The text for an empty game is filled in even when something was won, so it is checked for
    // each case.
    EXPECT_EQ(f->nothingWon, c.nothing) << c.event.dump();
    // An empty title in a case marks a game that won nothing and so must have no win screen.
    EXPECT_EQ(f->win.has_value(), !c.title.empty()) << c.event.dump();
    if (!f->win) continue;
    EXPECT_EQ(f->win->title, c.title);
    EXPECT_EQ(f->win->label, c.label);
    EXPECT_EQ(f->win->amount, c.amount);
  }
  // An event in the middle of a game is no ending, so it gives no finale at all.
  EXPECT_FALSE(bonusFinale(Json{{"type", "hunt-shot"}}).has_value());
}

TEST_F(Stage, AGameEndsOnItsWinScreenAfterItsOwnEnd) {
  playing("drop", "drop");
  for (int i = 0; i < 80; ++i) stage->frame(0.05);  // past the intro
  const rules::Json end{{"type", "drop-end"}, {"totals", {{"shoot", 12}, {"guard", 0}, {"pays", 3}}}};
  const double finale = look("BONUS_FINALE_S");
  EXPECT_NEAR(stage->hold(end), 2.0 + finale + 0.25, 1e-9);  // the show's own end, then the win screen
  stage->play(end);
  EXPECT_NE(stage->state().find("\"win\":null"), std::string::npos);
  // 41 frames of 0.05 s make 2.05 s, just past the 2.0 s that the show keeps for its own end, so
  // the win screen has only now come up.
  for (int i = 0; i < 41; ++i) stage->frame(0.05);
  const std::string shown = stage->state();
  EXPECT_NE(shown.find("\"title\":\"DROP!\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("ATTACK BANKED"), std::string::npos) << shown;
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "won"), sounds.end());
  // At 20 frames a second this runs to about a quarter of a second before the screen is due to go,
  // late enough for the count to have reached 12.
  for (int i = 0; i < 20 * (finale - 0.3); ++i) stage->frame(0.05);
  EXPECT_NE(stage->state().find("\"amount\":12"), std::string::npos) << stage->state();  // rolled all the way up
  // One more second takes the stage past the end of the finale, so the screen must be gone.
  for (int i = 0; i < 20; ++i) stage->frame(0.05);
  EXPECT_NE(stage->state().find("\"win\":null"), std::string::npos);

  // Nothing won: a plain banner and its sound, no win screen.
  stage->play(rules::Json{{"type", "drop-end"}, {"totals", {{"shoot", 0}, {"guard", 0}, {"pays", 0}}}});
  for (int i = 0; i < 41; ++i) stage->frame(0.05);
  // Looks at the last banner only, since the game's opening may have put up others.
  EXPECT_EQ(banners.back(), "NO DICE");
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "bonus-complete"), sounds.end());
  EXPECT_NE(stage->state().find("\"win\":null"), std::string::npos);
}

// Tokens come out as attack, block, coins whatever the order in the tally. Zero, negative and
// non-numeric amounts send none.
TEST(TallyTokens, EachBankedKindFliesInItsOrderWithMoreTokensForMore) {
  using rules::Json;
  struct Case {
    Json tally;
    std::vector<std::pair<std::string, int>> tokens;  // each kind and how many fly, in order
  };
  const Case cases[] = {
      {Json{{"attack", 0}, {"block", 0}, {"coins", 0}}, {}},
      {Json{{"attack", 4}, {"block", 0}, {"coins", 5}}, {{"attack", 3}, {"coins", 4}}},
      {Json{{"coins", 12}, {"block", 34}, {"attack", 1}}, {{"attack", 3}, {"block", 9}, {"coins", 5}}},
      {Json{{"attack", 5000}}, {{"attack", 10}}},  // never more than ten
      {Json{{"attack", -3}, {"block", "lots"}}, {}},
  };
  for (const Case& c : cases) {
    const auto tokens = tallyTokens(c.tally);
    std::vector<std::pair<std::string, int>> got;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // Counts runs of equal kinds. A kind that came back after another would open a second entry
      // and fail the comparison, so this checks the grouping too.
      if (got.empty() || got.back().first != tokens[i].kind) got.emplace_back(tokens[i].kind, 0);
      ++got.back().second;
      // The index runs on across kinds. With 3 attack tokens and 4 coins, the first coin has index
      // 3 and leaves at 0.18 s, with no pause between the kinds.
      EXPECT_NEAR(tokens[i].leaves, 0.06 * static_cast<double>(i), 1e-9);  // one steady stream
      // The same 3 and 4 tokens have their last flags at indexes 2 and 6. The size test comes
      // first so that tokens[i + 1] is not read past the end.
      const bool lastOfKind = i + 1 == tokens.size() || tokens[i + 1].kind != tokens[i].kind;
      EXPECT_EQ(tokens[i].last, lastOfKind) << c.tally.dump();
    }
    EXPECT_EQ(got, c.tokens) << c.tally.dump();
  }
}

}  // namespace
}  // namespace jamboree::view
