/*
 * Plays a place's background sound: a looping bed, synthesized wind and occasional far calls. Bed
 * and wind run through a master gain that does the fades, then a lowpass and a level gain that do
 * the indoor muffling, and on to the engine's sound gate; calls go out through a hook instead.
 * Callbacks that may come after destruction hold a weak pointer to a liveness flag and test it
 * before touching members. The fade-out happens in stop(); the destructor only drops the flag and
 * cancels the pending call.
 */
#include "audio/ambience.hpp"

#include <cmath>

namespace jamboree::audio {
namespace {
float f(double x) { return static_cast<float>(x); }
}  // namespace

Ambience::Ambience(AudioEngine& engine, platform::Scheduler& scheduler, const content::Ambience& record, bool inside,
                   Hooks hooks)
    : engine_(engine), scheduler_(scheduler), record_(record), inside_(inside), hooks_(std::move(hooks)) {
  auto& ctx = *engine_.ctx;
  const double now = ctx.currentTime();
  master_ = ctx.createGain();
  master_.gain().setValueAtTime(0, now).linearRampToValueAtTime(1, now + 2);
  lowpass_ = ctx.createBiquadFilter();
  lowpass_.setType(platform::FilterType::lowpass);
  lowpass_.Q().setValue(0.5f);
  lowpass_.frequency().setValue(20000);
  level_ = ctx.createGain();
  master_.connect(lowpass_).connect(level_).connect(engine_.soundGate);
  // Needs both nodes above. The short time constant sets the indoor or outdoor sound while the
  // master gain is still near silence.
  muffle(0.01);

  if (record_.bed && hooks_.bed) {
    std::weak_ptr<bool> alive = alive_;
    hooks_.bed([this, alive](platform::AudioBuffer loop) {
      // The loop may arrive late, so liveness is tested first: the other tests already read
      // members. An empty buffer leaves the place without a bed.
      if (alive.expired() || stopped_ || !loop) return;
      auto& c = *engine_.ctx;
      auto src = c.createBufferSource();
      src.setBuffer(loop);
      src.setLoop(true);
      auto gain = c.createGain();
      // The bed gain is in decibels: -20 gives a factor of 0.1 on the hook's level.
      gain.gain().setValue(f(hooks_.bedLevel * std::pow(10.0, record_.bedGain / 20)));
      src.connect(gain).connect(master_);
      // A random starting point keeps the bed from opening on the same moment each time.
      const double offset = hooks_.random ? hooks_.random() * loop.duration() : 0;
      src.start(c.currentTime(), offset);
      sources_.push_back(src);
    });
  }
  if (record_.wind > 0) wind();
  planCall();
}

Ambience::~Ambience() {
  *alive_ = false;
  if (callTimer_) scheduler_.clearTimeout(callTimer_);
}

void Ambience::wind() {
  auto& ctx = *engine_.ctx;
  const double now = ctx.currentTime();
  auto windGain = ctx.createGain();
  windGain.gain().setValue(f(record_.wind));
  windGain.connect(master_);
  // Both sides loop the same noise, but differ in speed and in sway rates, so left and right don't
  // move together.
  struct Side {
    double pan, rate, levelHz, sweepHz;
  } sides[] = {{-0.7, 1, 0.071, 0.043}, {0.7, 0.93, 0.053, 0.061}};
  for (const Side& s : sides) {
    auto src = ctx.createBufferSource();
    src.setBuffer(engine_.noise);
    src.setLoop(true);
    src.playbackRate().setValue(f(s.rate));
    auto band = ctx.createBiquadFilter();
    band.setType(platform::FilterType::bandpass);
    band.frequency().setValue(f(record_.hz));
    band.Q().setValue(1.6f);
    auto gust = ctx.createGain();
    gust.gain().setValue(0.5f);
    auto panner = ctx.createStereoPanner();
    panner.pan().setValue(f(s.pan));
    src.connect(band).connect(gust).connect(panner).connect(windGain);
    auto lfo = [&](double hz, double depth, const platform::AudioParam& target) {
      auto osc = ctx.createOscillator();
      osc.frequency().setValue(f(hz));
      auto amount = ctx.createGain();
      amount.gain().setValue(f(depth));
      osc.connect(amount);
      amount.connect(target);
      osc.start(now);
      sources_.push_back(osc);
    };
    // An oscillator adds to the parameter's own value: the gust gain swings around 0.5 from 0.08
    // to 0.92, about every 14 s on the left (1 / 0.071).
    lfo(s.levelHz, 0.42, gust.gain());
    // Sweeps the band by 45 percent either way: a centre of 400 Hz moves between 220 and 580.
    lfo(s.sweepHz, 0.45 * record_.hz, band.frequency());
    src.start(now);
    sources_.push_back(src);
  }
}

void Ambience::muffle(double timeConstant) {
  const double now = engine_.ctx->currentTime();
  // A record without an indoor frequency sounds the same inside and outside.
  const bool muffled = inside_ && record_.indoorHz;
  lowpass_.frequency().setTargetAtTime(f(muffled ? *record_.indoorHz : 20000), now, timeConstant);
  level_.gain().setTargetAtTime(f(muffled ? std::pow(10.0, record_.indoorGain / 20) : 1), now, timeConstant);
}

void Ambience::setInside(bool inside) {
  if (inside == inside_ || stopped_) return;
  inside_ = inside;
  muffle(0.25);
}

// Plans one call at a time; the timer plans the next when it fires, so the chain runs until stop()
// or destruction.
void Ambience::planCall() {
  if (record_.far.empty() || stopped_) return;
  const double r = hooks_.random ? hooks_.random() : 0.5;
  // In seconds: with bounds of 20 and 60, a draw of 0.25 waits 30.
  const double wait = record_.everyMin + r * (record_.everyMax - record_.everyMin);
  std::weak_ptr<bool> alive = alive_;
  callTimer_ = scheduler_.setTimeout(wait * 1000, [this, alive] {
    if (alive.expired()) return;
    // This timer has fired, so its id must not be cleared later.
    callTimer_ = 0;
    const bool hidden = hooks_.hidden && hooks_.hidden();
    // A call that falls while hidden or muffled is dropped, not postponed; the next is planned all
    // the same.
    if (!hidden && !(inside_ && record_.indoorHz) && hooks_.call) {
      const double pick = hooks_.random ? hooks_.random() : 0;
      // The cap matters for a draw of exactly 1: with three calls, 0.5 picks index 1, while 1
      // would give 3 and is held to 2.
      const auto i = std::min(record_.far.size() - 1, static_cast<std::size_t>(pick * record_.far.size()));
      const double pan = ((hooks_.random ? hooks_.random() : 0.5) * 2 - 1) * 0.85;
      hooks_.call(record_.far[i], pan);
    }
    planCall();
  });
}

void Ambience::stop() {
  if (stopped_) return;
  stopped_ = true;
  if (callTimer_) scheduler_.clearTimeout(callTimer_);
  callTimer_ = 0;
  const double now = engine_.ctx->currentTime();
  // Read before the schedule is cancelled, so a stop during the two-second fade-in falls from the
  // level reached instead of jumping.
  const float held = master_.gain().value();
  master_.gain().cancelScheduledValues(now);
  master_.gain().setValueAtTime(held, now).setTargetAtTime(0, now, 0.4);
  // Two seconds are five time constants of the fade, which leaves under 1 percent of the level, so
  // the cut isn't heard.
  for (auto& s : sources_) s.stop(now + 2);
  // The timer holds its own handle on the node and not the object, which may be gone by then.
  auto master = master_;
  scheduler_.setTimeout(2200, [master] { master.disconnect(); });
}

}  // namespace jamboree::audio
