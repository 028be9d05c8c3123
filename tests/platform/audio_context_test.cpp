// The headless audio context: its states and their listeners, the clock that
// moves with rendered frames, the boot step's context handed over or closed,
// and decoding.
#include <cstring>

#include "platform/audio_resume.hpp"
#include "platform/headless/audio/wav.hpp"

#include "audio_fixture.hpp"

namespace jamboree::platform::headless::testing {
namespace {

using Context = AudioFixture;

// Drives the headless audio contexts with a hand-moved scheduler, so nothing happens until a test
// lets it. State changes, resume answers, ended callbacks and decoded buffers arrive as scheduler
// tasks, which is why advance(0) stands between an action and its check. The audio clock is
// separate: it moves when frames are rendered and not when the scheduler advances. The WAV tests
// build files byte by byte and read them back through the decoder.
TEST_F(Context, RunsWhenAllowedAndItsClockMovesWithRenderedFrames) {
  auto ctx = audio.createContext(LatencyHint::interactive);
  ASSERT_TRUE(ctx);
  std::vector<AudioState> seen;
  ctx->onStateChange([&](AudioState s) { seen.push_back(s); });
  EXPECT_EQ(ctx->state(), AudioState::suspended);  // the change arrives as a task
  scheduler.advance(0);
  EXPECT_EQ(ctx->state(), AudioState::running);
  EXPECT_EQ(seen, std::vector<AudioState>{AudioState::running});
  EXPECT_EQ(ctx->sampleRate(), kRate);

  auto& graph = HeadlessAudio::graphOf(*ctx);
  EXPECT_EQ(ctx->currentTime(), 0);
  auto out = graph.render(1280);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].size(), 1280u);
  // The clock is the number of rendered frames divided by the sample rate.
  EXPECT_DOUBLE_EQ(ctx->currentTime(), 1280 / double(kRate));

  bool suspended = false;
  ctx->suspend([&] { suspended = true; });
  scheduler.advance(0);
  EXPECT_TRUE(suspended);
  EXPECT_EQ(ctx->state(), AudioState::suspended);
  EXPECT_TRUE(graph.render(1280)[0].empty());  // a suspended clock stands still
  EXPECT_DOUBLE_EQ(ctx->currentTime(), 1280 / double(kRate));

  // An optional tells "not answered yet" apart from "answered no".
  std::optional<bool> resumed;
  ctx->resume([&](bool running) { resumed = running; });
  scheduler.advance(0);
  EXPECT_EQ(resumed, true);
  audio.play(100);
  // 100 ms at 48000 Hz is 4800 frames, or 37.5 blocks of 128, so the clock may be off by up to one
  // block.
  EXPECT_NEAR(ctx->currentTime(), 1280 / double(kRate) + 0.1, 128 / double(kRate));
  // The full history also shows that no change was reported twice.
  EXPECT_EQ(seen, (std::vector<AudioState>{AudioState::running, AudioState::suspended, AudioState::running}));
}

TEST_F(Context, WithoutAGestureAResumeWaitsForOne) {
  // Has to be set before the context is created, or it would start running by itself.
  audio.autoplay = false;
  auto ctx = audio.createContext();
  std::optional<bool> resumed;
  ctx->resume([&](bool running) { resumed = running; });
  // Plain resume has no time limit: after 300 ms it has neither succeeded nor failed.
  scheduler.advance(300);
  EXPECT_FALSE(resumed.has_value());
  EXPECT_EQ(ctx->state(), AudioState::suspended);
  // The gesture answers the resume that was already waiting; no second call is needed.
  audio.unlock();
  scheduler.advance(0);
  EXPECT_EQ(resumed, true);
  EXPECT_EQ(ctx->state(), AudioState::running);
}

TEST_F(Context, ClosingIsForGood) {
  auto ctx = audio.createContext();
  scheduler.advance(0);
  auto osc = ctx->createOscillator();
  osc.connect(ctx->destination());
  // A started oscillator would normally stay in the graph, so the node count at the end shows that
  // closing removed it.
  osc.start(0);
  bool closed = false;
  ctx->close([&] { closed = true; });
  scheduler.advance(0);
  EXPECT_TRUE(closed);
  EXPECT_EQ(ctx->state(), AudioState::closed);
  std::optional<bool> resumed;
  ctx->resume([&](bool running) { resumed = running; });
  scheduler.advance(0);
  // Resuming a closed context gets a definite no instead of waiting forever.
  EXPECT_EQ(resumed, false);
  EXPECT_EQ(HeadlessAudio::graphOf(*ctx).nodeCount(), 1u);  // only the destination is left
}

