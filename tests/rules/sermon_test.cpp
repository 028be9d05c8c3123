/*
 * Checks which line the preacher speaks in the church and how that line types out. churchSpeech()
 * picks a line from the game state, the UI state and the page list, or gives nothing when the
 * scene should be quiet. advanceSpeech() and speechFinished() then work on the chosen line's key
 * and the number of characters shown.
 */
#include "rules/church/sermon.hpp"

#include <gtest/gtest.h>

#include "rules/run/meta.hpp"

namespace jamboree::rules {
namespace {

// Only the last page carries true, and it is the one page that remains for a player with earlier
// runs.
const std::vector<SermonPage> kPages{{"welcome", "So you're the new gun in town.", false},
                                     {"sins", "Seven sinners run the Strip.", false},
                                     {"street", "Ride Main Street one fork at a time.", false},
                                     {"gifts", "The Lord provides. Take these.", true}};

struct Church {
  GameState game;
  UiState ui;
  // Sets up a church in which a line is spoken, so a test can change one field and see its effect
  // alone.
  Church(int runs) {
    auto run = std::make_shared<rules::Run>();
    run->phase = "church";
    game.run = run;
    Meta meta = newMeta();
    meta.runs = runs;
    game.meta = std::make_shared<const Meta>(meta);
    ui.screen = "run";
    ui.churchReady = true;
  }
  std::optional<std::string> key() const {
    auto s = churchSpeech(game, ui, kPages);
    return s ? std::optional<std::string>(s->key) : std::nullopt;
  }
};

TEST(Sermon, AFirstRunHearsEveryPageALaterRunOnlyTheGifts) {
  Church first(0);
  std::vector<std::string> heard;
  // Goes two pages past the last index, 3, to show that a page number that is too high stays on
  // the gifts.
  for (int page = 0; page < 6; ++page) {
    first.ui.sermon = page;
    heard.push_back(*first.key());
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"church:welcome", "church:sins", "church:street", "church:gifts",
                                             "church:gifts", "church:gifts"}));
  EXPECT_TRUE(onLastPage(3, 4));
  EXPECT_FALSE(onLastPage(2, 4));

  Church later(3);
  EXPECT_EQ(later.key(), "church:gifts");
  // With three runs behind the player the list shrinks to one page, so index 0 is already the
  // last.
  EXPECT_TRUE(onLastPage(0, static_cast<int>(sermonPages(kPages, *later.game.meta).size())));
}

TEST(Sermon, DecliningAsksFirstAndNothingIsSaidOverAPanelOrBeforeTheSceneIsIn) {
  Church c(3);
  // The question takes the place of the page text while this is set.
  c.ui.churchDecline = true;
  auto s = churchSpeech(c.game, c.ui, kPages);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->key, "church:decline");
  EXPECT_EQ(s->text, "Are you sure, stranger? Ride out now and you'll head to Main Street without my gifts.");
  // Reconsidering returns to the gifts page.
  c.ui.churchDecline = false;
  EXPECT_EQ(c.key(), "church:gifts");

  for (auto quiet : std::vector<std::function<void(Church&)>>{
           [](Church& x) { x.ui.panel = "settings"; }, [](Church& x) { x.ui.churchReady = false; },
           [](Church& x) { x.ui.churchReady.reset(); }, [](Church& x) { x.ui.revealing = true; },
           [](Church& x) { x.ui.unboxing = "draft"; }, [](Church& x) { x.ui.screen = "title"; }}) {
    // Each change gets a fresh church that would otherwise speak, so the silence comes from that
    // change alone. An unset churchReady counts the same as false.
    Church q(0);
    quiet(q);
    EXPECT_EQ(q.key(), std::nullopt);
  }
}

TEST(Sermon, TheSpeechTypesOutInCharactersNotBytes) {
  SpeechLine line{"church:x", "Howdy, señor", true};  // 12 characters, 13 bytes
  EXPECT_EQ(speechLength(line.text), 12);
  // The time is counted from the start of the line, not from the last call: 0.1 gives 3 characters
  // from nothing, and the next check stays at 5 instead of going to 8. The count does not drop
  // back to 3 either.
  EXPECT_EQ(advanceSpeech(std::nullopt, line, 0.1, false), (Speech{"church:x", 3}));
  EXPECT_EQ(advanceSpeech(Speech{"church:x", 5}, line, 0.1, false), (Speech{"church:x", 5}));
  // A long time stops at the line's 12 characters. The flag in the next check shows them all at
  // once, even at time 0.
  EXPECT_EQ(advanceSpeech(std::nullopt, line, 10, false), (Speech{"church:x", 12}));
  EXPECT_EQ(advanceSpeech(std::nullopt, line, 0, true), (Speech{"church:x", 12}));
  // Another line starts again from nothing.
  EXPECT_EQ(advanceSpeech(Speech{"church:y", 9}, line, 0, false), (Speech{"church:x", 0}));
  // The count must reach the full 12; 11 is still typing. With the flag set, a line counts as
  // finished even before any speech exists.
  EXPECT_FALSE(speechFinished(Speech{"church:x", 11}, line, false));
  EXPECT_TRUE(speechFinished(Speech{"church:x", 12}, line, false));
  EXPECT_TRUE(speechFinished(std::nullopt, line, true));
}

}  // namespace
}  // namespace jamboree::rules
