// The soundtrack's arithmetic: the eighth-note grid quantized sounds land on,
// playback folded into a loop, and the key the music is heard in; and the
// shipped soundtrack's moods, loop points, keys and tempos.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/music/timing.hpp"
#include "content/catalog.hpp"

namespace jamboree::audio {
namespace {

const content::MusicTrack& shipped(const std::string& mood) {
  const auto* t = content::gameContent().soundtrack.find(mood);
  if (!t) throw std::runtime_error("no music for " + mood);
  return *t;
}

TEST(EighthNoteGrid, WaitsToTheNextEighthOfTheTrackItPlays) {
  struct Case {
    const char* name;
    MusicPosition at;
    std::optional<double> wait;
  };
  const double eighth = 30.0 / 122;  // the title's eighth note
  const Case cases[] = {
      {"between lines", {"title", 0.5, 1}, eighth - std::fmod(0.5 - 0.325, eighth)},  // 0.0709 s
      {"just past a line: nearly a whole eighth", {"title", 0.325 + 3 * eighth + 0.001, 1}, eighth - 0.001},
      {"before the first beat", {"title", 0.1, 1}, 0.325 - 0.1},
      {"furious: the wait shrinks with the rate", {"title", 0.5, kFuriousRate}, (eighth - (0.5 - 0.325)) / kFuriousRate},
      {"a position of another mood", {"map", 0.5, 1}, std::nullopt},
      {"stopped", {"title", 0.5, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = eighthNoteWait(shipped("title"), c.at);
    ASSERT_EQ(got.has_value(), c.wait.has_value()) << c.name;
    if (got) {
      EXPECT_NEAR(*got, *c.wait, 1e-9) << c.name;
    }
  }
  EXPECT_NEAR(*eighthNoteWait(shipped("title"), {"title", 0.5, 1}), 0.0709, 1e-4);
  // A track without a tempo has no grid.
  EXPECT_FALSE(eighthNoteWait(shipped("practice"), {"practice", 3, 1}));
}

TEST(LoopSection, PlaybackFoldsBackToTheLoopStart) {
  const LoopSection title{1.968163, 62.981224};
  const double length = title.end - title.start;
  struct Case {
    double played, at;
  };
  const Case cases[] = {
      {0.5, 0.5},                                      // the intro plays once
      {62.9, 62.9},                                    // just before the end
      {62.981224, title.start},                        // exactly at the end: back at the start
      {63.0, title.start + (63.0 - title.end)},        // the overshoot carries over
      {title.start + 3 * length + 2, title.start + 2}, // many loops later
  };
  for (const auto& c : cases) EXPECT_NEAR(wrapIntoLoop(c.played, title), c.at, 1e-9) << c.played;
  // Without loop points the whole track loops.
  EXPECT_NEAR(wrapIntoLoop(50, loopSection(shipped("fight"), 36.2)), 50 - 36.2, 1e-9);
  EXPECT_DOUBLE_EQ(loopSection(shipped("title"), 70).end, 62.981224);
}

TEST(ShippedSoundtrack, EveryMoodHasItsTrackKeyAndTempo) {
  struct Case {
    const char* mood;
    std::optional<double> loopStart, loopEnd;
    int key;
    std::optional<double> bpm, beat;
  };
  const Case cases[] = {
      {"title", 1.968163, 62.981224, 0, 122, 0.325},  {"practice", 27.62, 68.953333, 0, {}, {}},
      {"church", 0.05, 25.192653, 0, {}, {}},          {"map", 13.89, 67.944059, 0, 111, 0.372},
      {"fight", {}, {}, 2, 106, 0.418},                {"herd", 10.45, 38.745374, 7, {}, {}},
      {"devil", 14.19, 38.19, 7, {}, {}},
  };
  for (const auto& c : cases) {
    const auto& t = shipped(c.mood);
    EXPECT_EQ(t.loopStart, c.loopStart) << c.mood;
    EXPECT_EQ(t.loopEnd, c.loopEnd) << c.mood;
    EXPECT_EQ(heardKey(t, false), c.key) << c.mood;
    EXPECT_EQ(heardKey(t, true), (c.key + 1) % 12) << c.mood;  // furious: a semitone up
    EXPECT_EQ(t.bpm, c.bpm) << c.mood;
    EXPECT_EQ(t.beat, c.beat) << c.mood;
  }
}

}  // namespace
}  // namespace jamboree::audio
