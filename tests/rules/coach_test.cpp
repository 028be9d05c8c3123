#include "rules/coach/coach.hpp"

#include <gtest/gtest.h>

#include "rules/flow/new_run.hpp"
#include "shipped_catalog.hpp"

namespace jamboree::rules {
namespace {

CatalogPtr catalog() { return testing::shippedCatalog(); }

std::string stepId(std::optional<int> step) {
  return step ? catalog()->coach[static_cast<std::size_t>(*step)].id : std::string("none");
}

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
  Moment(std::string phase = "spin", int spins = 0, int hp = 60, int removals = 0, bool practice = true)
      : phase(std::move(phase)), spins(spins), hp(hp), removals(removals), practice(practice) {}
};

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

TEST(Coach, ACutStepHoldsTheLever) {
  // The speech shows and the spin action is refused: the flow's check reads the same step.
  const rules::Run run = practiceAt({"spin", 2, 60, 2});
  const auto step = currentStep(run, stepIndex("cut-dust"), {}, *catalog());
  ASSERT_TRUE(step);
  EXPECT_EQ(catalog()->coach[static_cast<std::size_t>(*step)].wait, "cut");
}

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

  for (auto cover : std::vector<std::function<void(UiState&)>>{[](UiState& u) { u.panel = "bag"; },
                                                               [](UiState& u) { u.revealing = true; },
                                                               [](UiState& u) { u.unboxing = "gift"; },
                                                               [](UiState& u) { u.screen = "title"; }}) {
    UiState covered = ui;
    cover(covered);
    EXPECT_FALSE(coachSpeech(game, covered, *catalog()));
  }
}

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

TEST(Coach, TheKnifeIsDueOncePassedAndTakenOnce) {
  const int knife = stepIndex("knife");
  const rules::Run atSpin3 = practiceAt({"spin", 2});
  EXPECT_FALSE(practiceGift(atSpin3, knife, *catalog())) << "not before its step is passed";
  EXPECT_EQ(practiceGift(atSpin3, knife + 1, *catalog()), "bowie-knife");
  EXPECT_FALSE(practiceGift(practiceAt({"line", 3}), knife + 1, *catalog())) << "only in phase spin";
  EXPECT_FALSE(practiceGift(practiceAt({"spin", 2, 0}), knife + 1, *catalog())) << "not once the target is down";

  const RunPtr before = std::make_shared<const rules::Run>(atSpin3);
  EXPECT_EQ(takePracticeGift(before, "adobe-walls", knife + 1, *catalog()), before) << "only the gift due";
  const RunPtr after = takePracticeGift(before, "bowie-knife", knife + 1, *catalog());
  ASSERT_NE(after, before);
  EXPECT_EQ(after->charms, std::vector<std::string>{"bowie-knife"});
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
  run.grid.assign(12, Cell{});
  int uid = 900;
  const auto put = [&](int cell, const char* kind) {
    SymbolInstance sym;
    sym.uid = uid++;
    sym.kind = kind;
    run.grid[static_cast<std::size_t>(cell)] = sym;
  };
  for (int cell = 0; cell < 12; ++cell) put(cell, "dust");
  for (int cell : {2, 4, 7, 10}) put(cell, "six-shooter");
  EXPECT_EQ(guideLine(run, *catalog()), (Path{2, 4, 7, 10}));
}

}  // namespace
}  // namespace jamboree::rules
