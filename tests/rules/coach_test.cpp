/*
 * Checks the tutorial coach at two levels over the shipped content. The plain tests call the coach
 * rules directly on practice runs set by hand: which step is current, when its speech shows, what
 * a tap does, when the gift is due and which line the guide traces. The fixture tests then drive
 * the rules through GameFlow, where the coach's step index lives in the UI state and the run in
 * the game state, and read both back after each action. Steps past the opening ones are named by
 * id, so a step inserted in the content does not shift the tables.
 */
#include "rules/coach/coach.hpp"

#include <gtest/gtest.h>

#include "platform/headless/headless.hpp"
#include "rules/flow/fight_actions.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/flow/new_run.hpp"
#include "shipped_catalog.hpp"

namespace jamboree::rules {
namespace {

// Built on the first call and shared from then on, so calling it inside loops and callbacks loads
// nothing again.
CatalogPtr catalog() { return testing::shippedCatalog(); }

// No current step becomes "none", so a table row can expect it in the same column as a step id.
std::string stepId(std::optional<int> step) {
  return step ? catalog()->coach[static_cast<std::size_t>(*step)].id : std::string("none");
}

// An id the content lacks fails the test but does not stop it: the caller runs on with -1 as its
// index.
int stepIndex(const std::string& id) {
  const auto& steps = catalog()->coach;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].id == id) return static_cast<int>(i);
  ADD_FAILURE() << "no step " << id;
  return -1;
}

struct Moment {
  std::string phase;
  int spins, hp, removals;
  bool practice;
  // The defaults describe a fresh practice fight, so {} in a table means phase spin, no spins, 60
  // health and no cuts owed. The constructor is not explicit, which lets a row write {"line", 1}
  // in place.
  Moment(std::string phase = "spin", int spins = 0, int hp = 60, int removals = 0, bool practice = true)
      : phase(std::move(phase)), spins(spins), hp(hp), removals(removals), practice(practice) {}
};

// Overwrites a fresh practice run's fields without playing, so the grid stays as practiceRun left
// it, whatever spin count the moment claims.
rules::Run practiceAt(const Moment& m) {
  rules::Run run = practiceRun(11, *catalog());
  run.phase = m.phase;
  run.spins = m.spins;
  run.fight.hp = m.hp;
  run.removals = m.removals;
  run.practice = m.practice;
  return run;
}

TEST(Coach, TheCurrentStepFollowsTheFightAndWaitsForWhatEndsIt) {
  struct Case {
    const char* what;
    std::string progress;  // the first step not yet done ("" for 0)
    Moment at;
    std::vector<int> line;
    const char* want;
  };
  // progress is only a lower bound: currentStep may pass over steps the fight has already ended.
  // From "first-line" with spins at 1, phase line keeps that step, while phase spin means the line
  // was fired, so both line and fire steps are skipped and "ledger" comes up. spins counts pulls
  // already made, and the drawn cells run reel by reel: {1, 4, 7} is the middle row, {0, 3, 6} the
  // top.
  const std::vector<Case> cases{
      {"a new practice run opens on the welcome", "", {}, {}, "howdy"},
      {"a tap step stays until tapped", "poster", {}, {}, "poster"},
      {"the spin step waits for the lever", "first-spin", {}, {}, "first-spin"},
      {"the spin passes it: the line's first tap step", "first-spin", {"line", 1}, {}, "one-line"},
      {"a line step waits while nothing is drawn", "first-line", {"line", 1}, {}, "first-line"},
      {"and while the line is half drawn", "first-line", {"line", 1}, {1, 4}, "first-line"},
      {"a whole line off the script is not ready", "first-line", {"line", 1}, {0, 3, 6}, "first-line"},
      {"the scripted line drawn gives way to the fire step", "first-line", {"line", 1}, {1, 4, 7}, "first-fire"},
      {"firing passes the fire step: spin 2 begins", "first-line", {"spin", 1}, {}, "ledger"},
      {"a cut step stays while two cuts are left", "cut-dust", {"spin", 2, 60, 2}, {}, "cut-dust"},
      {"and while one is left", "cut-dust", {"spin", 2, 60, 1}, {}, "cut-dust"},
      {"both cuts made: the spin step", "cut-dust", {"spin", 2, 60, 0}, {}, "third-spin"},
      {"steps of a later moment wait their turn", "one-line", {"spin", 0}, {}, "none"},
      {"the target down: the last step", "fourth-fire", {"spin", 4, 0}, {}, "down"},
      {"no step outside the fight's spin and line", "howdy", {"bonus", 3}, {}, "none"},
      {"no coach outside practice", "", {"spin", 0, 60, 0, false}, {}, "none"},
  };
  for (const Case& c : cases) {
    const rules::Run run = practiceAt(c.at);
    const int progress = c.progress.empty() ? 0 : stepIndex(c.progress);
    EXPECT_EQ(stepId(currentStep(run, progress, c.line, *catalog())), c.want) << c.what;
  }
}

