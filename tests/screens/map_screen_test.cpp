// The map's update function: the sign at the foot, the two-tap ride-in, the
// blocks' states and the outlaws on their plazas.
#include "screens/map/map_screen.hpp"

#include "rules/flow/new_run.hpp"
#include "screen_fixture.hpp"

namespace jamboree::screens {
namespace {

using testing::flag;
using testing::shippedCatalog;
using testing::shippedContent;
using testing::tap;
using testing::text;

// Records what the map asks for, in order, as short strings. The callbacks capture this object's
// address, so it must stay in place and outlive each tree built with them.
struct Calls {
  std::vector<std::string> log;
  MapActions actions() {
    MapActions a;
    // Stands in for the two-tap confirmation by running the action at once. One tap therefore
    // leaves two entries, first "confirm" with the key and then the action's own.
    a.confirmPick = [this](const std::string& key, std::function<void()> act) {
      log.push_back("confirm " + key);
      // Calling an empty std::function throws, so a pick that carries no action is just logged.
      if (act) act();
    };
    a.plainPick = [this](const std::string& key) { log.push_back("pick " + key); };
    a.togglePick = [this](const std::string& key) { log.push_back("toggle " + key); };
    a.goToPlace = [this](const std::string& id) { log.push_back("go " + id); };
    a.rideOn = [this] { log.push_back("ride"); };
    return a;
  }
};

// Puts a run on the map with so many outlaws beaten and so many stops chosen since the last of
// them.
rules::Run runAt(int beaten, int chosen) {
  rules::Run run = rules::newRun(11, 0, *shippedCatalog());
  run.phase = "map";
  run.beaten = beaten;
  int first = 0;
  // Adds up the stops of the stretches already finished, leaving out the current one. With 2
  // beaten that is forks[0]; with 0 or 1 beaten the loop doesn't run and the sum stays 0.
  for (int i = 0; i + 1 < beaten; ++i) first += run.forks[static_cast<std::size_t>(i)];
  run.route.clear();
  // The route takes the first place offered at each stop passed. With 2 beaten and 1 chosen it
  // holds forks[0] + 1 places. The trail must be at least that long.
  for (int i = 0; i < first + chosen; ++i) run.route.push_back(run.trail[static_cast<std::size_t>(i)][0]);
  return run;
}

// Gives the width but no height, which keeps its default; the camera test builds its trees itself
// to set both.
decl::Use mapFor(const rules::Run& run, const rules::UiState& ui, Calls& calls) {
  return mapTree({run, ui, shippedContent(), *shippedCatalog(), *shippedContent().scenes.find("map"), 390}, calls.actions());
}

// Searches the tree depth first for a node with both this prefab and this key, looking at a node
// before its slots. It returns null when there is no match. The pointer leads into the tree passed
// in, so that tree must be kept while the result is used.
const decl::Use* find(const decl::Use& u, const std::string& prefab, const std::string& key) {
  // The key's presence is checked before at(), which would throw on a node without one.
  if (u.prefab == prefab && u.bindings.contains("key") && u.bindings.at("key").str() == key) return &u;
  for (const auto& [name, items] : u.slots)
    for (const decl::Use& item : items)
      if (const decl::Use* hit = find(item, prefab, key)) return hit;
  return nullptr;
}

TEST(MapScreen, AtTheStartSlothStandsReadyAndTheSignOffersTheFight) {
  const rules::Run run = runAt(0, 0);
  Calls calls;
  const decl::Use m = mapFor(run, rules::UiState{}, calls);
  std::string alias = shippedContent().outlaws[0]->alias;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (auto& ch : alias) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(text(m, "name"), "SLOTH: " + alias);
  EXPECT_EQ(text(m, "text"), shippedContent().outlaws[0]->hint);
  ASSERT_EQ(m.slots.at("buttons").size(), 1u);
  EXPECT_EQ(text(m.slots.at("buttons")[0], "label"), "FIGHT");
  const decl::Use* sloth = find(m, "street-outlaw", shippedContent().outlaws[0]->id);
  ASSERT_NE(sloth, nullptr);
  EXPECT_EQ(text(*sloth, "state"), "next ready");
  EXPECT_TRUE(flag(*sloth, "ready"));
  tap(*sloth, "tap");
  // A single tap gives both entries, because the recorder's confirmPick runs the action straight
  // away.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"confirm outlaw:0", "ride"}));
}

// The camera's resting point, in design pixels above the street's foot.
int cameraHome(const decl::Use& map) {
  // Takes the number after the colon, so "x:124" would give 124. With no number there stoi throws
  // and the test fails.
  const std::string camera = map.bindings.at("camera").str();
  return std::stoi(camera.substr(camera.find(':') + 1));
}

TEST(MapScreen, AShortScreensCameraRisesByTheStreetItLacks) {
  Calls calls;
  for (const auto& [beaten, chosen] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}}) {
    const rules::Run run = runAt(beaten, chosen);
    const auto& scene = *shippedContent().scenes.find("map");
    const decl::Use phone = mapTree({run, {}, shippedContent(), *shippedCatalog(), scene, 390, 844}, calls.actions());
    const decl::Use laptop = mapTree({run, {}, shippedContent(), *shippedCatalog(), scene, 1152, 720}, calls.actions());
    const decl::Use tall = mapTree({run, {}, shippedContent(), *shippedCatalog(), scene, 390, 900}, calls.actions());
    // 124 is 844 - 720, the height the laptop lacks beside the phone. The 900 high screen has 56
    // to spare, yet its camera must not move down.
    EXPECT_EQ(cameraHome(laptop), cameraHome(phone) + 124) << beaten << "/" << chosen;
    EXPECT_EQ(cameraHome(tall), cameraHome(phone)) << "a taller screen shows more, from the same home";
  }
}

