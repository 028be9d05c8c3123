// A playing headless context, a soundtrack of small test tracks served from
// memory, and a way to hear where playback is: every test track is a rising
// ramp (sample value = seconds into the track / its length), so one output
// sample tells the position and the level together.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/music/track_player.hpp"
#include "platform/headless/audio/headless_audio.hpp"
#include "platform/headless/audio/wav.hpp"
#include "platform/headless/headless.hpp"

namespace jamboree::audio::testing {

using namespace jamboree::platform;
using namespace jamboree::platform::headless;

constexpr float kRate = 12800;  // one render quantum (128 frames) is 10 ms, so test times fall on quanta

// A mono 32-bit float WAV file.
inline std::vector<std::uint8_t> floatWav(const std::vector<float>& samples, int rate) {
  return encodeWav({samples}, rate, WavEncoding::float32);
}

inline std::vector<float> ramp(double seconds) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); i++) s[i] = static_cast<float>(double(i) / s.size());
  return s;
}

inline content::MusicTrack track(std::string mood, std::string file, std::optional<double> loopStart = {},
                                 std::optional<double> loopEnd = {}, std::optional<double> bpm = {},
                                 std::optional<double> beat = {}) {
  content::MusicTrack t;
  t.id = std::move(mood);
  t.file = std::move(file);
  t.loopStart = loopStart;
  t.loopEnd = loopEnd;
  t.bpm = bpm;
  t.beat = beat;
  return t;
}

struct MusicFixture : ::testing::Test {
  ManualScheduler scheduler;
  HeadlessAudio audio{scheduler};
  MemoryFiles files{scheduler};
  content::Table<content::MusicTrack> soundtrack;
  std::shared_ptr<AudioContext> ctx;
  std::vector<std::string> warnings;
  std::unique_ptr<TrackPlayer> player;
  // Track lengths by mood, to read positions off the ramp.
  std::map<std::string, double> lengths;

  void SetUp() override {
    audio.sampleRate = kRate;
    // title: 3 s looping 1..2; fight: 2 s looping whole; map: 4 s looping 0.5..3.5.
    add(track("title", "t.mp3", 1.0, 2.0), 3);
    add(track("fight", "f.mp3", {}, {}, 120, 0.1), 2);
    add(track("map", "m.mp3", 0.5, 3.5), 4);
    ctx = audio.createContext();
    scheduler.advance(0);
    player = std::make_unique<TrackPlayer>(ctx, ctx->destination(), files, soundtrack,
                                           TrackPlayer::Hooks{{}, [this](const std::string& w) { warnings.push_back(w); }});
  }

  void add(content::MusicTrack t, double seconds) {
    files.put("/audio/" + t.file, floatWav(ramp(seconds), static_cast<int>(kRate)));
    lengths[t.id] = seconds;
    std::string id = t.id;
    soundtrack.add(id, std::make_shared<const content::MusicTrack>(std::move(t)));
  }

  // Lets fetches and decodes finish (they take no audio time).
  void settle() { scheduler.advance(0); scheduler.advance(0); }

  // Plays `seconds` and returns the output (left channel).
  std::vector<float> play(double seconds) {
    auto out = HeadlessAudio::graphOf(*ctx).render(static_cast<int>(std::lround(seconds * kRate)));
    scheduler.advance(0);  // ended sources report
    return out.empty() ? std::vector<float>{} : out[0];
  }
  // The last output sample after playing `seconds`.
  float after(double seconds) { return play(seconds).back(); }
};

}  // namespace jamboree::audio::testing