// The speech's key carries the step's index, which is what lets a typed count be matched to its
// own speech. waits is true for a step that a tap ends and false for one that the fight ends.
TEST(Coach, TheSpeechIsTheCurrentStepOnlyWithNothingOverTheFight) {
  GameState game;
  game.run = std::make_shared<const rules::Run>(practiceAt({}));
  UiState ui;
  ui.screen = "run";
  auto speech = coachSpeech(game, ui, *catalog());
  ASSERT_TRUE(speech);
  EXPECT_EQ(speech->key, "coach:0");
  EXPECT_TRUE(speech->waits);
  EXPECT_EQ(speech->text, catalog()->coach[0].text);

  ui.coach = stepIndex("first-spin");
  speech = coachSpeech(game, ui, *catalog());
  ASSERT_TRUE(speech);
  EXPECT_FALSE(speech->waits) << "an action step waits for the fight, not a tap";

  // Each cover goes on a fresh copy of the UI state, so one of them alone must be enough to
  // silence the coach.
  for (auto cover : std::vector<std::function<void(UiState&)>>{[](UiState& u) { u.panel = "bag"; },
                                                               [](UiState& u) { u.revealing = true; },
                                                               [](UiState& u) { u.unboxing = "gift"; },
                                                               [](UiState& u) { u.screen = "title"; }}) {
    UiState covered = ui;
    cover(covered);
    EXPECT_FALSE(coachSpeech(game, covered, *catalog()));
  }
}

// The line has 15 characters, so a count of 6 is half typed and 15 is complete. A full count under
// another key does not carry over: the tap still finishes the new text first.
TEST(Coach, TheFirstTapFinishesTheTextTheSecondMovesOn) {
  const SpeechLine line{"coach:0", "Howdy, partner!", true};
  struct Case {
    const char* what;
    std::optional<Speech> shown;
    bool calm;
    SpeechTap want;
  };
  const std::vector<Case> cases{
      {"nothing typed yet", std::nullopt, false, SpeechTap::finish},
      {"half typed", Speech{"coach:0", 6}, false, SpeechTap::finish},
      {"typed out", Speech{"coach:0", 15}, false, SpeechTap::advance},
      {"another speech's count", Speech{"coach:1", 15}, false, SpeechTap::finish},
      {"reduced motion: whole at once, the first tap moves on", std::nullopt, true, SpeechTap::advance},
  };
  for (const Case& c : cases) EXPECT_EQ(speechTap(c.shown, line, c.calm), c.want) << c.what;
  // With reduced motion the typewriter shows the whole text at once.
  EXPECT_EQ(advanceSpeech(std::nullopt, line, 0, true).chars, speechLength(line.text));
}

// The gift depends on the step index as well as the run: at index knife it is still withheld, at
// knife + 1 it is due. With spins at 2 the third pull is next, and phase spin and a standing
// target are needed too.
TEST(Coach, TheKnifeIsDueOncePassedAndTakenOnce) {
  const int knife = stepIndex("knife");
  const rules::Run atSpin3 = practiceAt({"spin", 2});
  EXPECT_FALSE(practiceGift(atSpin3, knife, *catalog())) << "not before its step is passed";
  EXPECT_EQ(practiceGift(atSpin3, knife + 1, *catalog()), "bowie-knife");
  EXPECT_FALSE(practiceGift(practiceAt({"line", 3}), knife + 1, *catalog())) << "only in phase spin";
  EXPECT_FALSE(practiceGift(practiceAt({"spin", 2, 0}), knife + 1, *catalog())) << "not once the target is down";

  // A refused take returns the very pointer it was given, so comparing pointers proves that
  // nothing changed. An accepted take gives a new run and leaves the old one as it was.
  const RunPtr before = std::make_shared<const rules::Run>(atSpin3);
  EXPECT_EQ(takePracticeGift(before, "adobe-walls", knife + 1, *catalog()), before) << "only the gift due";
  const RunPtr after = takePracticeGift(before, "bowie-knife", knife + 1, *catalog());
  ASSERT_NE(after, before);
  EXPECT_EQ(after->charms, std::vector<std::string>{"bowie-knife"});
  // The run owed no cuts before, so both come with the knife; they are what the "cut-dust" step
  // then waits for.
  EXPECT_EQ(after->removals, 2);
  ASSERT_EQ(after->events.size(), 1u);
  EXPECT_EQ(after->events[0].value("type", ""), "took");
  EXPECT_EQ(after->events[0].value("kind", ""), "charm");
  EXPECT_FALSE(practiceGift(*after, knife + 1, *catalog())) << "a held charm is never offered again";
}

