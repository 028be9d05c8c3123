// A catalog with the shipped suits, rarities and symbols and a handful of
// charms, trophies, places and outlaws, for the rules' tests.
#pragma once

#include <memory>
#include <sstream>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules::testing {

// Turns a compact text into the symbol's words: commas split the words, blanks split a name from
// its numbers. For example "shoot 4,odds 50 3" becomes shoot with 4 and 0, then odds with 50 and
// 3.
inline SymbolDef symbolDef(const std::string& id, const std::string& suit, const std::string& rarity, int start,
                           const std::string& words, std::optional<std::string> fires = std::nullopt) {
  SymbolDef def;
  def.id = id;
  def.suit = suit;
  def.rarity = rarity;
  def.start = start;
  def.fires = std::move(fires);
  std::istringstream in(words);
  std::string item;
  while (std::getline(in, item, ',')) {
    std::istringstream parts(item);
    std::string name;
    parts >> name;
    // Both numbers start at 0 and stay there when the text gives none, so "dust" yields 0 and 0
    // and "guard 6" yields 6 and 0. The order of the words in the text is kept.
    SymbolWord word{wordFromName(name), 0, 0};
    parts >> word.a >> word.b;
    def.words.push_back(word);
  }
  return def;
}

// Builds a new catalog on each call, so a test may change its copy without touching another
// test's. Ids repeated between lists have to agree, since the lists refer to one another by name.
inline std::shared_ptr<Catalog> fixtureCatalog() {
  auto c = std::make_shared<Catalog>();
  // Sin and wild have no word of their own, hence the empty second value.
  c->suits = {{"desert", "guard"}, {"cowboy", "shoot"}, {"gold", "pays"}, {"sin", std::nullopt}, {"wild", std::nullopt}};
  c->rarities = {{"common", 100, false}, {"rare", 55, false, 0.35}, {"epic", 18, false, 0.6}, {"legendary", 4, true, 0.9},
                 {"trophy", 0, false},   {"cursed", 0, false}, {"blank", 0, false}, {"token", 0, false}};
  // The fourth argument is how many copies a fresh bag holds. Together they make 20: ten Dust,
  // three Prickly Pears, two Six-Shooters, two Gold Nuggets and one each of Dynamite, Pickaxe and
  // Golden Buffalo.
  c->symbols = {
      symbolDef("prickly-pear", "desert", "common", 3, "guard 6,kin 2"),
      symbolDef("bloom", "desert", "rare", 0, "bloom 3"),
      symbolDef("chili-ristra", "desert", "rare", 0, "weakness 25 25"),
      symbolDef("longhorn-skull", "desert", "epic", 0, "guard 4,gore"),
      symbolDef("six-shooter", "cowboy", "common", 2, "shoot 4,odds 50 3"),
      symbolDef("dynamite", "cowboy", "rare", 1, "shoot 25,once,wreck 50"),
      symbolDef("gatling-gun", "cowboy", "rare", 0, "shoot 5", "six-shooter"),
      symbolDef("sheriff-star", "cowboy", "epic", 0, "shoot 6,double 25 25"),
      symbolDef("gold-nugget", "gold", "common", 2, "pays 3 2,brittle 10"),
      symbolDef("diamond", "gold", "rare", 0, "pays 5 3,brittle 10"),
      symbolDef("pickaxe", "gold", "rare", 1, "shatter 2 1"),
      symbolDef("mine-cart", "gold", "epic", 0, "bankroll 10"),
      symbolDef("golden-buffalo", "wild", "legendary", 1, "wild,bonus"),
      symbolDef("multiplier", "wild", "legendary", 0, "wild,multiply 2"),
      symbolDef("lucky-seven", "wild", "legendary", 0, "wild,jackpot 777 77"),
      symbolDef("bar", "wild", "legendary", 0, "wild,lullaby"),
      symbolDef("wild-card", "wild", "token", 0, "wild"),
      symbolDef("dust", "sin", "blank", 10, "dust"),
      symbolDef("fools-gold", "sin", "cursed", 0, "hex 1,brittle 100"),
      symbolDef("devils-due", "sin", "cursed", 0, "hex 4,brittle 100"),
      symbolDef("cinderwick", "sin", "cursed", 0, "hex 3,fleeting"),
      symbolDef("black-cat", "sin", "cursed", 0, "jinx,fleeting"),
      symbolDef("rattler", "sin", "cursed", 0, "bite,fleeting"),
      symbolDef("table-scraps", "sin", "cursed", 0, "scraps 3,fleeting"),
      symbolDef("blast-multiplier", "wild", "token", 0, "wild,multiply 10"),
  };
  // The same seven ids appear in charmList below, where their details are; a charm added to one
  // has to be added to the other.
  c->charms = {"gang-colors", "lantern", "homestead", "silver-bullet", "adobe-walls", "ghost-town", "sinners-tithe"};
  c->trophies = {{"twelve-gauge", std::nullopt, std::nullopt, {{"gauge", {50, 40, 30}}}},
                 {"wild-deck", std::string("sloth"), std::string("wild-card"), {{"wilds", {2}}}},
                 {"rosary", std::string("greed"), std::nullopt, {{"last-rites", {}}}}};
  c->places = {"cemetery", "strangers-bargain", "bank", "wheelwright", "trading-post", "saloon", "church"};
  for (const auto& [id, rarity] : std::vector<std::pair<std::string, std::string>>{
           {"gang-colors", "common"}, {"lantern", "common"}, {"homestead", "rare"}, {"silver-bullet", "rare"},
           {"adobe-walls", "epic"}, {"ghost-town", "epic"}, {"sinners-tithe", "legendary"}})
    c->charmList.push_back({id, rarity, 0, false, {}});
  // These three lines pick charms by their position in the list just built, so inserting or
  // reordering charms above would give the effects to the wrong ones.
  c->charmList[1].removals = 2;                      // lantern: two removals
  c->charmList[5].sweepDust = true;                  // ghost-town: the Dust leaves
  c->charmList[6].adds = {"devils-due", "devils-due"};  // sinners-tithe
  // Fills a PlaceDef by field name, leaving its other fields at their defaults; only the places
  // marked risky need the last argument.
  auto place = [](std::string id, std::string does, double weight, bool risky = false) {
    PlaceDef p;
    p.id = std::move(id);
    p.does = std::move(does);
    p.weight = weight;
    p.risky = risky;
    return p;
  };
  // Holds the same ids as places in another order. The church is listed with weight 0, unlike the
  // other six.
  c->placeList = {place("trading-post", "symbol", 5), place("bank", "coins", 3),
                  place("wheelwright", "grow", 4),     place("saloon", "charm", 3),
                  place("cemetery", "cut", 2, true),   place("strangers-bargain", "barter", 2, true),
                  place("church", "cut", 0)};
  c->gaps = {{"sloth", 1, 1, {{0, 0}}},          {"gluttony", 2, 2, {{0, 0}, {100, 100}}},
             {"greed", 2, 2, {{10, 15}, {100, 100}}}, {"envy", 1, 3, {}},
             {"lust", 2, 2, {{0, 0}, {33, 50}}},  {"wrath", 1, 1, {{33, 33}}},
             {"pride", 1, 1, {{50, 50}}}};
  c->heat = {{{"curse", {1}}}, {{"fury", {}}}, {{"forks", {1}}}};
  // The three ids recur in gunslingerList and herdTrigger, so a new rider needs an entry in each.
  c->gunslingers = {"cowboy", "trapper", "powderman"};
  c->gunslingerList = {{"cowboy", "stampede"}, {"trapper", "buffalo-hunt"}, {"powderman", "buffalo-blast"}};
  c->herdTrigger = {{"cowboy", 3}, {"trapper", 3}, {"powderman", 3}};
  // Position matters: a fight names its outlaw by index, so Sloth must stay 0 and the Devil 7. The
  // health figures are this catalog's own, such as 120 for Sloth where the shipped content has
  // 100.
  for (const auto& [id, health] : std::vector<std::pair<std::string, int>>{
           {"sloth", 120}, {"gluttony", 150}, {"greed", 180}, {"envy", 200},
           {"lust", 220}, {"wrath", 260}, {"pride", 300}, {"devil", 400}}) {
    OutlawDef outlaw;
    outlaw.id = id;
    outlaw.health = health;
    c->outlaws.push_back(outlaw);
  }
  c->practiceHealth = 60;
  c->heatLevels = 5;
  c->practiceBag = {"six-shooter", "six-shooter", "prickly-pear", "gold-nugget", "dust", "dust"};
  // Runs after the lists are complete, so that it sees their final content; entries added later
  // would need another call.
  c->index();
  return c;
}

