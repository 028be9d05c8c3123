/*
 * Checks the rules that tie content documents to each other, such as references to known ids,
 * required counts and ordered levels. A helper builds a small input that passes, and the tests
 * break copies of it and compare the resulting messages. One function returns the problems as a
 * list, and the other throws them joined into a single error. Because the base input sits right at
 * several minimums, removing one entry is often enough to trigger a rule.
 */
#include <gtest/gtest.h>

#include <functional>

#include "content/crosscheck.hpp"
#include "content/errors.hpp"

using namespace jamboree::content;

namespace {

// The smallest content that holds together.
CrossCheckInput sound() {
  // Several entries exist just to satisfy another one, so a change here can add a second message
  // to cases further down.
  CrossCheckInput in;
  in.suits = {"cowboy", "fruit"};
  in.rarities = {"common", "rare"};
  in.sounds = {"bang", "yeehaw"};
  // Takes the full list of moods, so dropping its last entry leaves the devil mood without music.
  in.musicMoods = moods();
  in.heatIds = {"1", "2"};
  // The last number is how many the starting bag holds.
  in.symbols = {{"six-shooter", "cowboy", "common", std::nullopt, 5}, {"dust", "fruit", "common", std::nullopt, 3}};
  // The text uses both {suit} and {pair}, which is why clearing either field on the charm is a
  // problem.
  in.charms = {{"lucky", "cowboy", "rare", "six-shooter", "fruit", {"{suit} and {pair}"}}};
  in.outlaws = {{"sloth", "dust", 4}, {"gluttony", std::nullopt, 5}, {"devil", std::nullopt, 5}};
  in.hasHerd = true;
  // Has a value but pays nothing. Setting the value to 0 leaves the coin with neither, which is
  // refused.
  in.coins = {{"nugget", 1, 0}};
  // Two trophies is the minimum the vault accepts. The first has a wilds word and a {suit} text,
  // so it needs both its token and its suit, while the second needs nothing.
  in.trophies = {{"badge", "six-shooter", "cowboy", std::nullopt, true, {"{suit}"}}, {"star", {}, {}, {}, false, {}}};
  // Both places are safe, exactly as many as a safe fork needs. The bank also has a curse word and
  // so must name a curse.
  in.places = {{"saloon", "common", std::nullopt, false, true}, {"bank", std::nullopt, "dust", true, true}};
  // There is one gap for each outlaw that has another after it, so the devil, being last, gets
  // none. The first gap has two forks with two risky chances each.
  in.gaps = {{"sloth", 2, {2, 2}}, {"gluttony", 1, {}}};
  in.songTracks = {{"theme", "bang"}};
  in.cheers = {{"wow", "bang", "yeehaw"}};
  in.rests = {{"announcer", 1, 2}};
  // An ambience is named after a mood, optionally with -quiet at the end, so map-quiet passes
  // while saloon-quiet does not.
  in.ambiences = {{"fight", {"bang"}, "yeehaw"}, {"map-quiet", {}, std::nullopt}};
  return in;
}

TEST(CrossCheck, SoundContentPasses) {
  // The same input goes through both forms, the list that must be empty and the check that must
  // not throw.
  EXPECT_EQ(crossCheckProblems(sound()), std::vector<std::string>{});
  EXPECT_NO_THROW(crossCheckContent(sound()));
}

TEST(CrossCheck, EachBrokenReferenceOrRuleHasItsMessage) {
  // One edit to the passing input, and the full text of the single message it must cause.
  struct Case {
    std::function<void(CrossCheckInput&)> breakIt;
    std::string message;
  } cases[] = {
      {[](auto& in) { in.symbols[0].suit = "alien"; },
       "symbol \"six-shooter\": unknown suit \"alien\" (known: cowboy, fruit)"},
      {[](auto& in) { in.symbols[0].rarity = "mythic"; },
       "symbol \"six-shooter\": unknown rarity \"mythic\" (known: common, rare)"},
      {[](auto& in) { in.symbols[0].fires = "cannon"; },
       "symbol \"six-shooter\" fires: unknown symbol \"cannon\" (known: six-shooter, dust)"},
      {[](auto& in) { in.charms[0].symbol = "cannon"; },
       "charm \"lucky\" symbol=: unknown symbol \"cannon\" (known: six-shooter, dust)"},
      {[](auto& in) { in.charms[0].pair = "alien"; }, "charm \"lucky\" pair=: unknown suit \"alien\" (known: cowboy, fruit)"},
      {[](auto& in) { in.charms[0].pair.reset(); }, "charm \"lucky\": a word needs pair= on the charm"},
      {[](auto& in) { in.charms[0].suit.reset(); }, "charm \"lucky\": a word needs suit= on the charm"},
      {[](auto& in) { in.outlaws[0].corruption = "x"; },
       "outlaw \"sloth\" corruption: unknown symbol \"x\" (known: six-shooter, dust)"},
      {[](auto& in) { in.outlaws[1].turns = 0; },
       "outlaw \"gluttony\": needs at least one turn (an outlaw word inside its braces)"},
      {[](auto& in) { in.hasHerd = false; }, "content/stampede.kdl: needs a herd"},
      {[](auto& in) { in.coins.clear(); }, "content/stampede.kdl: needs a coin"},
      {[](auto& in) { in.coins[0].value = 0; }, "content/stampede.kdl: coin \"nugget\" needs value= or pays="},
      {[](auto& in) { in.trophies[0].token.reset(); }, "trophy \"badge\": a wilds word needs token= on the trophy"},
      {[](auto& in) { in.trophies[0].suit.reset(); }, "trophy \"badge\": a word needs suit= on the trophy"},
      {[](auto& in) { in.trophies[1].id = "lucky"; }, "trophy \"lucky\": a charm has that id too"},
      {[](auto& in) { in.trophies.pop_back(); }, "content/trophies.kdl: the vault needs at least two trophies"},
      {[](auto& in) { in.places[0].rarity = "x"; }, "place \"saloon\": unknown rarity \"x\" (known: common, rare)"},
      {[](auto& in) { in.places[1].curse.reset(); }, "place \"bank\": a curse word needs curse= on the place"},
      {[](auto& in) { in.places[1].safe = false; },
       "content/places.kdl: a safe fork needs 2 safe places (1); give more no risk words"},
      {[](auto& in) { in.gaps.push_back({"devil", 1, {}}); },
       "content/trail.kdl: gap \"devil\": not an outlaw with one after them"},
      {[](auto& in) { in.gaps.pop_back(); }, "content/trail.kdl: no gap \"gluttony\""},
      {[](auto& in) { in.gaps[0].riskyGroupSizes = {2, 3}; },
       "content/trail.kdl: gap \"sloth\" risky= fork 2: needs 2 chances, one a place (3)"},
      {[](auto& in) { in.gaps[1].riskyGroupSizes = {2, 2}; },
       "content/trail.kdl: gap \"gluttony\": risky= lists 2 forks, but it has at most 1"},
      {[](auto& in) {
         // Zeroes the start counts instead of removing the symbols, since removing them would also
         // break the references to six-shooter and dust.
         for (auto& s : in.symbols) s.start = 0;
       },
       "content/symbols.kdl: the starting bag is empty (give a symbol start=)"},
      {[](auto& in) { in.songTracks[0].sound = "boom"; },
       "song \"theme\" track: unknown sound \"boom\" (known: bang, yeehaw)"},
      {[](auto& in) { in.cheers[0].voice = "boom"; }, "cheer \"wow\" voice=: unknown sound \"boom\" (known: bang, yeehaw)"},
      {[](auto& in) { in.rests.clear(); }, "content/cheers.kdl: no rest \"announcer\""},
      {[](auto& in) { in.rests[0].max = 0.5; }, "content/cheers.kdl: rest \"announcer\" max= is under min="},
      {[](auto& in) { in.ambiences[1].id = "saloon-quiet"; },
       "content/sounds.kdl: ambience for an unknown mood \"saloon-quiet\" (moods: title, practice, church, map, "
       "fight, herd, devil)"},
      {[](auto& in) { in.ambiences[0].far = {"boom"}; },
       "ambience \"fight\" far=: unknown sound \"boom\" (known: bang, yeehaw)"},
      {[](auto& in) { in.musicMoods.pop_back(); }, "content/soundtrack.kdl: no music for the devil mood"},
      {[](auto& in) { in.heatIds = {"1", "3"}; }, "heat \"3\": levels run 1, 2, 3... in order (expected \"2\")"},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh input, so edits do not add up.
    CrossCheckInput in = sound();
    c.breakIt(in);
    // Compares the whole list, so a case also fails if its edit sets off a second, unrelated
    // message.
    EXPECT_EQ(crossCheckProblems(in), std::vector<std::string>{c.message}) << c.message;
  }
}

TEST(CrossCheck, CollectsEveryProblemInPassOrderIntoOneError) {
  CrossCheckInput in = sound();
  // Broken first here but reported last: messages follow the order of the checks, not that of the
  // edits.
  in.heatIds = {"2"};
  in.symbols[1].suit = "alien";
  in.outlaws.clear();
  // Without outlaws the remaining gaps would be reported too, so they are cleared to keep the
  // expected text to three lines.
  in.gaps.clear();
  try {
    crossCheckContent(in);
    FAIL();
  } catch (const ContentError& e) {
    // Problems are joined by line breaks, with none after the last.
    EXPECT_STREQ(e.what(),
                 "symbol \"dust\": unknown suit \"alien\" (known: cowboy, fruit)\n"
                 "content/outlaws.kdl: no outlaws\n"
                 "heat \"2\": levels run 1, 2, 3... in order (expected \"1\")");
  }
}

}  // namespace