TEST(MapScreen, APlaceAtTheForkIsPickedThenRiddenInto) {
  const rules::Run run = runAt(1, 0);
  const std::string id = run.trail[0][0];
  const std::string name = shippedContent().places.find(id)->name;
  Calls calls;
  const decl::Use before = mapFor(run, rules::UiState{}, calls);
  // The building's key joins stop and place with a dash, "0-" and the id, whereas the pick's key
  // below is "place:0:" and the id. The two forms must not be mixed up.
  const decl::Use* building = find(before, "street-building", "0-" + id);
  ASSERT_NE(building, nullptr);
  EXPECT_EQ(text(*building, "status"), "AVAILABLE");
  tap(*building, "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"confirm place:0:" + id, "go " + id}));

  // Sets by hand the state after the first tap, as the recorder never changes the UI state.
  rules::UiState picked;
  picked.pick = "place:0:" + id;
  picked.standing = picked.pick;
  const decl::Use after = mapFor(run, picked, calls);
  EXPECT_EQ(text(*find(after, "street-building", "0-" + id), "status"), "SELECTED");
  EXPECT_EQ(text(after, "text"), shippedContent().places.find(id)->text);
  ASSERT_EQ(after.slots.at("buttons").size(), 1u);
  EXPECT_EQ(text(after.slots.at("buttons")[0], "label"), "RIDE IN");
  EXPECT_FALSE(name.empty());
}

TEST(MapScreen, AStopFurtherUpIsReadButNotRidden) {
  const rules::Run run = runAt(1, 0);
  // Stops 0 to forks[0] - 1 belong to the first stretch, so with 3 forks there this gives 4, the
  // second stop of the next one.
  const int later = run.forks[0] + 1;  // a fork of the next stretch
  const std::string id = run.trail[static_cast<std::size_t>(later)][1];
  rules::UiState ui;
  ui.pick = "place:" + std::to_string(later) + ":" + id;
  Calls calls;
  const decl::Use m = mapFor(run, ui, calls);
  EXPECT_EQ(text(m, "text"), "Further up the street: " + shippedContent().places.find(id)->text);
  EXPECT_TRUE(m.slots.at("buttons").empty());
  EXPECT_EQ(text(*find(m, "street-building", std::to_string(later) + "-" + id), "status"), "");
}

TEST(MapScreen, ABeatenOutlawsSignCountsTheFight) {
  rules::Run run = runAt(1, 0);
  rules::FightEntry fight;
  fight.outlaw = 0;
  rules::TurnLog turn;
  turn.before.coins = 30;
  turn.after.coins = 22;
  fight.turns = {turn};
  fight.reward = 3;
  run.fights = std::vector<rules::FightEntry>{fight};
  rules::UiState ui;
  ui.pick = "outlaw:0";
  Calls calls;
  const decl::Use m = mapFor(run, ui, calls);
  const std::string name = nameCase(shippedContent().outlaws[0]->name);
  // The sum is the change over the turn plus the reward: 22 - 30 + 3 = -5. The expected text uses
  // the real minus sign, not a hyphen, and the singular "turn" for a count of 1.
  EXPECT_EQ(text(m, "text"), "Here lies " + name + ". Brought down in 1 turn, \u22125 coins all told.");
  EXPECT_EQ(name, "Sloth");
}

TEST(MapScreen, BlocksReadPastHereAndAhead) {
  const rules::Run run = runAt(2, 1);  // the second fork of Gluttony's stretch
  Calls calls;
  const decl::Use m = mapFor(run, rules::UiState{}, calls);
  std::vector<std::string> states;
  for (const decl::Use& b : m.slots.at("blocks")) states.push_back(text(b, "state"));
  // Listed from the far end down: the rest ahead, then here, then past.
  const int here = run.forks[0] + 1;
  // Turns a stop's number into its place in the reversed list. With 10 blocks and here = 4 it
  // gives 5, so entries 6 to 9 are past and 0 to 4 lie ahead.
  const std::size_t at = states.size() - 1 - static_cast<std::size_t>(here);
  // Just the start of the state is compared, so further words after it don't matter here.
  EXPECT_EQ(states[at].substr(0, 4), "here");
  for (std::size_t i = at + 1; i < states.size(); ++i) EXPECT_EQ(states[i].substr(0, 4), "past") << i;
  for (std::size_t i = 0; i < at; ++i) EXPECT_EQ(states[i].substr(0, 5), "ahead") << i;
}

}  // namespace
}  // namespace jamboree::screens
