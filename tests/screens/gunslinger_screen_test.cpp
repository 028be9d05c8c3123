// The gunslinger choice's update function: the fan, the counter and the ride
// button, the bonus profile, and the heat strip.
#include "screens/gunslinger/gunslinger_screen.hpp"

#include "screen_fixture.hpp"

namespace jamboree::screens {
namespace {

using testing::flag;
using testing::shippedContent;
using testing::tap;
using testing::text;

// Records what the screen asks for. The handlers from actions() capture this object's address, so
// a Calls must stay in place and outlive every tree built from it. The bool passed to cycle is
// ignored here.
struct Calls {
  std::string chosen;
  int random = 0;
  std::vector<int> cycles;
  GunslingerActions actions() {
    GunslingerActions a;
    a.cycle = [this](int step, bool) { cycles.push_back(step); };
    a.choose = [this](const std::string& id) { chosen = id; };
    a.rideAtRandom = [this] { ++random; };
    return a;
  }
};

// Builds the tree with metaHeat inside the meta and heat passed beside it, so a test can set what
// is unlocked apart from what is chosen. Both default to 0.
decl::Use choiceFor(const rules::UiState& ui, Calls& calls, int metaHeat = 0, int heat = 0) {
  rules::Meta meta;
  meta.heat = metaHeat;
  return gunslingerTree({shippedContent(), meta, ui, heat, 390, 844, false}, calls.actions());
}

TEST(GunslingerScreen, TheCowboyStandsInFrontOfTheFirstChoice) {
  Calls calls;
  const decl::Use g = choiceFor(rules::UiState{}, calls);
  EXPECT_EQ(text(g, "counter"), "1 / 9");
  EXPECT_EQ(text(g, "label"), "RIDE AS COWBOY");
  EXPECT_EQ(text(g, "radar"), "stampede");
  const auto& cards = g.slots.at("choices");
  // Ten cards against a counter of "1 / 9": the random rider has a poster in the fan but is left
  // out of the count.
  ASSERT_EQ(cards.size(), 10u);
  EXPECT_EQ(text(cards.back(), "key"), "cowboy") << "the front poster is drawn last, on top";
  EXPECT_EQ(text(cards.back(), "state"), "right depth-0 selected");
  tap(g, "choose");
  EXPECT_EQ(calls.chosen, "cowboy");
  tap(g, "previous");
  tap(g, "next");
  EXPECT_EQ(calls.cycles, (std::vector<int>{-1, 1}));
}

TEST(GunslingerScreen, TheMysteryRiderRidesAtRandomWithoutAProfile) {
  rules::UiState ui;
  ui.gunslingerChoice = "random";
  Calls calls;
  const decl::Use g = choiceFor(ui, calls);
  EXPECT_EQ(text(g, "counter"), "RANDOM");
  EXPECT_EQ(text(g, "label"), "RIDE AT RANDOM");
  // The random rider still binds a radar text, but it is not a bonus that bonusProfile knows, so
  // the lookup gives no value.
  EXPECT_FALSE(bonusProfile(shippedContent(), text(g, "radar")).has_value());
  EXPECT_EQ(text(g.slots.at("choices").back(), "state"), "right depth-0 selected random");
  tap(g, "choose");
  EXPECT_EQ(calls.random, 1);
  // The same "choose" binding now goes to rideAtRandom, so no id may reach the choose action.
  EXPECT_EQ(calls.chosen, "");
}

TEST(GunslingerScreen, PostersFanOutFromTheFrontOne) {
  struct Case {
    int index, selected, offset;
  };
  // The offset is index minus selected, wrapped around the ten posters into -5 to 4. Index 5 with
  // 0 in front is exactly half way round and falls to -5, not 5; index 0 with 9 in front is -9 +
  // 10 = 1.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{4, 0, 4}, Case{5, 0, -5}, Case{9, 0, -1}, Case{0, 9, 1},
                        Case{3, 7, -4}}) {
    EXPECT_EQ(fanOffset(c.index, c.selected, 10), c.offset) << c.index << " with " << c.selected << " in front";
  }
}

TEST(GunslingerScreen, EachProfileIsAShareOfTheLargestOfItsMetric) {
  std::array<double, 5> top{};
  for (const Rider& r : riders(shippedContent())) {
    // The random rider is skipped because it has no profile and the assertion below would end the
    // test.
    if (r.id == "random") continue;
    const auto p = bonusProfile(shippedContent(), r.bonus);
    ASSERT_TRUE(p) << r.id;
    for (int i = 0; i < 5; ++i) {
      EXPECT_GE((*p)[i], 0);
      EXPECT_LE((*p)[i], 1);
      top[i] = std::max(top[i], (*p)[i]);
    }
  }
  // Shares never pass 1, so a top of exactly 1 means that on each axis some rider holds the
  // largest value and the others are measured against it.
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(top[i], 1) << "axis " << i;
}

TEST(GunslingerScreen, TheHeatStripShowsOnceHeatIsUnlocked) {
  struct Case {
    int metaHeat, heat;
    bool open, heated;
    std::string state, rules;
  };
  // With nothing unlocked the lowest and highest heat are both 0, so both end marks show on a
  // closed strip. At 2 of 2 the text is the rule of level 2 alone, without the curse rule of level
  // 1. At 0 of 2 the strip is open but not heated and has no rule to show.
  for (const Case& c : {Case{0, 0, false, false, "at-min at-max", ""},
                        Case{2, 2, true, true, "hot at-max", "The Devil is enraged from the start"},
                        Case{2, 1, true, true, "hot", "Start with a random curse in your bag"},
                        Case{2, 0, true, false, "at-min", ""}}) {
    Calls calls;
    const decl::Use g = choiceFor(rules::UiState{}, calls, c.metaHeat, c.heat);
    EXPECT_EQ(flag(g, "heatOpen"), c.open) << c.metaHeat << "/" << c.heat;
    EXPECT_EQ(flag(g, "heated"), c.heated) << c.metaHeat << "/" << c.heat;
    EXPECT_EQ(text(g, "heatState"), c.state) << c.metaHeat << "/" << c.heat;
    EXPECT_EQ(text(g, "heatRules"), c.rules) << c.metaHeat << "/" << c.heat;
    EXPECT_EQ(text(g, "state").find("heat-open") != std::string::npos, c.open);
  }
}

}  // namespace
}  // namespace jamboree::screens