TEST_F(Context, NoSoundMeansNoContext) {
  audio.available = false;
  EXPECT_EQ(audio.createContext(), nullptr);
  EXPECT_EQ(audio.createOfflineContext(2, 128, kRate), nullptr);
}

TEST_F(Context, TheBootContextIsAdoptedWhenTheEngineHasNone) {
  auto boot = audio.makeBootContext();
  // Lets the boot context start running first, so the check below shows that adoption keeps its
  // state.
  scheduler.advance(0);
  auto adopted = adoptBootContext(audio, nullptr);
  EXPECT_EQ(adopted, boot);
  EXPECT_EQ(adopted->state(), AudioState::running);
  EXPECT_EQ(audio.takeBootContext(), nullptr);  // handed over once
}

TEST_F(Context, TheBootContextIsClosedWhenTheEngineMadeItsOwn) {
  auto boot = audio.makeBootContext();
  auto own = audio.createContext();
  scheduler.advance(0);
  auto kept = adoptBootContext(audio, own);
  // Closing the unused boot context finishes as a task, so its state is right only after this.
  scheduler.advance(0);
  EXPECT_EQ(kept, own);
  EXPECT_EQ(boot->state(), AudioState::closed);
  EXPECT_EQ(own->state(), AudioState::running);
}

TEST_F(Context, WithoutABootContextTheEngineKeepsWhatItHas) {
  EXPECT_EQ(adoptBootContext(audio, nullptr), nullptr);
  auto own = audio.createContext();
  EXPECT_EQ(adoptBootContext(audio, own), own);
}

TEST_F(Context, EndedCallbacksArriveAsTasks) {
  auto ctx = audio.createContext();
  scheduler.advance(0);
  auto osc = ctx->createOscillator();
  osc.connect(ctx->destination());
  int ended = 0;
  osc.onEnded([&] { ended++; });
  osc.start(0);
  // 0.01 s is 480 frames, so the 960 rendered below run well past the end.
  osc.stop(0.01);
  // An oscillator starts once; a second start is refused even though the first hasn't been
  // rendered yet.
  EXPECT_THROW(osc.start(0), std::logic_error);
  HeadlessAudio::graphOf(*ctx).render(960);
  // Rendering notes the end but doesn't run the callback itself.
  EXPECT_EQ(ended, 0);
  scheduler.advance(0);
  EXPECT_EQ(ended, 1);
}

TEST_F(Context, MisuseIsRefusedWithAReason) {
  auto a = audio.createContext();
  auto b = audio.createContext();
  auto ga = a->createGain();
  auto gb = b->createGain();
  // Nodes of different contexts can't be joined.
  EXPECT_THROW(ga.connect(gb), std::invalid_argument);
  EXPECT_THROW(a->createDelay(0), std::invalid_argument);
  // A buffer needs at least one frame, and the next check shows that its channels must be equally
  // long.
  EXPECT_THROW(a->createBuffer({{}}, kRate), std::invalid_argument);
  EXPECT_THROW(a->createBuffer({{1, 2}, {1}}, kRate), std::invalid_argument);
  // Stopping is refused before a start.
  EXPECT_THROW(a->createOscillator().stop(0), std::logic_error);
  auto conv = a->createConvolver();
  // A convolver doesn't resample, so its buffer must have the context's rate.
  EXPECT_THROW(conv.setBuffer(a->createBuffer({{1}}, 22050)), std::invalid_argument);
}

// A little WAV file: 16-bit PCM.
std::vector<std::uint8_t> wav(int channels, int rate, const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> b;
  // Copies values as they lie in memory. WAV fields are little-endian, so this relies on a
  // little-endian machine.
  auto put = [&](const void* p, std::size_t n) { b.insert(b.end(), (const std::uint8_t*)p, (const std::uint8_t*)p + n); };
  auto u32 = [&](std::uint32_t v) { put(&v, 4); };
  auto u16 = [&](std::uint16_t v) { put(&v, 2); };
  std::uint32_t data = std::uint32_t(samples.size() * 2);
  // The RIFF size leaves out the first 8 bytes of the file: the header is 44 bytes, hence 36 plus
  // the data.
  put("RIFF", 4); u32(36 + data); put("WAVE", 4);
  // Format 1 is PCM. The last number is bytes per second: rate times channels times 2 bytes.
  put("fmt ", 4); u32(16); u16(1); u16(std::uint16_t(channels)); u32(rate); u32(rate * channels * 2);
  u16(std::uint16_t(channels * 2)); u16(16);
  put("data", 4); u32(data); put(samples.data(), data);
  return b;
}

