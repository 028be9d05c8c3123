// Our music against the soundtrack it is written for: every mood's score is
// laid on its track's loop points and tempo, its beats fall on the track's
// eighth-note grid, its harmony sits in the track's key; and the loop cut
// from a render joins loop-end to loop-start without a jump.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "arrange.hpp"
#include "audio/music/timing.hpp"
#include "content/catalog.hpp"
#include "content/sounds.hpp"
#include "platform/headless/audio/wav.hpp"
#include "score.hpp"
#include "seam.hpp"

namespace scorec {
namespace {

const std::vector<std::string> kMoods = {"title", "practice", "church", "map", "fight", "herd", "devil"};

Score shippedScore(const std::string& mood) {
  std::string path = std::string(JAMBOREE_SOURCE_DIR) + "/audio/scores/" + mood + ".kdl";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return parseScore(text.str(), path);
}

const jamboree::content::MusicTrack& track(const std::string& mood) {
  return *jamboree::content::gameContent().soundtrack.find(mood);
}

TEST(ShippedScores, HoldTheirTracksLoopPointsAndTempo) {
  for (const auto& mood : kMoods) {
    SCOPED_TRACE(mood);
    Score score = shippedScore(mood);
    EXPECT_EQ(score.id, mood);
    const auto& t = track(mood);
    Plan plan = planTrack(score, t);
    if (t.bpm) {
      EXPECT_DOUBLE_EQ(plan.bpm, *t.bpm);
      EXPECT_DOUBLE_EQ(plan.first, *t.beat);  // the grid's origin is the first downbeat
    }
    if (t.loopStart) {
      EXPECT_DOUBLE_EQ(plan.loopStart, *t.loopStart);
      EXPECT_DOUBLE_EQ(plan.loopEnd, *t.loopEnd);
      // The loop body is whole bars, within a beat of the loop section (exact
      // where the tempo is ours to choose).
      double beat = 60 / plan.bpm;
      EXPECT_LT(std::abs(plan.period - (*t.loopEnd - *t.loopStart)), t.bpm ? beat : 1e-9);
      EXPECT_GE(plan.bodyStart, plan.loopStart);
      EXPECT_LT(plan.bodyStart - plan.loopStart, plan.bar);
    } else {
      // Looping whole: the track is exactly its bars long.
      EXPECT_DOUBLE_EQ(plan.loopEnd, score.bodyBars() * plan.bar);
    }
  }
}

TEST(ShippedScores, KicksLandOnTheEighthNoteGridOfTheirTrack) {
  for (const auto& mood : {"title", "map", "fight"}) {  // the tracks with a grid
    SCOPED_TRACE(mood);
    Score score = shippedScore(mood);
    const auto& t = track(mood);
    Plan plan = planTrack(score, t);
    const double eighth = 30 / *t.bpm;
    int kicks = 0;
    for (const Note& n : arrange(score, plan, 1)) {
      if (n.channel != 9 || n.key != 36) continue;
      kicks++;
      // The wait from a hair after the kick to the next line is nearly a whole eighth.
      auto wait = jamboree::audio::eighthNoteWait(t, {mood, n.start + 1e-4, 1});
      ASSERT_TRUE(wait);
      EXPECT_NEAR(*wait, eighth - 1e-4, 1e-3) << "a kick at " << n.start;
    }
    EXPECT_GT(kicks, score.bodyBars());  // the beat runs through the loop
  }
}

TEST(ShippedScores, HarmonySitsInTheTracksKey) {
  for (const auto& mood : kMoods) {
    SCOPED_TRACE(mood);
    Score score = shippedScore(mood);
    std::map<int, int> roots;  // chord roots over the loop body, minor chords also counted at their relative major
    for (const auto& name : score.body)
      for (const Chord& c : score.sections.at(name).chords) {
        roots[c.root]++;
        if (c.intervals.size() > 1 && c.intervals[1] == 3) roots[(c.root + 3) % 12]++;
      }
    int home = std::max_element(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    EXPECT_EQ(home, jamboree::content::noteIndex(*track(mood).key));
  }
}

// A render that repeats every `period` seconds exactly (so any cut of one
// period loops perfectly) with an intro that sounds different.
Audio periodicRender(const Plan& plan, int rate) {
  Audio a;
  a.rate = rate;
  std::size_t n = static_cast<std::size_t>(plan.renderLength * rate);
  std::vector<float> x(n);
  for (std::size_t f = 0; f < n; f++) {
    double t = double(f) / rate;
    double cycles = std::round(220 * plan.period);  // a whole number of cycles per period
    x[f] = static_cast<float>(t < plan.bodyStart ? 0.3 * std::sin(2 * std::numbers::pi * 97 * t)
                                                  : 0.5 * std::sin(2 * std::numbers::pi * cycles / plan.period * t));
  }
  a.channels = {x, x};
  return a;
}

TEST(LoopCut, JoinsLoopEndToLoopStartWithoutAJump) {
  struct Case {
    const char* name;
    double loopStart, loopEnd, period;
  };
  const Case cases[] = {
      {"a loop of whole bars", 2.0, 6.0, 4.0},
      {"a loop 29 ms longer than its bars", 1.968163, 6.0, 4.0 - 0.029},
      {"a track that loops whole", 0, 4.0, 4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Plan plan;
    plan.loopStart = c.loopStart;
    plan.loopEnd = c.loopEnd;
    plan.period = c.period;
    plan.bodyStart = c.loopStart;
    plan.renderLength = c.loopStart + 3 * c.period + 1;
    const int rate = 8000;
    Audio render = periodicRender(plan, rate);
    Audio cut = cutLoop(render, plan);
    ASSERT_EQ(cut.frames(), static_cast<std::size_t>(std::lround(c.loopEnd * rate)));
    Levels l = measure(cut, c.loopStart, c.loopEnd);
    EXPECT_LE(l.seamStep, l.nearbyStep * 1.05) << "the jump " << l.seamStep << " against the music's own " << l.nearbyStep;
    // The intro is kept as it was until the blend into the loop begins.
    long blend = std::lround((c.loopStart - kSeamFadeS) * rate);
    for (long f = 0; f < blend; f += 97) ASSERT_FLOAT_EQ(cut.channels[0][f], render.channels[0][f]);
  }
}

TEST(MuLawSamples, ReadBackCloseToWhatWasWritten) {
  Audio a;
  a.rate = 22050;
  std::vector<float> x;
  for (float v : {0.0f, 0.001f, -0.001f, 0.01f, -0.2f, 0.5f, -0.9f, 1.0f, -1.0f}) x.push_back(v);
  a.channels = {x};
  auto decoded = jamboree::platform::headless::decodeWav(wavMuLaw(a));
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(decoded.channels.size(), 1u);
  ASSERT_EQ(decoded.channels[0].size(), x.size());
  EXPECT_EQ(decoded.sampleRate, 22050);
  for (std::size_t i = 0; i < x.size(); i++)  // about 13 bits near silence, 3% of the value when loud
    EXPECT_NEAR(decoded.channels[0][i], x[i], 0.0005 + 0.03 * std::abs(x[i])) << x[i];
}

}  // namespace
}  // namespace scorec
