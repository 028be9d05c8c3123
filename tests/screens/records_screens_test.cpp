// The Wanted Wall and Past Runs: the wall's completion line, chips, entry
// states and cards, its empty texts and buttons; Past Runs' chips with their
// counts, its rows (result, score, detail, kit, badges), its empty texts and
// its buttons.
#include "decl/css/sheet.hpp"
#include "decl/css/tokens.hpp"
#include "screens/shared/elements.hpp"
#include "rules/records/score.hpp"
#include "screen_fixture.hpp"
#include "screens/runs/runs_screen.hpp"
#include "screens/wall/wall_screen.hpp"

namespace jamboree::screens {
namespace {

using testing::flag;
using testing::shippedCatalog;
using testing::shippedContent;
using testing::slotItem;
using testing::tap;
using testing::text;

// Checks the wall and Past Runs trees as plain data, without rendering them. A test fills in Meta
// or UiState, builds the tree through wallOf or runsOf, reads its bindings and taps its handlers;
// the handlers write a line to the log of a calls struct, which the test compares as a whole, so
// order and extra calls count too. findItem searches a tree depth first through all slots and
// gives null when nothing matches. The end of the file compiles the screens' style sheets.
const decl::Use* findItem(const decl::Use& u, const std::string& prefab, const std::string& key) {
  if (u.prefab == prefab && u.bindings.contains("key") && u.bindings.at("key").str() == key) return &u;
  for (const auto& [name, items] : u.slots)
    for (const decl::Use& item : items)
      if (const decl::Use* hit = findItem(item, prefab, key)) return hit;
  return nullptr;
}

// Gives one string per item in slot order. An item without the binding adds a failure and an empty
// string, so later positions do not shift; a slot that is absent altogether throws from at().
std::vector<std::string> labels(const decl::Use& u, const std::string& slot, const std::string& binding) {
  std::vector<std::string> out;
  for (const decl::Use& item : u.slots.at(slot)) out.push_back(text(item, binding));
  return out;
}

// The actions capture this, so the struct must stay in place and outlive every tree whose handlers
// are tapped.
struct WallCalls {
  std::vector<std::string> log;
  WallActions actions() {
    WallActions a;
    a.setFilter = [this](const std::string& f) { log.push_back("filter " + f); };
    a.openEntry = [this](const std::string& id, bool known) { log.push_back("open " + id + (known ? " known" : "")); };
    a.closeCard = [this] { log.push_back("close card"); };
    a.close = [this] { log.push_back("close"); };
    a.pastRuns = [this] { log.push_back("past runs"); };
    return a;
  }
};

// The ids overlap on purpose for the state checks: prickly-pear is seen, won and noticed, while
// cowboy is won but not noticed. Only cowboy adds to the riders won, since prickly-pear is no
// gunslinger, and the two downed outlaws give "Outlaws 2/".
rules::Meta metPlayer() {
  rules::Meta meta;
  meta.runs = 2;
  meta.wins = 1;
  meta.downed = {"sloth", "gluttony"};
  meta.seen = {"prospectors-pan", "prickly-pear"};
  meta.won = {"cowboy", "prickly-pear"};
  meta.noticed = std::vector<std::string>{"prickly-pear"};
  return meta;
}

decl::Use wallOf(const rules::Meta& meta, const rules::UiState& ui, WallCalls& calls) {
  return wallTree({meta, ui, shippedContent(), *shippedCatalog(), 390}, calls.actions());
}

TEST(WantedWall, TheCompletionLineAndTheChips) {
  WallCalls calls;
  rules::UiState ui;
  ui.panel = "wall";
  const decl::Use fresh = wallOf(rules::Meta{}, ui, calls);
  const auto& c = shippedContent();
  const std::size_t riders = c.gunslingers.size(), outlaws = c.outlaws.size();
  const std::string sub = text(fresh, "sub");
  // rfind from position 0 matches only at the start of the text, so this is a prefix check. The
  // totals for outlaws and riders come from the content; the total after "Found 0/" is left open.
  EXPECT_EQ(sub.rfind("Outlaws 0/" + std::to_string(outlaws) + " \u00b7 Found 0/", 0), 0u) << sub;
  EXPECT_NE(sub.find(" \u00b7 Riders won 0/" + std::to_string(riders)), std::string::npos) << sub;
  const auto chips = labels(fresh, "chips", "label");
  ASSERT_EQ(chips.size(), 4u);
  EXPECT_EQ(chips[0], "ALL");
  EXPECT_EQ(chips[1], "NEW 0");
  EXPECT_EQ(chips[3], "STARRED 0");
  EXPECT_EQ(labels(fresh, "chips", "state"), (std::vector<std::string>{"on", "", "", ""}));

  const decl::Use met = wallOf(metPlayer(), ui, calls);
  EXPECT_NE(text(met, "sub").find("Outlaws 2/"), std::string::npos);
  EXPECT_NE(text(met, "sub").find("Riders won 1/"), std::string::npos);
  // The chip is looked up by its key, and that same key is what the filter action receives.
  tap(slotItem(met, "chips", "missing"), "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"filter missing"}));
}

TEST(WantedWall, EachEntryShowsHowFarItIsKnown) {
  WallCalls calls;
  rules::UiState ui;
  ui.panel = "wall";
  ui.pick = "wall:sloth";
  const decl::Use wall = wallOf(metPlayer(), ui, calls);
  // States are compared as whole strings, so word order matters. Cowboy, sloth and prospectors-pan
  // are known but not in noticed, which gives them "new"; prickly-pear is in noticed and lacks it.
  // Trapper is in none of the lists and still reads as found, unlike greed, spyglass and bloom,
  // which are hidden. The pick "wall:sloth" adds "picked" to that one entry.
  struct Case {
    const char* prefabKey;
    const char* state;
  } cases[] = {
      {"cowboy", "big found won new"},
      {"trapper", "big found"},
      {"sloth", "big found downed new picked"},
      {"greed", "big hidden"},
      {"prospectors-pan", "common found new"},
      {"spyglass", "common hidden"},
      {"prickly-pear", "common found won big"},
      {"bloom", "rare hidden big"},
  };
  for (const Case& k : cases) {
    const decl::Use* item = findItem(wall, "wall-item", k.prefabKey);
    ASSERT_NE(item, nullptr) << k.prefabKey;
    EXPECT_EQ(text(*item, "state"), k.state) << k.prefabKey;
  }
  // The pointer leads into the wall tree, which has to stay alive while it is used.
  const decl::Use* sloth = findItem(wall, "wall-item", "sloth");
  EXPECT_TRUE(flag(*sloth, "downed"));
  EXPECT_EQ(text(*sloth, "pic"), "outlaw-sloth");
  // A hidden entry can be tapped as well: it opens with known false, so its log line has no "
  // known" at the end.
  tap(*findItem(wall, "wall-item", "greed"), "tap");
  tap(*sloth, "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"open greed", "open sloth known"}));
}

TEST(WantedWall, TheCardsOfEntries) {
  const rules::Meta meta = metPlayer();
  rules::UiState ui;
  const WallInput in{meta, ui, shippedContent(), *shippedCatalog(), 390};
  // Relies on Sloth being the first outlaw in the content, as the case below pairs this alias and
  // quip with the id "sloth".
  const auto& sloth = *shippedContent().outlaws[0];
  const auto& cowboy = *shippedContent().gunslingers.find("cowboy");
  struct Case {
    rules::WallKind kind;
    std::string id, name, tag, text, flavor;
  };
  // Covers known and unknown entries. Sloth is downed, so its card gives figures and a quip; its
  // 100, 20 and 20 are written out here and must follow the content. Greed is not downed: name and
  // alias still show, but the text gives no figures and the flavor is empty. An unfound symbol or
  // charm keeps its name and gets a hint on where it turns up, which differs between the two
  // kinds.
  const std::vector<Case> cases{
      {rules::WallKind::Outlaw, "sloth", "SLOTH", content::upperCase(sloth.alias),
       "Bounty paid. 100 health, 20 coins and a bounty of 20.", "\u201c" + sloth.quip + "\u201d"},
      {rules::WallKind::Outlaw, "greed", "GREED", "THE RAILROAD MAN", "Still riding the Strip.", ""},
      {rules::WallKind::Gunslinger, "cowboy", "COWBOY", "STAMPEDE", "Won a run. " + cowboy.description, ""},
      {rules::WallKind::Symbol, "bloom", "DESERT BLOOM", "NOT FOUND YET",
       "Ride the trail: it turns up in a saddlebag, a store, or an outlaw's dirty work.", ""},
      {rules::WallKind::Charm, "spyglass", "Spyglass", "NOT FOUND YET",
       "Ride the trail: it turns up in a strongbox, a store or the vault.", ""},
  };
  for (const Case& c : cases) {
    // wallCard is called directly, so the ui needs no pick for a card to be made.
    const WallCard card = wallCard(in, rules::WallEntry{c.kind, c.id});
    EXPECT_EQ(card.name, c.name) << c.id;
    EXPECT_EQ(card.tag, c.tag) << c.id;
    EXPECT_EQ(card.text, c.text) << c.id;
    EXPECT_EQ(card.flavor, c.flavor) << c.id;
  }
  // A found charm reads its own help card.
  const WallCard pan = wallCard(in, {rules::WallKind::Charm, "prospectors-pan"});
  EXPECT_EQ(pan.name, "Prospector's Pan");
  EXPECT_NE(pan.tag, "NOT FOUND YET");
  EXPECT_FALSE(pan.text.empty());
}

TEST(WantedWall, ButtonsChipsAndTheEmptyText) {
  WallCalls calls;
  rules::UiState ui;
  ui.panel = "wall";
  const decl::Use plain = wallOf(metPlayer(), ui, calls);
  EXPECT_EQ(labels(plain, "buttons", "label"), (std::vector<std::string>{"PAST RUNS", "CLOSE"}));
  // Taps follow the order of the labels checked above, which ties each label to its action.
  for (const auto& b : plain.slots.at("buttons")) tap(b, "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"past runs", "close"}));

  // With a card open, CLOSE, a chip and the wall around it only close the card.
  calls.log.clear();
  ui.pick = "wall:sloth";
  const decl::Use carded = wallOf(metPlayer(), ui, calls);
  EXPECT_EQ(labels(carded, "buttons", "label"), (std::vector<std::string>{"CLOSE"}));
  EXPECT_NE(text(carded, "layout").find("carded"), std::string::npos);
  ASSERT_EQ(carded.slots.at("help").size(), 1u);
  tap(carded.slots.at("buttons")[0], "tap");
  tap(slotItem(carded, "chips", "new"), "tap");
  tap(carded, "dismissHelp");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"close card", "close card", "close card"}));

  rules::UiState starred;
  starred.panel = "wall";
  starred.wallFilter = "starred";
  // An empty Meta has no stars, so the filter leaves nothing and one section carries the
  // explaining text instead.
  const decl::Use none = wallOf(rules::Meta{}, starred, calls);
  ASSERT_EQ(none.slots.at("sections").size(), 1u);
  EXPECT_EQ(text(none.slots.at("sections")[0], "text"), "No stars yet: win a run, and what you rode with gets one.");
}

// ---------------------------------------------------------------- Past Runs

struct RunsCalls {
  std::vector<std::string> log;
  RunsActions actions() {
    RunsActions a;
    // No value stands for the default, logged as "all" here and as "newest" for the sort, so a tap
    // that clears the choice can be told from one that names it.
    a.setFilter = [this](const std::optional<std::string>& f) { log.push_back("filter " + f.value_or("all")); };
    a.setSort = [this](const std::optional<std::string>& s) { log.push_back("sort " + s.value_or("newest")); };
    a.open = [this](const std::string& id) { log.push_back("open " + id); };
    a.more = [this] { log.push_back("more"); };
    a.back = [this] { log.push_back("back"); };
    return a;
  }
};

// Makes a short record in the Json form that UiState keeps. A run without a score gets no badges,
// and only a won run counts eight beaten.
rules::Json summary(const std::string& id, const std::string& outcome, std::int64_t endedAt, std::optional<int> score) {
  rules::RunSummary s;
  s.id = id;
  s.outcome = outcome;
  s.endedAt = endedAt;
  s.gunslinger = "cowboy";
  s.outlaw = 2;
  s.beaten = outcome == "won" ? 8 : 2;
  s.playedMs = 725'000;
  s.score = score;
  // Each comparison adds 0 or 1: a score of 4200 gives 1 badge, 5000 gives 2 and 10000 gives 3.
  s.badges = score ? 1 + (*score >= 5000) + (*score >= 10000) : 0;
  s.kit = std::vector<std::string>{};
  return rules::summaryToJson(s);
}

decl::Use runsOf(const rules::UiState& ui, RunsCalls& calls) {
  return runsTree({ui, shippedContent(), [](std::int64_t ms) { return "at " + std::to_string(ms); }}, calls.actions());
}

// Steps through three states that must stay distinct: pastRuns unset means still loading and gives
// no rows, an empty vector means loaded with no runs, and a filter that matches none of the runs
// has its own text. The last two put their text in a row.
TEST(PastRuns, LoadingAndEmptyTexts) {
  RunsCalls calls;
  rules::UiState ui;
  ui.panel = "runs";
  const decl::Use loading = runsOf(ui, calls);
  EXPECT_EQ(text(loading, "loading"), "Loading\u2026");
  EXPECT_TRUE(loading.slots.at("lists")[0].slots.at("rows").empty());

  ui.pastRuns = std::vector<rules::Json>{};
  const decl::Use empty = runsOf(ui, calls);
  EXPECT_EQ(text(empty, "loading"), "");
  EXPECT_EQ(text(empty.slots.at("lists")[0].slots.at("rows")[0], "text"), "No finished runs yet. Ride out and come back.");

  ui.pastRuns = std::vector<rules::Json>{summary("a", "lost", 5, std::nullopt)};
  ui.pastFilter = "won";
  const decl::Use filtered = runsOf(ui, calls);
  EXPECT_EQ(text(filtered.slots.at("lists")[0].slots.at("rows")[0], "text"), "None of these yet.");
}

TEST(PastRuns, ChipsCountEveryOutcome) {
  RunsCalls calls;
  rules::UiState ui;
  ui.panel = "runs";
  ui.pastRuns = std::vector<rules::Json>{summary("a", "won", 30, 4200), summary("b", "lost", 20, std::nullopt),
                                         summary("c", "lost", 10, std::nullopt)};
  const decl::Use u = runsOf(ui, calls);
  EXPECT_EQ(labels(u, "chips", "label"), (std::vector<std::string>{"ALL 3", "WON 1", "BUSTED 2", "GAVE UP 0"}));
  // ALL is on because no filter is set. GAVE UP counts 0 and so gets "none", while the other
  // unpicked chips have an empty state.
  EXPECT_EQ(labels(u, "chips", "state"), (std::vector<std::string>{"on", "", "", "none"}));
  EXPECT_EQ(labels(u, "order", "label"), (std::vector<std::string>{"NEWEST", "BEST SCORE"}));
  EXPECT_EQ(text(u.slots.at("lists")[0], "key"), "newest");
  tap(slotItem(u, "chips", "lost"), "tap");
  tap(slotItem(u, "order", "score"), "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"filter lost", "sort score"}));
}

TEST(PastRuns, EachRowAsItReads) {
  rules::RunSummary won;
  won.id = "won";
  won.outcome = "won";
  won.gunslinger = "trapper";
  won.outlaw = 7;
  won.beaten = 8;
  won.endedAt = 50;
  won.playedMs = 725'000;
  won.score = 10500;
  won.badges = 3;
  const auto& charms = shippedContent().charms;
  const std::string trophy = shippedContent().trophies.at(0).id;
  // Eight items with the trophy last, so the row has to move it to the front and cut the list:
  // trophy, five charms, then "+2" for the remaining two, seven slots in all.
  won.kit = std::vector<std::string>{charms.at(0).id, charms.at(1).id, charms.at(2).id, charms.at(3).id,
                                     charms.at(4).id, charms.at(5).id, charms.at(6).id, trophy};
  rules::RunSummary lost;
  lost.id = "lost";
  lost.outcome = "lost";
  // This id is not in the content, which exercises the fallback to the cowboy in both the detail
  // text and the portrait.
  lost.gunslinger = "mystery-rider";
  lost.outlaw = 2;
  lost.beaten = 2;
  lost.heat = 2;
  lost.endedAt = 40;
  // 3,725 whole seconds are 1 hour, 2 minutes and 5 seconds, shown as 1:02:05; the last 999 ms are
  // dropped, not rounded up. The won run's 725 seconds have no hour part and read 12:05.
  lost.playedMs = 3'725'999;
  lost.kit = std::vector<std::string>{};
  // Copies the lost run and sets heat to 0, so the detail line must leave out the HEAT part. The
  // falling endedAt values 50, 40 and 30 match the newest-first order the cases expect.
  rules::RunSummary gaveUp = lost;
  gaveUp.id = "gave-up";
  gaveUp.outcome = "abandoned";
  gaveUp.heat = 0;
  gaveUp.endedAt = 30;

  RunsCalls calls;
  rules::UiState ui;
  ui.panel = "runs";
  ui.pastRuns = std::vector<rules::Json>{rules::summaryToJson(won), rules::summaryToJson(lost), rules::summaryToJson(gaveUp)};
  const decl::Use u = runsOf(ui, calls);
  const auto& rows = u.slots.at("lists")[0].slots.at("rows");
  // Stops the test here on a wrong count, because the loop below indexes the three cases by row.
  ASSERT_EQ(rows.size(), 3u);
  struct Case {
    const char *state, *result, *score, *unit, *detail;
    bool best;
    std::size_t badges;
  } cases[] = {
      {"won", "WON", "10,500", "SCORE", "TRAPPER \u00b7 TIME 12:05", true, 3},
      {"lost bare", "BUSTED", "2/8", "DOWN", "COWBOY VS GREED \u00b7 HEAT 2 \u00b7 TIME 1:02:05", false, 0},
      {"abandoned bare", "GAVE UP", "2/8", "DOWN", "COWBOY VS GREED \u00b7 TIME 1:02:05", false, 0},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].result);
    EXPECT_EQ(text(rows[i], "state"), cases[i].state);
    EXPECT_EQ(text(rows[i], "result"), cases[i].result);
    EXPECT_EQ(text(rows[i], "score"), cases[i].score);
    EXPECT_EQ(text(rows[i], "unit"), cases[i].unit);
    EXPECT_EQ(text(rows[i], "detail"), cases[i].detail);
    EXPECT_EQ(flag(rows[i], "best"), cases[i].best);
    EXPECT_EQ(rows[i].slots.at("badges").size(), cases[i].badges);
  }
  // An unknown rider is drawn as the cowboy; the run ended on Greed.
  EXPECT_EQ(text(rows[1], "rider"), shippedContent().gunslingers.find("cowboy")->portrait);
  EXPECT_EQ(text(rows[1], "face"), "outlaw-greed");
  EXPECT_EQ(text(rows[0], "when"), "at 50");
  // The kit: the trophy first, six shown, the rest counted.
  const auto& kit = rows[0].slots.at("kit");
  ASSERT_EQ(kit.size(), 7u);
  EXPECT_EQ(text(kit[0], "key"), trophy);
  EXPECT_EQ(text(kit[0], "kind"), "trophy");
  EXPECT_EQ(text(kit[6], "text"), "+2");
  tap(rows[1], "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"open lost"}));
  EXPECT_EQ(labels(u, "buttons", "label"), (std::vector<std::string>{"BACK"}));
}

TEST(PastRuns, MoreShowsWhenRowsRemain) {
  RunsCalls calls;
  rules::UiState ui;
  ui.panel = "runs";
  std::vector<rules::Json> many;
  // endedAt falls from 100 to 56, so the runs are already newest first.
  for (int i = 0; i < 45; ++i) many.push_back(summary("r" + std::to_string(i), "lost", 100 - i, std::nullopt));
  ui.pastRuns = many;
  const decl::Use first = runsOf(ui, calls);
  EXPECT_EQ(first.slots.at("lists")[0].slots.at("rows").size(), 30u);
  EXPECT_EQ(labels(first, "buttons", "label"), (std::vector<std::string>{"MORE", "BACK"}));
  for (const auto& b : first.slots.at("buttons")) tap(b, "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"more", "back"}));
  // Asking for 60 with 45 runs shows all 45, and MORE goes away; with pastShown unset the first
  // view stopped at 30.
  ui.pastShown = 60;
  const decl::Use all = runsOf(ui, calls);
  EXPECT_EQ(all.slots.at("lists")[0].slots.at("rows").size(), 45u);
  EXPECT_EQ(labels(all, "buttons", "label"), (std::vector<std::string>{"BACK"}));
}

}  // namespace
}  // namespace jamboree::screens

// Declared at global scope, because inside the namespaces below the same lines would name other
// variables.
extern const char* const kEndSheet;
extern const char* const kWallSheet;
extern const char* const kRunsSheet;

namespace jamboree::screens {
namespace {

// Every records sheet reads with the shared one: no unknown property or value.
TEST(RecordsSheets, EachSheetCompiles) {
  registerSharedElements({});
  for (const char* sheet : {kEndSheet, kWallSheet, kRunsSheet}) {
    // Both sheets are compiled as one text with the shared one first.
    const std::string text = std::string(css::sharedSheetText()) + sheet;
    try {
      css::compileSheet(text, {{"--touch-size", "44px"}});
    } catch (const std::exception& e) {
      // Catching inside the loop lets the remaining sheets compile after one fails.
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
}  // namespace jamboree::screens