// A small valid run standing in the spin phase of the first fight.
inline Run fixtureRun(const Catalog& catalog) {
  // Written out field by field instead of going through the game's own run creation, so tests get
  // the same run whatever that code does. Seed and origin are equal, as no step has been taken
  // yet.
  Run r;
  r.seed = 12345;
  r.origin = 12345;
  r.coins = tuning.START_COINS;
  // Each copy takes the next uid, so the 20 symbols of the bag can be told apart even when their
  // kind is the same.
  for (const auto& s : catalog.symbols)
    for (int i = 0; i < s.start; ++i) r.bag.push_back({r.nextUid++, s.id, 0, 0, std::nullopt, std::nullopt});
  r.reels = 3;
  r.rows = 3;
  // Three reels of three rows make nine cells, all empty because nothing has been spun.
  r.grid.assign(9, std::nullopt);
  r.fight.outlaw = 0;
  // Has to match Sloth's health in fixtureCatalog, or the fight would begin with him already hurt
  // or above his maximum.
  r.fight.hp = 120;
  r.fight.maxHp = 120;
  // The fork counts add up to 10, which is why the trail below gets ten pairs of places.
  r.forks = {1, 2, 2, 2, 1, 1, 1};
  for (int i = 0; i < 10; ++i) r.trail.push_back({"saloon", "bank"});
  return r;
}

}  // namespace jamboree::rules::testing
