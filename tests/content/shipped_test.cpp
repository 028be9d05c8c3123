// The shipped content as a whole: it loads, holds together, and broken
// copies of its documents stop the load with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "content/charm_modifiers.hpp"
#include "content/errors.hpp"
#include "support.hpp"

namespace jamboree::content {
namespace {

// Registering has to come first: loadContent takes no folder and works from the documents in the
// registry.
std::shared_ptr<const Content> loadFolder(const std::string& root) {
  testing::registerFolder(root);
  return loadContent();
}

class ShippedContent : public ::testing::Test {
 protected:
  // Loaded once for the whole suite, as every test here only reads the content. Loading again in a
  // test leaves this object alone, since the suite holds its own reference until teardown.
  static void SetUpTestSuite() { content_ = loadFolder(testing::sourceDir()); }
  static void TearDownTestSuite() { content_.reset(); }
  static std::shared_ptr<const Content> content_;
};
std::shared_ptr<const Content> ShippedContent::content_;

TEST_F(ShippedContent, LoadsEveryKindAndPassesTheCrossCheck) {
  const Content& c = *content_;
  // The map allows lookup by name, while the original list keeps its order for the checks of the
  // first and last kind. A name that isn't there gives 0 and fails its expectation instead of
  // ending the test.
  std::map<std::string, size_t> counts(c.counts.begin(), c.counts.end());
  EXPECT_EQ(counts["sound"], 227u);
  EXPECT_EQ(counts["place"], 19u);
  EXPECT_EQ(counts["trophy"], 10u);
  EXPECT_EQ(counts["copy"], 73u);
  EXPECT_EQ(counts["song"], 4u);
  EXPECT_EQ(counts["music"], 7u);
  EXPECT_EQ(c.counts.size(), 31u);
  EXPECT_EQ(c.counts.front().first, "gunslinger");
  EXPECT_EQ(c.counts.back().first, "link");
  // Runs the cross check once more on the finished content and expects an empty list.
  EXPECT_TRUE(crossCheckProblems(crossCheckInput(c)).empty());
}

// Replaces the registered folder with the documents built into the program and loads those. Only
// the number of records per kind is compared, so an edit that keeps the counts would not show
// here.
TEST_F(ShippedContent, TheEmbeddedDocumentsAreTheShippedOnes) {
  clearRegistry();
  registerEmbeddedDocuments();
  std::shared_ptr<const Content> embedded = loadContent();
  EXPECT_EQ(embedded->counts, content_->counts);
}

TEST_F(ShippedContent, DerivedTables) {
  const Content& c = *content_;
  // Stops the test early if there is no herd, since the next lines dereference it.
  ASSERT_TRUE(c.herd);
  EXPECT_EQ(c.herd->title, "STAMPEDE!");
  EXPECT_EQ(c.herd->trigger, 3);
  ASSERT_EQ(c.stampedeCoins.size(), 3u);
  EXPECT_EQ(c.stampedeCoins[2].id, "minor");
  ASSERT_EQ(c.gaps.size(), 7u);
  EXPECT_EQ(c.gaps[1].after, "gluttony");
  EXPECT_EQ(c.gaps[1].max, 2);
  EXPECT_EQ(*riskyChances(c.gaps[1], 5), (std::vector<double>{100, 100}));
  // Rules depend on the heat level asked for: level 2 has the fury but no forks yet, level 3
  // brings one fork, and level 0 has no curses.
  HeatRules two = heatRules(c.heat, 2);
  EXPECT_EQ(two.curses, 1);
  EXPECT_TRUE(two.fury);
  EXPECT_FALSE(two.forks);
  EXPECT_EQ(heatRules(c.heat, 3).forks, 1);
  EXPECT_EQ(heatRules(c.heat, 0).curses, 0);
  EXPECT_EQ(c.links.find("discord")->url, "");
  EXPECT_EQ(c.scenes.find("map")->plazaY, -15);
  EXPECT_EQ(c.churchPages.find("gifts")->always, true);
  EXPECT_EQ(c.soundtrack.find("fight")->key, "D");
  // An optional without a value, so this song has no loop start set.
  EXPECT_FALSE(c.soundtrack.find("fight")->loopStart);
}

TEST_F(ShippedContent, TrophyAndPlaceTexts) {
  const Content& c = *content_;
  // The suits and rarities are passed in because the card also needs details that the trophy only
  // refers to, such as its rim, which is given as a palette token.
  Card horn = trophyCard(trophyById(c.trophies, "saddle-horn"), c.suits, c.rarities);
  EXPECT_EQ(horn.key, "trophy:saddle-horn");
  EXPECT_EQ(horn.tag, "TROPHY");
  EXPECT_EQ(horn.rim, "--rarity-legendary");
  // One sentence per effect of the trophy, joined in a single text.
  EXPECT_EQ(horn.text,
            "Carry 1 extra charm. Charm and trophy offers show 1 extra option. Gain 3 coins at the end of every turn.");
  EXPECT_EQ(trophyCard(trophyById(c.trophies, "gamblers-chip"), c.suits, c.rarities).text,
            "Bet x3: switch it on or off 2 times a fight.");
  EXPECT_THROW(trophyById(c.trophies, "lantern"), ContentError);

  // The symbols are needed to turn the id of a curse into its display name: the place says
  // fools-gold and the price reads "Fool's Gold".
  EXPECT_EQ(placePrice(*c.places.find("cursed-mine"), c.symbols), "+3 Fool's Gold in your bag");
  EXPECT_EQ(placePrice(*c.places.find("strangers-bargain"), c.symbols), "Surrender your trophy when you take a charm");
  EXPECT_TRUE(c.places.find("strangers-bargain")->risky());
  EXPECT_FALSE(c.places.find("bank")->risky());

  // The values fill the placeholders in braces by name. Leaving out health is an error that names
  // the placeholder, so a half-filled text can't reach the screen, and an unknown text id has an
  // error of its own.
  EXPECT_EQ(locationText(c.placeTexts, "onward", {{"outlaw", "GREED"}, {"health", "150"}}),
            "Next: GREED, 150 health.");
  try {
    locationText(c.placeTexts, "onward", {{"outlaw", "GREED"}});
    FAIL();
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "location text \"onward\": missing {health}");
  }
  try {
    locationText(c.placeTexts, "farewell");
    FAIL();
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "unknown location text \"farewell\"");
  }
}

