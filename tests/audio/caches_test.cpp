// The baked sheets, the render cache and the loading queues: freshness
// hashes, the sheet path, late data, eviction and the render lane's order.
#include <cmath>

#include "audio/sprite_table.hpp"
#include "platform/headless/audio/wav.hpp"
#include "audio_system_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

using Caches = AudioSystemTest;

// Checks where a sound's audio comes from and in what order it is prepared. A baked sheet is used
// while its stored hash matches the sound's record; otherwise the takes are rendered and kept in a
// cache limited by bytes. The hash cases pin the exact text and arithmetic, the sheet cases play a
// small sheet through the whole system, and the cache and queue cases drive those classes alone.
// Queue jobs hand their done callback to the test, which decides when each one finishes.
TEST(SpriteHash, IsFnv1aOfTheStepKeyAndRecord) {
  EXPECT_EQ(hex8(fnv1a("")), "811c9dc5");
  EXPECT_EQ(hex8(fnv1a("a")), "e40c292c");
  EXPECT_EQ(hex8(fnv1a("foobar")), "bf9cf968");
  // Hashing the two UTF-8 bytes would take two rounds and give another value; here the character
  // counts as one round.
  EXPECT_EQ(hex8(fnv1a("\xc3\xa9")), hex8([] {  // é is one UTF-16 unit, 0xe9
              std::uint32_t h = 2166136261u;
              h = (h ^ 0xe9u) * 16777619u;
              return h;
            }()));
  const auto& tap = shippedSound("tap");
  EXPECT_EQ(takeHash(&tap, 0, 0), hex8(fnv1a("1|0|0|" + recordJson(tap))));
  EXPECT_NE(takeHash(&tap, 2, 0), takeHash(&tap, 0, 0));
  // Contains letters that are not hex digits, so it can't equal a real hash.
  EXPECT_EQ(takeHash(nullptr, 0, 0), "missing");
  const std::string json = recordJson(shippedSound("bonus-spin"));
  // Field order and number format matter because this very text is hashed: a change in either
  // would make the baked entries stale. Searching back from position 0 accepts a match only at the
  // start.
  EXPECT_EQ(json.rfind("{\"id\":\"bonus-spin\",\"reverb\":0.3,\"space\":\"room\",\"duck\":0.5,\"gain\":-3.3,", 0), 0u);
  EXPECT_NE(json.find("{\"kind\":\"sample\",\"file\":[\"click-1\",\"click-2\",\"click-3\",\"click-4\"],\"at\":88,"
                      "\"volume\":0.7,\"ms\":45,\"rate\":"),
            std::string::npos);  // the second strike: at 40 + 48, climbing rate, strike 1
}

struct BakedFixture : AudioSystemTest {
  // One sheet holding "big" (3 variants) as three tones, 500, 1000 and 1500 Hz.
  void bake(bool fresh) {
    const auto& s = shippedSound("big");
    SpriteSheet sheet;
    sheet.name = "fixture";
    sheet.file = "fixture.wav";
    sheet.key = "fight";
    sheet.moods = {"fight"};
    const int each = 4800;
    // 100 silent frames come first, so the takes begin at frames 100, 4900 and 9700 and a reader
    // that ignores the offset lands in the wrong place.
    std::vector<float> frames(100 + 3 * each, 0.0f);
    for (int v = 0; v < 3; v++)
      for (int i = 0; i < each; i++)
        frames[static_cast<std::size_t>(100 + v * each + i)] =
            static_cast<float>(0.5 * std::sin(2 * M_PI * (500.0 * (v + 1)) * i / 48000));
    SpriteEntry e;
    e.id = s.id;
    e.variants = 3;
    e.offset = 100;
    e.each = each;
    // An entry is fresh only if this equals the hash of the current record; the fixed text plays
    // the part of a sheet baked before an edit.
    e.hash = fresh ? takeHash(&s, 0, 0) : "00000000";
    sheet.entries.push_back(e);
    sprites.sheets = {sheet};
    platform.files_.put("/audio/sfx-baked/fixture.wav", pa::headless::encodeWav({frames}, 48000, pa::headless::WavEncoding::pcm16));
  }
};

TEST_F(BakedFixture, AFreshEntryPlaysFromItsSheetAndIsNeverRendered) {
  bake(true);
  start();
  EXPECT_EQ(sound->playSound("big"), SoundPath::baked);
  heard.clear();
  run(150);
  const int v = sound->lastVariant("big");
  std::size_t onset = 0;
  while (onset < heard.size() && std::abs(heard[onset]) < 1e-3) onset++;
  // The pitch tells which take was cut out: 500 Hz lie between neighbours, and 3000 frames stay
  // inside one 4800-frame take.
  EXPECT_NEAR(frequencyOf(heard, onset, onset + 3000, 48000), 500.0 * (v + 1), 25);  // its variant of the sheet
  EXPECT_EQ(sound->renderCache().size(), 0u);
}

TEST_F(BakedFixture, AnEditedSoundRetiresItsTakesAndIsRenderedInstead) {
  bake(false);
  start();
  EXPECT_NE(sound->playSound("big"), SoundPath::baked);
  // Gives the render lane time to finish what the first play asked for; the same call then finds
  // the takes ready.
  run(1000);
  EXPECT_EQ(sound->renderCache().size(), 1u);
  EXPECT_EQ(sound->playSound("big"), SoundPath::rendered);
}