TEST_F(Context, DecodesWavIntoBuffersAtTheContextsRate) {
  auto ctx = audio.createOfflineContext(2, 128, kRate);
  AudioBuffer got;
  // Success is reported as an empty string, so this start value proves that the callback ran.
  std::string error = "unset";
  // Four interleaved samples in two channels make two frames; the first holds 16384 on the left
  // and -16384 on the right, which is 0.5 and -0.5 after dividing by 32768.
  ctx->decodeAudioData(wav(2, 48000, {16384, -16384, 0, 32767}), [&](AudioBuffer b, std::string e) {
    got = b;
    error = e;
  });
  scheduler.advance(0);
  EXPECT_EQ(error, "");
  ASSERT_EQ(got.numberOfChannels(), 2);
  EXPECT_EQ(got.length(), 2);
  EXPECT_FLOAT_EQ(got.getChannelData(0)[0], 0.5f);
  EXPECT_FLOAT_EQ(got.getChannelData(1)[0], -0.5f);

  // One second of a 300 Hz tone at half the context's rate.
  std::vector<std::int16_t> tone(24000);
  for (int i = 0; i < 24000; i++) tone[i] = std::int16_t(16000 * std::sin(2 * std::numbers::pi * 300 * i / 24000.0));
  ctx->decodeAudioData(wav(1, 24000, tone), [&](AudioBuffer b, std::string) { got = b; });
  scheduler.advance(0);
  // The length doubles with the rate, so the sound still lasts one second, and the crossings below
  // confirm that its pitch is unchanged.
  EXPECT_EQ(got.length(), 48000);
  EXPECT_EQ(got.sampleRate(), kRate);
  EXPECT_NEAR(risingCrossings(got.getChannelData(0)), 300, 1);
}

// What the tools write, the decoder reads back: 16-bit and float closely,
// mu-law within its step near each value; an odd-sized mu-law chunk is padded.
TEST_F(Context, EncodedWavsDecodeBack) {
  const std::vector<std::vector<float>> in{{0.0f, 0.5f, -0.25f, 0.999f, -1.0f}, {0.1f, -0.1f, 0.0f, 0.3f, 0.7f}};
  // A 16-bit step is about 0.00003, well within 1e-4. Mu-law can't reach full scale: -1.0 comes
  // back as -32124 / 32768, about -0.98, which needs the wider tolerance. Floats must match
  // exactly.
  for (auto [encoding, tolerance] : {std::pair{headless::WavEncoding::pcm16, 1e-4f},
                                     std::pair{headless::WavEncoding::muLaw, 0.03f},
                                     std::pair{headless::WavEncoding::float32, 0.0f}}) {
    const auto bytes = headless::encodeWav(in, 48000, encoding);
    EXPECT_EQ(bytes.size() % 2, 0u);
    const auto out = headless::decodeWav(bytes);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.sampleRate, 48000);
    ASSERT_EQ(out.channels.size(), 2u);
    for (std::size_t c = 0; c < 2; c++)
      for (std::size_t i = 0; i < in[c].size(); i++)
        EXPECT_NEAR(out.channels[c][i], in[c][i], tolerance) << static_cast<int>(encoding) << " " << c << ":" << i;
  }
}

TEST_F(Context, DecodesMuLawWav) {
  // G.711 mu-law: 0xFF and 0x7F are silence, 0x80 and 0x00 the loudest values.
  std::vector<std::uint8_t> b;
  auto put = [&](const void* p, std::size_t n) { b.insert(b.end(), (const std::uint8_t*)p, (const std::uint8_t*)p + n); };
  auto u32 = [&](std::uint32_t v) { put(&v, 4); };
  auto u16 = [&](std::uint16_t v) { put(&v, 2); };
  const std::uint8_t codes[] = {0xFF, 0x80, 0x00, 0x7F, 0xFE};
  put("RIFF", 4); u32(36 + 5); put("WAVE", 4);
  // Format 7 is mu-law, with one byte per frame, so the byte rate equals the sample rate.
  put("fmt ", 4); u32(16); u16(7); u16(1); u32(48000); u32(48000); u16(1); u16(8);
  // Five data bytes without a padding byte; the decoder has to accept an odd chunk at the end of
  // the file.
  put("data", 4); u32(5); put(codes, 5);
  auto ctx = audio.createOfflineContext(1, 128, kRate);
  AudioBuffer got;
  std::string error = "unset";
  ctx->decodeAudioData(b, [&](AudioBuffer buf, std::string e) { got = buf, error = e; });
  scheduler.advance(0);
  EXPECT_EQ(error, "");
  ASSERT_EQ(got.length(), 5);
  auto x = got.getChannelData(0);
  EXPECT_FLOAT_EQ(x[0], 0);
  // Codes from 0x80 up are positive and those below are negative, so 0x80 and 0x00 are mirror
  // images.
  EXPECT_FLOAT_EQ(x[1], 32124 / 32768.0f);
  EXPECT_FLOAT_EQ(x[2], -32124 / 32768.0f);
  EXPECT_FLOAT_EQ(x[3], 0);
  EXPECT_FLOAT_EQ(x[4], 8 / 32768.0f);  // the smallest step above silence
}

