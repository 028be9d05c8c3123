// The fight's big button through the bonus games: what it reads, how it
// looks and whether a tap does anything, for each game and stage, and the
// plain fight around them.
#include "screens/hud/hud_screen.hpp"

#include "rules/flow/new_run.hpp"
#include "screen_fixture.hpp"

namespace jamboree::screens {
namespace {

using testing::shippedCatalog;
using testing::shippedContent;
using testing::text;

// Puts a new run straight into the given phase without playing up to it, with outlaw 0 at its full
// 40 health and 30 coins in the purse. It returns by value, so a test can change its run freely.
rules::Run fightAt(const std::string& phase) {
  rules::Run run = rules::newRun(5, 0, *shippedCatalog());
  run.phase = phase;
  run.fight.outlaw = 0;
  run.fight.hp = 40;
  run.fight.maxHp = 40;
  run.coins = 30;
  return run;
}

// Five shots in total, so the shots left are five less the number of picks: one pick leaves 4,
// four picks leave 1.
rules::HuntRound hunt(std::vector<int> picked, rules::Amounts totals) {
  rules::HuntRound h;
  h.shots = 5;
  h.picked = std::move(picked);
  h.totals = totals;
  return h;
}

// An amount with only its shoot part set; the others keep their defaults.
rules::Amounts shoot(int n) {
  rules::Amounts a;
  a.shoot = n;
  return a;
}

// What a test compares of the big button. An unset Button has empty texts and takes no tap.
struct Button {
  std::string label, sub, state;
  bool taps = false;
};

// The HUD on a phone for this run and UI store (its handlers call actions that do nothing).
std::optional<decl::Use> hudOf(const rules::Run& run, const rules::UiState& ui, std::optional<std::string> prompt = std::nullopt) {
  // Static, so it is built once and outlives each returned tree and the handlers in it. The go
  // action gets an empty function so that there is something to call.
  static const HudActions act = [] {
    HudActions a;
    a.go = [] {};
    return a;
  }();
  // A new memory for each tree, so nothing carries over from an earlier call and the result
  // depends on this run, store and prompt.
  HudMemory memory;
  // The window's height comes before its width here: 844 high, 390 wide.
  HudInput in{run, ui, *shippedCatalog(), shippedContent(), MachineLayout{}, 844, 390, nullptr, std::move(prompt)};
  return hudTree(in, act, memory);
}

// Builds the HUD tree and reads the button out of its bindings. Without a tree it records a
// failure and returns an empty Button, since ASSERT macros can't be used in a function that
// returns a value.
Button buttonOf(const rules::Run& run, const rules::UiState& ui, std::optional<std::string> prompt = std::nullopt) {
  const auto tree = hudOf(run, ui, std::move(prompt));
  if (!tree) {
    ADD_FAILURE() << "no HUD in phase " << run.phase;
    return {};
  }
  // Looked up with find because either binding may be absent: a missing subtitle reads as empty,
  // and a missing go, or one that is not a handler, means the button takes no tap.
  const auto sub = tree->bindings.find("spinSub");
  const auto go = tree->bindings.find("go");
  return {text(*tree, "spinLabel"), sub != tree->bindings.end() ? sub->second.str() : "", text(*tree, "spinState"),
          go != tree->bindings.end() && go->second.isHandler()};
}

// Sets just the screen, so a case's own changes are the only other departures from a default
// store.
rules::UiState onScreen() {
  rules::UiState ui;
  ui.screen = "run";
  return ui;
}

// Each case changes a fresh fight and store, then states the label, subtitle, style and tap it
// expects. Phase alone does not decide the button: the store's stage, the round's numbers and the
// prompt all take part.
TEST(HudBigButton, EachBonusGameAndStage) {
  struct Case {
    std::string name;
    std::function<void(rules::Run&, rules::UiState&)> set;
    std::optional<std::string> prompt;
    Button want;
  };
  const std::vector<Case> cases{
      {"the stampede runs by itself and can be hurried",
       [](rules::Run& r, rules::UiState&) { r.phase = "stampede"; r.stampedeRound = [] { rules::StampedeRound s; s.remaining = 3; return s; }(); },
       std::nullopt, {"FAST", "SPEED IT UP", "bonus", true}},
      {"a hurried gold rush says so",
       [](rules::Run& r, rules::UiState& u) { r.phase = "gold-rush"; u.bonusFast = true; }, std::nullopt,
       {"\u00d74", "SPEED IT UP", "bonus", true}},
      {"the hunt waiting for its first shot asks for a buffalo",
       [](rules::Run& r, rules::UiState& u) {
         // Nothing picked and nothing won, so there is nothing to bank and the prompt itself
         // becomes the label.
         r.phase = "buffalo-hunt";
         r.huntRound = hunt({}, {});
         u.huntStage = "ready";
       },
       "TAP A BUFFALO", {"TAP A BUFFALO", "", "off rolling prompt", false}},
      {"a hunt with something won offers to bank it",
       [](rules::Run& r, rules::UiState& u) {
         // The same prompt is passed as above, but 12 already won puts BANK IT in its place. One
         // pick of five leaves 4 shots.
         r.phase = "buffalo-hunt";
         r.huntRound = hunt({3}, shoot(12));
         u.huntStage = "ready";
       },
       "TAP A BUFFALO", {"BANK IT", "OR SHOOT \u00b7 4 SHOTS LEFT", "bonus bank", true}},
      {"a hunt's last shot left reads in the singular",
       [](rules::Run& r, rules::UiState& u) {
         r.phase = "buffalo-hunt";
         r.huntRound = hunt({0, 1, 2, 3}, shoot(4));
         u.huntStage = "ready";
       },
       std::nullopt, {"BANK IT", "OR SHOOT \u00b7 1 SHOT LEFT", "bonus bank", true}},
      {"a shot on its way shows the shots left and takes no tap",
       [](rules::Run& r, rules::UiState& u) {
         // With the stage at shot, the count 5 − 1 = 4 moves into the label and the offer to bank
         // goes away, although 3 is already won.
         r.phase = "buffalo-hunt";
         r.huntRound = hunt({2}, shoot(3));
         u.huntStage = "shot";
       },
       std::nullopt, {"4", "SHOTS LEFT", "off bonus", false}},
      {"the hunt's board uncovered waits for CONTINUE",
       [](rules::Run& r, rules::UiState& u) {
         // The run has already moved on to the line phase; only the store's mode and stage still
         // hold the button on the hunt.
         r.phase = "line";
         u.bonusMode = "buffalo-hunt";
         u.huntStage = "reveal";
       },
       std::nullopt, {"CONTINUE", "TAKE YOUR TIME", "receipt", true}},
      {"the blast's dynamite hops until it is stopped",
       [](rules::Run& r, rules::UiState& u) { r.phase = "buffalo-blast"; u.blastStage = "ready"; }, std::nullopt,
       {"STOP", "LOCK THE DYNAMITE", "bonus", true}},
      {"the blast's boulders still falling",
       [](rules::Run& r, rules::UiState& u) { r.phase = "buffalo-blast"; u.blastStage = "arrival"; }, std::nullopt,
       {"GET READY", "DYNAMITE INCOMING", "off bonus", false}},
      {"the blast counting its reel",
       [](rules::Run& r, rules::UiState& u) { r.phase = "buffalo-blast"; u.blastStage = "column"; }, std::nullopt,
       {"REEL", "COUNTING THE REEL", "off bonus", false}},
      {"the blast's board uncovered waits for CONTINUE",
       [](rules::Run& r, rules::UiState& u) {
         // As with the hunt, the phase is already line and the store's blast stage keeps the
         // button waiting.
         r.phase = "line";
         u.bonusMode = "buffalo-blast";
         u.blastStage = "reveal";
       },
       std::nullopt, {"CONTINUE", "TAKE YOUR TIME", "receipt", true}},
      {"the big sky waiting for its spin",
       [](rules::Run& r, rules::UiState& u) {
         // Three spins remain, but skyReady makes the button offer SPIN instead of the count. The
         // next case leaves it unset and reads 2.
         r.phase = "big-sky";
         r.skyRound = [] { rules::SkyRound s; s.remaining = 3; return s; }();
         u.skyReady = true;
       },
       std::nullopt, {"SPIN", "", "bonus", true}},
      {"the big sky between spins counts them down",
       [](rules::Run& r, rules::UiState&) { r.phase = "big-sky"; r.skyRound = [] { rules::SkyRound s; s.remaining = 2; return s; }(); },
       std::nullopt, {"2", "SPINS LEFT", "off bonus", false}},
      {"the drop's board takes the taps: the button goes",
       [](rules::Run& r, rules::UiState&) {
         // Two of 15 balls have landed, yet no count shows: the prompt is the label, and the
         // button is gone and takes no tap.
         r.phase = "drop";
         r.dropRound = [] { rules::DropRound d; d.balls = 15; d.landed = {1, 2}; return d; }();
       },
       "TAP TO DROP", {"TAP TO DROP", "", "gone", false}},
      {"the showdown's button goes between draws too",
       [](rules::Run& r, rules::UiState&) {
         // Three turns less one draw gives the 2 in the label, which is still filled in while the
         // button is gone.
         r.phase = "quick-draw";
         r.duelRound = [] { rules::DuelRound d; d.draws = 1; d.turns = 3; return d; }();
       },
       std::nullopt, {"2", "DRAWS LEFT", "gone", false}},
      {"the buffalo spin's wheel takes the tap",
       [](rules::Run& r, rules::UiState&) { r.phase = "buffalo-spin"; r.spinRound = [] { rules::SpinRound s; s.remaining = 1; return s; }(); },
       "TAP THE WHEEL", {"TAP THE WHEEL", "", "gone", false}},
      {"a result card: continue to the line",
       [](rules::Run& r, rules::UiState& u) {
         // The result flag is enough for the card's CONTINUE here; no tally is given.
         r.phase = "line";
         u.bonusMode = "drop";
         u.bonusResult = true;
       },
       std::nullopt, {"CONTINUE", "PICK YOUR LINE", "receipt", true}},
      {"a hunt's card with nothing banked",
       [](rules::Run& r, rules::UiState& u) {
         // All three amounts are zero, so the subtitle sends the player back to the reels instead
         // of to picking a line.
         r.phase = "line";
         u.bonusMode = "buffalo-hunt";
         u.bonusResult = true;
         u.bonusTally = rules::Json{{"attack", 0}, {"block", 0}, {"coins", 0}};
       },
       std::nullopt, {"CONTINUE", "BACK TO THE REELS", "receipt", true}},
      {"waiting for the bonus to start",
       [](rules::Run& r, rules::UiState&) { r.phase = "bonus"; }, std::nullopt,
       {"BONUS!", "YOUR BONUS IS NEXT", "off bonus", false}},
  };
  for (const Case& c : cases) {
    // Every case starts from its own run and store, so no stage or round leaks into the next. The
    // spin phase is a starting point that each case replaces.
    rules::Run run = fightAt("spin");
    rules::UiState ui = onScreen();
    c.set(run, ui);
    const Button got = buttonOf(run, ui, c.prompt);
    EXPECT_EQ(got.label, c.want.label) << c.name;
    EXPECT_EQ(got.sub, c.want.sub) << c.name;
    EXPECT_EQ(got.state, c.want.state) << c.name;
    EXPECT_EQ(got.taps, c.want.taps) << c.name;
  }
}

// Phase and mode are given separately because they part once a game ends: the run is at line while
// the store still names the game.
TEST(HudRail, NamesTheBonusGameAndTheBlastsStage) {
  struct Case {
    std::string phase, mode, blastStage;
    bool result;
    std::string rail;
  };
  const std::vector<Case> cases{
      {"buffalo-hunt", "buffalo-hunt", "", false, "SHOOT OR BANK"},
      {"stampede", "stampede", "", false, "STAMPEDE"},
      {"line", "drop", "", true, "BONUS COMPLETE"},
      {"buffalo-blast", "buffalo-blast", "ready", false, "BLAST"},
      {"buffalo-blast", "buffalo-blast", "row", false, "COUNTING THE ROW"},
      {"line", "buffalo-blast", "reveal", false, "BONUS COMPLETE \u00b7 INSPECT THE REELS"},
  };
  for (const Case& c : cases) {
    rules::Run run = fightAt(c.phase);
    rules::UiState ui = onScreen();
    ui.bonusMode = c.mode;
    // An empty stage in the table means the store's own default is left alone.
    if (!c.blastStage.empty()) ui.blastStage = c.blastStage;
    ui.bonusResult = c.result;
    const auto tree = hudOf(run, ui);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(text(*tree, "rail"), c.rail) << c.phase << " " << c.blastStage;
  }
}

// The lanes come in the order attack, block, coins. Each reads its total from the tally and its
// small text from the delta.
TEST(HudLanes, TheBonusTallyWithWhatTheLastStepAdded) {
  rules::Run run = fightAt("stampede");
  rules::UiState ui = onScreen();
  ui.bonusMode = "stampede";
  // Only attack has a delta, so only its lane gets a small text. Block is zero and takes the state
  // none, while 1250 gains a comma and the state long.
  ui.bonusTally = rules::Json{{"attack", 1250}, {"block", 0}, {"coins", 6}, {"delta", {{"attack", 40}}}};
  // Captures the run and store by reference, so each call builds a tree from their current values.
  auto lanesOf = [&] {
    const auto tree = hudOf(run, ui);
    EXPECT_FALSE(testing::flag(*tree, "projShown"));  // the lanes take the yields' place
    return tree->slots.at("lanes");
  };
  auto lanes = lanesOf();
  ASSERT_EQ(lanes.size(), 3u);
  EXPECT_EQ(text(lanes[0], "value"), "1,250");
  EXPECT_EQ(text(lanes[0], "state"), "long");
  EXPECT_EQ(text(lanes[0], "sub"), "+40 SPIN");
  EXPECT_EQ(text(lanes[1], "state"), "none");
  EXPECT_EQ(text(lanes[2], "value"), "6");
  EXPECT_FALSE(testing::flag(lanes[2], "sub"));

  // Once the card shows, the last step is named as such; the hunt names no step.
  ui.bonusResult = true;
  // The phase moves along with the result flag, as when a game is over, and the same delta of 40
  // now reads LAST instead of SPIN.
  run.phase = "line";
  EXPECT_EQ(text(lanesOf()[0], "sub"), "+40 LAST");
  ui.bonusResult = false;
  ui.bonusMode = "buffalo-hunt";
  // The tally still holds its delta of 40, so the missing small text comes from the hunt itself.
  run.phase = "buffalo-hunt";
  EXPECT_FALSE(testing::flag(lanesOf()[0], "sub"));
}

// A multiplier of 1 is left out of the counter and 1.5 keeps its fraction. The gold rush shows no
// counter even with 3 remaining.
TEST(HudCounter, TheGamesThatCountDownSayWhatIsLeft) {
  struct Case {
    std::string phase;
    rules::Json tally;
    std::string want;
  };
  const std::vector<Case> cases{
      {"stampede", rules::Json{{"remaining", 2}, {"multiplier", 3}}, "2 SPINS LEFT \u00b7 \u00d73"},
      {"stampede", rules::Json{{"remaining", 1}, {"multiplier", 1}}, "1 SPIN LEFT"},
      {"buffalo-jump", rules::Json{{"remaining", 3}, {"multiplier", 1.5}}, "3 CASCADES LEFT \u00b7 \u00d71.5"},
      {"gold-rush", rules::Json{{"remaining", 3}}, ""},
  };
  for (const Case& c : cases) {
    rules::Run run = fightAt(c.phase);
    rules::UiState ui = onScreen();
    ui.bonusMode = c.phase;
    ui.bonusTally = c.tally;
    const auto tree = hudOf(run, ui);
    ASSERT_TRUE(tree.has_value());
    // An absent binding and a falsy one both count as no counter, matching the empty text in the
    // table.
    const auto counter = tree->bindings.find("bannerCounter");
    EXPECT_EQ(counter != tree->bindings.end() && decl::truthy(tree->bindings, "bannerCounter") ? counter->second.str() : "", c.want)
        << c.phase;
  }
}

// The stage and mode together choose the texts. In the settling stage the run's phase decides too:
// line reads SAVED!, bonus reads HERD CALL.
TEST(HudLastRites, TheButtonAndTheRailFollowTheShow) {
  struct Case {
    std::string name;
    rules::Json told;  // what the show wrote to the UI store
    std::string phase;  // the run's phase once the rites' spin is played
    Button want;
    std::string rail;
  };
  // The counts default to zero for stages that don't step through anything. The shots and vultures
  // show theirs, as 1 OF 3, while the gold ignores its 3 of 5.
  auto rites = [](const char* stage, const char* mode, int current = 0, int total = 0) {
    return rules::Json{{"stage", stage}, {"mode", mode}, {"current", current}, {"total", total}};
  };
  const std::vector<Case> cases{
      {"the candles flicker", rites("rolling", "vultures"), "line",
       {"LAST RITES", "A PRAYER\u2026", "off rites", true}, "LAST RITES \u00b7 A 33% PRAYER"},
      {"snuffed out", rites("snuffed", "snuffed"), "line", {"LAST RITES", "NO ANSWER", "off rites", true}, "NOT THIS TIME"},
      {"the beam and the card", rites("intro", "gold"), "line", {"LAST RITES", "ANSWERED!", "off rites", true},
       "ONE LINE OF GOLD PAYS"},
      {"the shots landing", rites("act", "shots", 1, 3), "line",
       {"WILD SHOTS", "1 OF 3 \u00b7 \u00d72 WILDS", "off rites", true}, "\u00d72 WILDS ON THE BLANKS"},
      {"the vultures pecking", rites("act", "vultures", 2, 4), "line",
       {"VULTURES", "2 OF 4 REELS", "off rites", true}, "COPIES DOWN EACH REEL"},
      {"the gold counted", rites("act", "gold", 3, 5), "line", {"GOLD RUSH", "COUNTING THE GOLD", "off rites", true},
       "ONE LINE OF GOLD PAYS"},
      {"saved, back to the line", rites("settling", "shots", 3, 3), "line", {"SAVED!", "CHOOSE A LINE", "off rites", true},
       "\u00d72 WILDS ON THE BLANKS"},
      {"saved into the herd", rites("settling", "vultures", 4, 4), "bonus",
       {"HERD CALL", "BONUS STARTING", "off rites", true}, "BUFFALO BONUS NEXT"},
  };
  for (const Case& c : cases) {
    rules::Run run = fightAt(c.phase);
    rules::UiState ui = onScreen();
    // The show's texts are used only during the reveal; the next test sets the same kind of store
    // without it and gets the plain button.
    ui.revealing = true;
    ui.lastRites = c.told;
    const Button got = buttonOf(run, ui);
    EXPECT_EQ(got.label, c.want.label) << c.name;
    EXPECT_EQ(got.sub, c.want.sub) << c.name;
    EXPECT_EQ(got.state, c.want.state) << c.name;
    EXPECT_EQ(got.taps, c.want.taps) << c.name;  // a tap hurries the rites
    // A second tree, because Button does not carry the rail.
    const auto tree = hudOf(run, ui);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(text(*tree, "rail"), c.rail) << c.name;
  }
}

TEST(HudLastRites, TheBoardTheyLeftWaitsForItsLine) {
  rules::Run run = fightAt("line");
  rules::UiState ui = onScreen();
  // Replaces the run's events on each call and leaves them in place, so a button read afterwards
  // still sees the last outcome passed. With no HUD it returns a text that fails the comparison.
  auto railAfter = [&](const char* outcome) {
    run.events = {rules::Json{{"type", "spin"}}, rules::Json{{"type", "last-rites"}, {"outcome", outcome}}};
    const auto tree = hudOf(run, ui);
    return tree ? text(*tree, "rail") : std::string("no HUD");
  };
  EXPECT_EQ(railAfter("shots"), "\u00d72 WILDS READY");
  EXPECT_EQ(railAfter("vultures"), "REELS COPIED");

  // A store the show has not cleared yet says nothing once the reveal is over.
  ui.lastRites = rules::Json{{"stage", "act"}, {"mode", "vultures"}, {"current", 1}, {"total", 2}};
  // Revealing was not switched on in this test, so the act stage left in the store is ignored.
  EXPECT_EQ(buttonOf(run, ui).label, "FIRE");
  EXPECT_EQ(railAfter("vultures"), "REELS COPIED");

  // A slot picked: the rail goes back to the line's own hints.
  ui.line = {0};
  // Only checks that the copied-reels text is gone; which hint replaces it is left open.
  EXPECT_NE(railAfter("vultures"), "REELS COPIED");

  // Gold on the grid asks for the line that pays it, until one is ready.
  ui.line.clear();
  // A full-sized grid of empty cells, so that the single nugget placed next cannot complete a
  // line.
  run.grid.assign(static_cast<std::size_t>(run.reels * run.rows), std::nullopt);
  run.grid[0] = rules::SymbolInstance{.uid = 1, .kind = "gold-nugget", .coinValue = 4, .tier = std::nullopt};
  EXPECT_EQ(railAfter("gold"), "CHOOSE A LINE");
  // Relies on the call just above having left the gold outcome in the run's events.
  EXPECT_EQ(buttonOf(run, ui).state, "off waiting rites-ready");
}

// One run and store go through the whole sequence, so the order matters: each step clears the flag
// or events of the step before where they would otherwise decide the button.
TEST(HudBigButton, TheFightAroundTheBonusGames) {
  rules::Run run = fightAt("spin");
  rules::UiState ui = onScreen();
  const Button spin = buttonOf(run, ui);
  EXPECT_EQ(spin.label, "SPIN");
  EXPECT_TRUE(spin.taps);

  run.fight.gaugeReload = true;
  const Button reload = buttonOf(run, ui);
  EXPECT_EQ(reload.label, "RELOAD");
  // A result of 0 means the subtitle starts with this text; what follows the dot is not fixed
  // here.
  EXPECT_EQ(reload.sub.rfind("REELS GO BLANK \u00b7 ", 0), 0u) << reload.sub;
  EXPECT_TRUE(reload.taps);

  run.fight.gaugeReload = false;
  ui.revealing = true;
  // During the reveal, the wheel's event decides the button: a win reads ON THE HOUSE, a loss
  // takes the button away.
  run.events = {rules::Json{{"type", "wheel-spun"}, {"landed", 2}, {"won", true}}};
  const Button won = buttonOf(run, ui);
  EXPECT_EQ(won.label, "SPIN");
  EXPECT_EQ(won.sub, "ON THE HOUSE");
  run.events = {rules::Json{{"type", "wheel-spun"}, {"landed", 3}, {"won", false}}};
  EXPECT_EQ(buttonOf(run, ui).state, "gone");

  // Still revealing, but with no wheel event left the button falls back to the rolling reels.
  run.events.clear();
  const Button rolling = buttonOf(run, ui);
  EXPECT_EQ(rolling.label, "GOOD LUCK");
  EXPECT_EQ(rolling.state, "off rolling");

  // The reveal has to end before the line phase can offer FIRE; with no slot picked the button
  // only waits.
  ui.revealing = false;
  run.phase = "line";
  const Button line = buttonOf(run, ui);
  EXPECT_EQ(line.label, "FIRE");
  EXPECT_EQ(line.sub, "PICK A LINE");
  EXPECT_EQ(line.state, "off waiting");
}

}  // namespace
}  // namespace jamboree::screens