// Effects of the charms and the trophy are added up. The saddle horn's card promises 3 coins a
// turn and one extra option, so the other 3 of the 6 coins come from the two charms.
TEST_F(ShippedContent, RunModifiersFoldCharmsAndTrophy) {
  const Content& c = *content_;
  auto m = charmModifiers(c, {"prospectors-pan", "adobe-walls"}, std::string("saddle-horn"));
  EXPECT_EQ(m->turnCoins, 6);
  EXPECT_EQ(m->extraChoice, 1);
  EXPECT_EQ(m->guardPct, 75);
  EXPECT_TRUE(m->armor);
  // Compares the pointers, not the values: asking again with the same charms and trophy must
  // return the object made the first time.
  EXPECT_EQ(charmModifiers(c, {"prospectors-pan", "adobe-walls"}, std::string("saddle-horn")), m);  // kept
  // With no charms and no trophy the result equals a default CharmModifiers, so nothing is added
  // by itself.
  EXPECT_EQ(*charmModifiers(c, {}, std::nullopt), CharmModifiers{});
  EXPECT_EQ(rigCharmSlots(c, std::string("saddle-horn")), 1);
  // The three slots everyone has plus the one from the trophy.
  EXPECT_EQ(charmSlots(c, std::string("saddle-horn")), 4);
  EXPECT_EQ(charmSlots(c, std::nullopt), 3);
  EXPECT_THROW(charmModifiers(c, {"no-such-charm"}, std::nullopt), ContentError);
}