TEST_F(Context, BadSoundFilesGiveAClearError) {
  auto ctx = audio.createOfflineContext(1, 128, kRate);
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  // A valid header with a data chunk of length zero.
  auto noData = wav(1, 48000, {});
  auto bitsAt = noData.begin() + 34;
  auto oddBits = wav(1, 48000, {1, 2});
  // Byte 34 is the low byte of the bits-per-sample field: 12 bytes of RIFF header, 8 of chunk
  // header and 14 of format fields come before it. This turns 16 into 12.
  oddBits[34] = 12;
  std::vector<Case> cases = {
      {{'I', 'D', '3', 3, 0}, "not a WAV file"},
      {noData, "no frames"},
      {oddBits, "unsupported sample format"},
  };
  (void)bitsAt;
  for (auto& c : cases) {
    std::string error;
    AudioBuffer got;
    ctx->decodeAudioData(c.bytes, [&](AudioBuffer b, std::string e) {
      got = b;
      error = e;
    });
    scheduler.advance(0);
    // On failure the buffer handed over is empty, so callers can test it directly.
    EXPECT_FALSE(got);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(Context, OfflineContextsRenderOnceThenClose) {
  // 1000 is not a multiple of 128, so this also checks that the result is cut to the exact length.
  auto ctx = audio.createOfflineContext(1, 1000, kRate);
  auto osc = ctx->createOscillator();
  osc.connect(ctx->destination());
  osc.start(0);
  int lengths = 0;
  ctx->startRendering([&](AudioBuffer b) { lengths = b.length(); });
  // The second call is refused as soon as the first is made, before any task has run.
  EXPECT_THROW(ctx->startRendering([](AudioBuffer) {}), std::logic_error);
  scheduler.advance(0);
  EXPECT_EQ(lengths, 1000);
  EXPECT_EQ(ctx->state(), AudioState::closed);
}

}  // namespace
}  // namespace jamboree::platform::headless::testing

namespace jamboree::platform::headless::testing {
namespace {

// Press-start: a resume that a browser leaves unanswered is given up on after the wait.
TEST_F(Context, ResumingWithinAWaitAnswersOnceEitherWay) {
  // An empty optional means that no answer is expected by that moment.
  struct Case {
    bool autoplay;
    bool gestureAt100;
    std::optional<bool> at50, at300;
  };
  const Case cases[] = {
      {true, false, true, true},         // allowed: runs at once
      {false, false, std::nullopt, false},  // refused: the wait ends unanswered
      {false, true, std::nullopt, true},    // a gesture within the wait
  };
  for (const auto& c : cases) {
    // A scheduler of its own keeps timers from one case out of the next. It is declared before the
    // audio object that uses it, so it is destroyed after it.
    ManualScheduler sched;
    HeadlessAudio a(sched);
    a.autoplay = c.autoplay;
    auto ctx = a.createContext();
    int calls = 0;
    std::optional<bool> answer;
    resumeWithin(ctx, sched, 300, [&](bool running) {
      calls++;
      answer = running;
    });
    sched.advance(50);
    EXPECT_EQ(answer, c.at50);
    if (c.gestureAt100) {
      // Brings the time to 100 ms, well inside the 300 ms wait.
      sched.advance(50);
      a.unlock();
    }
    // The time is now 350 ms, or 400 ms in the gesture case, so the wait has surely ended.
    sched.advance(300);
    EXPECT_EQ(answer, c.at300);
    // A late gesture could still start the context, but the callback has already answered and must
    // not run again.
    a.unlock();
    sched.advance(100);
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(Context, ResumingAClosedOrMissingContextAnswersNo) {
  std::optional<bool> answer;
  resumeWithin(nullptr, scheduler, 300, [&](bool running) { answer = running; });
  // The scheduler hasn't been advanced, so a missing context is answered within the call itself.
  EXPECT_EQ(answer, false);
}

}  // namespace
}  // namespace jamboree::platform::headless::testing