TEST_F(BakedFixture, ASheetArrivingLateDropsThatOnePlay) {
  bake(true);
  // One delay on each side of the point where a waiting play is given up.
  for (double late : {150.0, 250.0}) {
    start();  // a fresh engine: nothing decoded, no tail ringing
    // Held after start, so the sheet's data can't arrive until release.
    platform.files_.hold();
    heard.clear();
    sound->playSound("big");
    run(late);
    platform.files_.release();
    run(200);
    EXPECT_EQ(peakOf(heard) > 0.01, late < 200) << "arriving after " << late << " ms";
    EXPECT_TRUE(sound->sheets()->decoded(sprites.sheets[0])) << "kept for the next play";
  }
}

TEST(RenderCacheEviction, TheLeastRecentlyPlayedGoFirstAndNeverTheNewOne) {
  pa::headless::ManualScheduler scheduler;
  pa::headless::HeadlessAudio audio{scheduler};
  auto ctx = audio.createOfflineContext(1, 1, 48000);
  auto takes = [&](int frames) {
    RenderedTakes t;
    t.buffer = ctx->createBuffer({std::vector<float>(static_cast<std::size_t>(frames), 0.1f)}, 48000);
    t.each = frames;
    return t;
  };
  // A frame is one 4-byte float, so each 400-frame entry takes 1600 bytes: two fit in 4000, a
  // third makes 4800 and one must go.
  RenderCache cache(4000);  // bytes: 1000 mono frames
  cache.store({"a", 0, 1}, takes(400));
  cache.store({"b", 0, 1}, takes(400));
  // Without this, a would be the oldest and be dropped in place of b.
  cache.touch({"a", 0, 1});  // a was played after b
  cache.store({"c", 0, 1}, takes(400));
  EXPECT_TRUE(cache.find({"a", 0, 1}));
  EXPECT_FALSE(cache.find({"b", 0, 1}));
  EXPECT_TRUE(cache.find({"c", 0, 1}));
  cache.store({"huge", 0, 1}, takes(2000));  // over the limit on its own: kept, all others go
  EXPECT_TRUE(cache.find({"huge", 0, 1}));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.bytes(), 8000u);
}

TEST(RenderCacheNearest, TakesTheClosestStepWithinAnOctaveOfTheSameKey) {
  pa::headless::ManualScheduler scheduler;
  pa::headless::HeadlessAudio audio{scheduler};
  auto ctx = audio.createOfflineContext(1, 1, 48000);
  RenderCache cache;
  auto t = [&] {
    RenderedTakes r;
    r.buffer = ctx->createBuffer({std::vector<float>(10, 0.0f)}, 48000);
    r.each = 10;
    return r;
  };
  cache.store({"s", 0, 1}, t());
  cache.store({"s", 8, 1}, t());
  cache.store({"s", 4, 2}, t());
  cache.add({"s", 5, 1}, true);  // queued, not ready
  EXPECT_EQ(cache.nearest({"s", 2, 1})->first.step, 0);
  // Step 5 is nearer but not ready, and step 4 is just as near but differs in the last part of its
  // key, which leaves 8.
  EXPECT_EQ(cache.nearest({"s", 6, 1})->first.step, 8);
  EXPECT_EQ(cache.nearest({"s", 8, 1})->first.step, 8);
  // Step 0 is the closest and lies 13 semitones away, one more than an octave.
  EXPECT_EQ(cache.nearest({"s", -13, 1}), nullptr);
  EXPECT_EQ(cache.nearest({"s", 4, 1.5}), nullptr);
}

TEST(Queues, TheRenderLaneRunsOneJobAtATimeUrgentFirstAndRestsAfterEach) {
  pa::headless::ManualScheduler scheduler;
  RenderLane lane(scheduler);
  std::vector<std::string> order;
  std::vector<std::function<void()>> finish;
  auto job = [&](std::string name) {
    // The name is copied because the job may run long after this call has returned.
    return [&order, &finish, name](std::function<void()> done) {
      order.push_back(name);
      finish.push_back(done);
    };
  };
  // The lane is idle, so a starts inside push; the others wait.
  lane.push("a", 1, job("a"), false);
  lane.push("b", 1, job("b"), false);
  lane.push("c", 1, job("c"), false);
  lane.push("u", 1, job("u"), true);
  // Moves c ahead of b but not ahead of u, which was urgent first.
  EXPECT_TRUE(lane.promote("c"));
  EXPECT_EQ(order, std::vector<std::string>{"a"});
  // The newest callback belongs to the job now running, since the lane runs one at a time.
  finish.back()();
  scheduler.advance(249);  // rests 100 + 150 × 1 ms after a one-second render
  EXPECT_EQ(order.size(), 1u);
  scheduler.advance(1);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "u"}));
  finish.back()();
  scheduler.advance(250);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "u", "c"}));
}

TEST(Queues, AtMostThreeDecodesRunAtOnceUrgentFirst) {
  DecodeQueue q;
  std::vector<std::string> started;
  std::vector<std::function<void()>> finish;
  auto job = [&](std::string name) {
    return [&started, &finish, name](std::function<void()> done) {
      started.push_back(name);
      finish.push_back(done);
    };
  };
  for (const char* n : {"w1", "w2", "w3", "w4"}) q.push(job(n), false);
  q.push(job("sample"), true);
  EXPECT_EQ(started, (std::vector<std::string>{"w1", "w2", "w3"}));
  finish[0]();
  EXPECT_EQ(started.back(), "sample");
  finish[0]();  // a second call changes nothing
  // Still w1, w2, w3 and sample. Had the repeated call freed another slot, w4 would have started
  // as the fifth.
  EXPECT_EQ(started.size(), 4u);
}

}  // namespace
}  // namespace jamboree::audio::testing