// A layer with repeats is expanded into one layer per strike. Strikes count from 0 and fill layers
// 1 to 10 here, so strike 9 is layer 10.
TEST_F(ShippedContent, SoundsExpandTheirRepeats) {
  const Content& c = *content_;
  const SoundRecord& spin = soundById(c.sounds, "bonus-spin");
  ASSERT_EQ(spin.layers.size(), 12u);
  EXPECT_EQ(spin.layers[1].strike, 0);
  EXPECT_EQ(spin.layers[10].strike, 9);
  // The first strike comes at 40 and each later one 48 after the last, which puts strike 9 at 472.
  EXPECT_DOUBLE_EQ(spin.layers[10].at, 40 + 9 * 48);
  EXPECT_DOUBLE_EQ(spin.layers[1].rate, 1);
  EXPECT_NEAR(spin.layers[10].rate, 1.5, 1e-12);
  // The rate climbs from 1 to 1.5 over nine steps by equal factors, not equal amounts. Strike 4 is
  // therefore 1.5 to the power 4/9, about 1.197, where a straight line would give about 1.222.
  EXPECT_NEAR(spin.layers[5].rate, std::pow(1.5, 4.0 / 9), 1e-12);
  // The target rate is used up by the expansion, so the single strikes carry a fixed rate.
  EXPECT_FALSE(spin.layers[5].rateTo);
  EXPECT_FALSE(spin.direct());
  EXPECT_TRUE(soundById(c.sounds, "tick").direct());
  EXPECT_NEAR(soundLength(soundById(c.sounds, "voice-bonus")), 1.047 + 0.055 + 2.6, 1e-12);

  int samples = 0, tones = 0, noise = 0, direct = 0;
  for (const auto& [id, s] : c.sounds) {
    // Collects the kinds used in one sound. Comparing the whole set counts a sound only if all its
    // layers are of that one kind, so a mix of tone and sample is in none of the three sums.
    std::set<std::string> kinds;
    for (const SoundLayer& l : s->layers) kinds.insert(l.kind);
    samples += kinds == std::set<std::string>{"sample"};
    tones += kinds == std::set<std::string>{"tone"};
    noise += kinds == std::set<std::string>{"noise"};
    direct += s->direct();
  }
  EXPECT_EQ(samples, 124);
  EXPECT_EQ(tones, 15);
  EXPECT_EQ(noise, 4);
  EXPECT_EQ(direct, 104);
  try {
    soundById(c.sounds, "moo");
    FAIL();
  } catch (const ContentError& e) {
    // Only the start is compared, because the message goes on to list the known sounds and would
    // change with each new one.
    EXPECT_EQ(std::string(e.what()).substr(0, 58), "no sound \"moo\" in content/sounds.kdl (known: tap, spin, sn");
  }
}

// An octave halves or doubles the frequency, so A2 is 440 / 4 = 110. C4 lies nine semitones below
// A4, which gives 440 * 2^(-9/12), about 261.63. A sharp and the flat of the next letter are the
// same pitch. The letter must be a note name and the octave a single digit, so "H2", "A" and "A22"
// give no value.
TEST(SongNotes, FrequenciesFollowTheLetterAndOctave) {
  EXPECT_DOUBLE_EQ(*noteFrequency("A4"), 440);
  EXPECT_DOUBLE_EQ(*noteFrequency("A2"), 110);
  EXPECT_NEAR(*noteFrequency("C4"), 261.6255653, 1e-6);
  EXPECT_NEAR(*noteFrequency("C#4"), *noteFrequency("Db4"), 1e-9);
  EXPECT_FALSE(noteFrequency("H2"));
  EXPECT_FALSE(noteFrequency("A"));
  EXPECT_FALSE(noteFrequency("A22"));
}

// A copy of the shipped folder with one change; the load must fail with the
// message.
struct Broken {
  // The passage to look for, what to put in its place, and a part of the expected error. The
  // passage is plain text, but a regular expression when everyOccurrence is set.
  std::string file, from, to, message;
  bool everyOccurrence = false;
};