TEST(Coach, TheGuideTracesTheScriptOrOnALargerBoardTheMostDamagingLine) {
  rules::Run run = practiceAt({"line", 1});
  EXPECT_EQ(guideLine(run, *catalog()), (Path{1, 4, 7}));
  run.spins = 2;
  EXPECT_EQ(guideLine(run, *catalog()), (Path{0, 4, 8})) << "spin 2's corner-to-corner line";

  // Four reels: the script no longer fits, so the guide finds the line that hurts most.
  run.reels = 4;
  // Four reels of three rows need 12 cells. The grid must grow along with reels, as a cell's index
  // is reel times rows plus row.
  run.grid.assign(12, Cell{});
  int uid = 900;
  const auto put = [&](int cell, const char* kind) {
    SymbolInstance sym;
    sym.uid = uid++;
    sym.kind = kind;
    run.grid[static_cast<std::size_t>(cell)] = sym;
  };
  for (int cell = 0; cell < 12; ++cell) put(cell, "dust");
  // One six-shooter per reel over a board of dust: cell 2 is the first reel's bottom row, and 4, 7
  // and 10 are the middle row of the other three. Only one line takes in all four.
  for (int cell : {2, 4, 7, 10}) put(cell, "six-shooter");
  EXPECT_EQ(guideLine(run, *catalog()), (Path{2, 4, 7, 10}));
}

// The coach's actions on the game flow, over the shipped content.
class CoachFlow : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so flow goes before the session it was built on and
  // the sounds its callback writes to, and the session goes before its storage.
  platform::headless::MemoryStore storage;
  std::vector<std::string> sounds;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<GameFlow> flow;

  void SetUp() override {
    // The clock and the seed are fixed, so each test starts from the same practice run. Sounds are
    // recorded by id instead of played, which lets a test see whether an action took effect.
    SessionOptions options;
    options.newRun = [](std::int32_t seed) { return newRun(seed, 0, *catalog()); };
    options.now = [] { return std::int64_t{1'700'000'000'000}; };
    session = std::make_unique<GameSession>(catalog(), storage, options);
    session->load();
    FlowOptions flowOptions;
    flowOptions.now = options.now;
    flowOptions.seed = [] { return 21; };
    flowOptions.play = [this](const std::string& id, double, double) { sounds.push_back(id); };
    flowOptions.fight = gameFightRules();
    flow = std::make_unique<GameFlow>(*session, catalog(), flowOptions);
    flow->startTutorial();
  }
  const rules::Run& run() const { return *session->game().getState()->run; }
  const UiState& ui() const { return *session->ui().getState(); }
  // Edits a copy and puts it in the state as a new pointer, since runs are shared as const and the
  // one in the state may be held elsewhere.
  void setRun(const std::function<void(rules::Run&)>& change) {
    auto r = std::make_shared<rules::Run>(run());
    change(*r);
    session->game().setState(GameState::Patch{.run = RunPtr(r)});
  }
};

TEST_F(CoachFlow, ATapStepMovesTheCoachOnAndTheLastOneRidesToTheChurch) {
  ASSERT_TRUE(run().practice);
  EXPECT_EQ(ui().coach, 0);
  flow->coachAdvance(0);
  EXPECT_EQ(ui().coach, 1);
  EXPECT_EQ(sounds.back(), "tap");

  // The cans down: the last step turns practice into a church run from its seed.
  setRun([](rules::Run& r) { r.fight.hp = 0; });
  // Read before the advance, which replaces the practice run; the new run must name this seed as
  // its origin.
  const std::int32_t seed = run().seed;
  flow->coachAdvance(stepIndex("down"));
  EXPECT_FALSE(run().practice);
  EXPECT_EQ(run().phase, "church");
  EXPECT_EQ(run().origin, seed);
  EXPECT_EQ(ui().coach, 0);
}

TEST_F(CoachFlow, TheLeverWaitsForTheCutsAndTheKnifeIsTakenOnce) {
  setRun([](rules::Run& r) { r.spins = 2; });
  session->ui().setState(UiState::Patch{.coach = stepIndex("knife") + 1});
  flow->takePracticeGift("bowie-knife");
  EXPECT_EQ(run().charms, std::vector<std::string>{"bowie-knife"});
  EXPECT_EQ(sounds.back(), "charm");
  const std::size_t heard = sounds.size();
  flow->takePracticeGift("bowie-knife");
  EXPECT_EQ(sounds.size(), heard) << "a second take does nothing";

  // Taking the knife left two cuts owed, and this step holds the lever until they are made.
  // Setting removals to 0 stands for making both, after which the same action spins.
  session->ui().setState(UiState::Patch{.coach = stepIndex("cut-dust")});
  flow->fight().spinAction();
  EXPECT_EQ(run().spins, 2) << "no spin while two cuts are owed";
  setRun([](rules::Run& r) { r.removals = 0; });
  flow->fight().spinAction();
  EXPECT_EQ(run().spins, 3) << "both cuts made: the lever pulls";
}

}  // namespace
}  // namespace jamboree::rules