// A fatal assertion in here leaves only this function, so the loop that called it goes on with the
// next case.
void expectLoadFails(const Broken& b) {
  testing::ContentCopy copy;
  std::string text = copy.text(b.file);
  if (b.everyOccurrence) {
    std::string replaced = std::regex_replace(text, std::regex(b.from), b.to);
    // An unchanged text means the pattern no longer matches the document, which would make the
    // case meaningless.
    ASSERT_NE(replaced, text) << b.from;
    copy.write(b.file, replaced);
  } else {
    ASSERT_TRUE(copy.replace(b.file, b.from, b.to)) << b.from;
  }
  try {
    loadFolder(copy.root());
    ADD_FAILURE() << "loaded with " << b.to << " in " << b.file;
  } catch (const ContentError& e) {
    // Searches within the error text, as one change can lead to further problems in the same
    // report.
    EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
  }
}

// These documents can be read one by one but don't fit together: an id refers to nothing, a needed
// record is gone, or two values contradict each other. The first case removes every start= at
// once, because a single symbol that kept one would still fill the bag.
TEST(BrokenContent, CrossCheckProblemsStopTheLoad) {
  const Broken cases[] = {
      {"content/symbols.kdl", " start=[0-9]+", "", "content/symbols.kdl: the starting bag is empty (give a symbol start=)",
       true},
      {"content/symbols.kdl", "suit=\"desert\"", "suit=\"dessert\"",
       "symbol \"prickly-pear\": unknown suit \"dessert\" (known: desert, cowboy, gold, sin, wild)"},
      {"content/symbols.kdl", "fires=\"six-shooter\"", "fires=\"seven-shooter\"",
       "symbol \"gatling-gun\" fires: unknown symbol \"seven-shooter\""},
      {"content/charms.kdl", "rarity=\"epic\" suit=\"gold\" flavor=\"Cast", "rarity=\"epic\" flavor=\"Cast",
       "charm \"bullion-rounds\": a word needs suit= on the charm"},
      {"content/trophies.kdl", "token=\"wild-card\" ", "",
       "trophy \"willies-deck\": a wilds word needs token= on the trophy"},
      {"content/places.kdl", "curse=\"fools-gold\" ", "", "place \"cursed-mine\": a curse word needs curse= on the place"},
      {"content/trail.kdl", "gap \"pride\" forks=1 risky=\"50 50\"\n", "", "content/trail.kdl: no gap \"pride\""},
      {"content/trail.kdl", "risky=\"33 33\"", "risky=\"33\"",
       "content/trail.kdl: gap \"wrath\" risky= fork 1: needs 2 chances, one a place (1)"},
      {"content/heat.kdl", "heat \"2\"", "heat \"two\"",
       "heat \"two\": levels run 1, 2, 3... in order (expected \"2\")"},
      {"content/soundtrack.kdl", "music \"devil\"", "// music \"devil\"",
       "content/soundtrack.kdl: no music for the devil mood"},
      {"content/cheers.kdl", "min=2 max=4", "min=4 max=2", "content/cheers.kdl: rest \"announcer\" max= is under min="},
      {"content/cheers.kdl", "voice=\"voice-nice\"", "voice=\"voice-nicely\"",
       "cheer \"nice-shot\" voice=: unknown sound \"voice-nicely\""},
      {"content/sounds.kdl", "ambience \"map\" ", "ambience \"saloon\" ",
       "content/sounds.kdl: ambience for an unknown mood \"saloon\" (moods: title, practice, church, map, fight, herd, devil)"},
      {"content/music.kdl", "sound=\"music-tom\"", "sound=\"music-tuba\"",
       "song \"tin-cans\" track: unknown sound \"music-tuba\""},
      {"content/stampede.kdl", "herd \"golden-herd\" title=\"STAMPEDE!\" trigger=3\n", "",
       "content/stampede.kdl: needs a herd"},
      {"content/outlaws.kdl", "rampage 5 99\n", "", "outlaw \"wrath\": needs at least one turn (an outlaw word inside its braces)"},
  };
  for (const Broken& b : cases) expectLoadFails(b);
}

// Here the fault lies within a single document. Positions in the messages count from 0, so
// children.2 is the third child. In the song case the last dash is dropped from a bar of 16 steps,
// which leaves 15. The last case opens a brace that is not closed, so the syntax error is reported
// for the whole document under its kind, charm, and not for one record.
TEST(BrokenContent, DocumentProblemsStopTheLoad) {
  const Broken cases[] = {
      {"content/sounds.kdl", "sound \"snort\" reverb=0.15 variants=3 gain=-12 {\n  sample file=\"horse-snort-1 horse-snort-2 horse-snort-3\" volume=0.9 ms=700\n}",
       "sound \"snort\" reverb=0.15 variants=3 gain=-12", "sound \"snort\": children: needs a tone, noise or sample layer"},
      {"content/sounds.kdl", "file=\"punch\"", "file=\"punch.wav\"",
       "sound \"tap\": children.0.file: sample names in public/audio/sfx/, without .wav, space-separated"},
      {"content/sounds.kdl", "tone hz=110 to=45", "tone 3 hz=110 to=45", "sound \"tap\": children.2: takes no arguments"},
      {"content/sounds.kdl", "every=\"25..60\" indoor", "every=\"soon\" indoor",
       "ambience \"map-quiet\": every: a range of seconds like \"8..20\""},
      {"content/music.kdl", "x - x - x - x - x - x - x - x -", "x - x - x - x - x - x - x - x",
       "song \"tin-cans\": children.0: a bar needs 16 steps, \"x - x - x - x - x - x - x - x\" has 15"},
      {"content/music.kdl", "C3 - G2 - C3", "C3 - H2 - C3",
       "song \"tin-cans\": children.1: \"H2\" isn't x, -, . or a note like A2 or A3+C4"},
      {"content/music.kdl", "when=\"devil church\"", "when=\"devil saloon\"",
       "song \"old-scratch\": children.2.when: unknown mood \"saloon\" (moods: title, practice, church, map, fight, herd, devil)"},
      {"content/soundtrack.kdl", "loop-start=0.05 ", "", "music \"church\": give loop-start and loop-end together, or neither"},
      {"content/soundtrack.kdl", "music-fight-western.mp3", "music-fight-western.ogg",
       "music \"fight\": file: an .mp3 in public/audio/"},
      {"content/places.kdl", "tithe 40 text=", "tithe text=", "place \"cemetery\": children.0: risk word \"tithe\": expected 1 number argument(s)"},
      {"content/heat.kdl", "fury text=\"The Devil is enraged from the start\"", "fury",
       "heat \"2\": children.0: heat word \"fury\": needs text="},
      {"content/trophies.kdl", "hold 1 text", "grip 1 text",
       "trophy \"hitching-post\": children.0: unknown trophy or charm word \"grip\""},
      {"content/barks.kdl", "say \"Clink.\"", "say", "barks \"tin-cans\": children.0: expected say \"...\""},
      {"content/barks.kdl", "barks \"greed-down\"", "barks \"grid-down\"",
       "barks \"grid-down\": id: not an outlaw, \"{outlaw}-down\" or \"devil-fury\""},
      {"content/links.kdl", "url=\"\"", "url=\"https://example.com/join\"", "link \"discord\": url: empty, or "},
      {"content/credits.kdl", "line what=\"Yoga\"", "line who=\"Yoga\"", "section \"code\": children.0: expected line what="},
      {"content/scene-art.kdl", "width=390 piece-height=680", "width=0 piece-height=680", "scene \"map\": width: "},
      {"content/charms.kdl", "charm \"spyglass\"", "charm \"spyglass\" {", "charm: KDL syntax error at "},
  };
  for (const Broken& b : cases) expectLoadFails(b);
}

// The same made-up property is tried on two kinds: a scene loads in spite of it, while a stretch
// of street fails.
TEST(BrokenContent, UnknownPropertiesAreDroppedOnlyForScenes) {
  testing::ContentCopy copy;
  ASSERT_TRUE(copy.replace("content/scene-art.kdl", "scene \"battle\"", "scene \"battle\" glow=3"));
  EXPECT_NO_THROW(loadFolder(copy.root()));
  // Uses the same copy, which still holds the first change. The load above has shown that change
  // to be harmless, so the error has to come from this one.
  ASSERT_TRUE(copy.replace("content/street.kdl", "stretch \"mill-row\"", "stretch \"mill-row\" glow=3"));
  EXPECT_THROW(loadFolder(copy.root()), ContentError);
}

}  // namespace
}  // namespace jamboree::content
