// Playing sounds: choosing the baked, direct or rendered path, the variant
// that never repeats, random colour, following the music's key, quantizing,
// loops with their cross-faded seam, and preloading.
#include <algorithm>
#include <cmath>

#include "audio/audio_system.hpp"
#include "audio/pitch.hpp"

namespace jamboree::audio {
namespace {

float f(double x) { return static_cast<float>(x); }
double clampPan(double p) { return std::clamp(p, -1.0, 1.0); }

}  // namespace

SynthKit AudioSystem::kit() {
  SynthKit k;
  k.noise = engine_->noise;
  SampleBank* bank = samples_.get();
  k.sample = [bank](const std::string& name) { return bank->get(name); };
  k.random = random_;
  return k;
}

// Draws a variant at random and moves to the next, wrapping, when it equals the sound's last one.
// With 3 variants and 2 played last, a draw of 0.9 gives 2, which becomes 0. The min keeps a draw
// of exactly 1 in range.
int AudioSystem::pickVariant(const content::SoundRecord& sound) {
  const int n = static_cast<int>(std::max(1L, sound.variants));
  int v = std::min(n - 1, static_cast<int>(random_() * n));
  auto it = lastVariant_.find(sound.id);
  if (n >= 2 && it != lastVariant_.end() && it->second == v) v = (v + 1) % n;
  lastVariant_[sound.id] = v;
  return v;
}

// Gives -1 for a sound that has not picked a variant yet.
int AudioSystem::lastVariant(std::string_view id) const {
  auto it = lastVariant_.find(id);
  return it == lastVariant_.end() ? -1 : it->second;
}

// Builds the chain from a level gain, through a panner when the call asks for one, to the effects
// bus, and returns the gain for the caller to connect its source to.
platform::GainNode AudioSystem::output(const content::SoundRecord& sound, double level, const SoundCall& call,
                                       double start, double length) {
  auto& ctx = *engine_->ctx;
  auto gain = ctx.createGain();
  gain.gain().setValue(f(level));
  if (call.pan || call.panMove) {
    auto panner = ctx.createStereoPanner();
    const double from = clampPan(call.pan.value_or(0));
    panner.pan().setValueAtTime(f(from), start);
    // A move without a positive duration is skipped, and the pan stays at its starting value.
    if (call.panMove && call.panMove->s > 0) {
      if (call.panMove->to) {
        panner.pan().linearRampToValueAtTime(f(clampPan(*call.panMove->to)), start + call.panMove->s);
      } else if (call.panMove->curve.size() >= 2) {
        std::vector<float> curve;
        for (double p : call.panMove->curve) curve.push_back(f(clampPan(p)));
        panner.pan().setValueCurveAtTime(std::move(curve), start, call.panMove->s);
      }
    }
    gain.connect(panner).connect(engine_->sfx);
  } else {
    gain.connect(engine_->sfx);
  }
  if (sound.reverb > 0) {
    // The send branches off before the panner, so the reverb gets the level but not the pan.
    auto send = ctx.createGain();
    send.gain().setValue(f(sound.reverb));
    gain.connect(send).connect(engine_->space(sound.space));
  }
  (void)length;
  return gain;
}

// Wraps fn for use as a load callback: it runs only if the system is alive, the generation is
// unchanged and at most 200 ms have passed since the wrap. A start already gone by moves to 5 ms
// from now: planned for 10.005 and loaded at 10.100, the sound starts at 10.105.
std::function<void()> AudioSystem::whenInTime(double start, std::function<void(double)> fn) {
  const double asked = platform_.scheduler().now();
  const int generation = generation_;
  std::weak_ptr<bool> alive = alive_;
  return [this, alive, asked, generation, start, fn] {
    if (alive.expired() || generation != generation_ || !engine_) return;
    if (platform_.scheduler().now() - asked > 200) return;  // too late: dropped rather than played late
    fn(std::max(start, engine_->ctx->currentTime() + 0.005));
  };
}

// Settles start time, key shift and step, then takes the first path that fits: a usable baked
// take, a direct sound built live from its samples, or the render cache. The returned path names
// the route chosen, not a sound already heard, since samples or a sheet may still be loading and
// may arrive too late.
SoundPath AudioSystem::playSound(std::string_view id, const SoundCall& call) {
  const content::SoundRecord& sound = lookup(id, true);
  if (soundsOff()) return SoundPath::none;
  if (engine_ && engine_->ctx->state() == platform::AudioState::suspended) wake();
  if (!engine_) return SoundPath::none;
  // A context that is not running is accepted only until wakeUntilMs_; after that the call is
  // dropped instead of being scheduled on a stopped clock.
  if (!contextRunning() && platform_.scheduler().now() >= wakeUntilMs_) return SoundPath::none;

  const double now = engine_->ctx->currentTime();
  // The 5 ms lead keeps the start ahead of the audio clock while the nodes are built.
  double start = now + 0.005 + call.delay;
  if (sound.quantize && music_) start += quantizeDelay(music_->eighthWait());

  const int semis = sound.key ? keySemis(content::noteIndex(*sound.key), music_ ? music_->keyIndex() : std::nullopt,
                                         music_ && music_->furious())
                              : 0;
  // Semitones become a frequency factor: 3 gives 2^(3/12), about 1.189, and a sound without a key
  // gets exactly 1. The factor multiplies into the pitch and is also passed on by itself, as part
  // of the cache key and for the layers.
  const double keyFactor = std::pow(2.0, semis / 12.0);
  SoundCall keyed = call;
  keyed.pitch = call.pitch * keyFactor;
  const int step = pitchStep(keyed.pitch, sound.key.has_value());

  SoundPath path;
  auto baked = usable_.find(takeKey(sound.id, step, semis));
  if (baked != usable_.end() && sheets_) {
    playBaked(sound, keyed, start, step, baked->second);
    path = SoundPath::baked;
  } else if (sound.direct()) {
    const int variant = pickVariant(sound);
    // The callback holds the record by reference, so the sound table must keep it in place until
    // the samples arrive. The variant is picked now, so lastVariant is right as soon as the call
    // returns.
    samples_->ensure(sampleNames(sound), whenInTime(start, [this, &sound, keyed, variant, keyFactor](double at) {
      playLive(sound, keyed, at, keyed.pitch, variant, true, keyFactor);
    }));
    path = SoundPath::direct;
  } else {
    // Asked before playRendered, which may add an entry, so the result describes what this call
    // could use.
    const bool ready = [&] {
      auto* e = cache_.find({sound.id, step, keyFactor});
      return (e && e->state == RenderCache::State::ready) || cache_.nearest({sound.id, step, keyFactor});
    }();
    playRendered(sound, keyed, start, step, keyFactor);
    path = ready ? SoundPath::rendered : SoundPath::live;
  }
  afterPlay(sound, start, call.delay);
  return path;
}

// Applies the sound's effects on the rest of the mix at its start, then extends the busy time and
// plans sleep again. The max keeps a short sound from cutting short the time a longer one still
// needs.
void AudioSystem::afterPlay(const content::SoundRecord& sound, double start, double delay) {
  if (sound.duck > 0) duckFor(sound, start);
  // The record holds milliseconds and muffleFor gets seconds: 800 becomes 0.8.
  if (sound.muffle > 0) muffleFor(sound.muffle / 1000, start);
  if (sound.unmuffle) muffleFor(0, start);
  busyUntil_ = std::max(busyUntil_, engine_->ctx->currentTime() + delay + content::soundLength(sound));
  planSleep();
}

// Plays one slice of a buffer that may hold several variants. Offset and each are seconds within
// the buffer at normal speed, so a slice of 1 s at rate 2 is heard for 0.5 s.
void AudioSystem::playBuffer(const content::SoundRecord& sound, const SoundCall& call, double start,
                             const platform::AudioBuffer& buffer, double offset, double each, double rate,
                             double extraGain) {
  auto& ctx = *engine_->ctx;
  auto src = ctx.createBufferSource();
  src.setBuffer(buffer);
  src.playbackRate().setValue(f(rate));
  // Sounds tied to a key get no random detune, which would pull them off the music's pitch.
  if (!sound.key) src.detune().setValue(f(randomCents()));
  // The gain is in decibels: -6 gives 10^(-0.3), about 0.5.
  const double level = std::pow(10.0, sound.gain / 20) * randomLevel() * extraGain;
  src.connect(output(sound, level, call, start, each / rate));
  src.start(start, offset, each);
}

// Plays a variant out of a sheet. A take whose sheet is already decoded is preferred; otherwise
// the first take is used and its sheet loaded, with the sound following if it comes in time.
void AudioSystem::playBaked(const content::SoundRecord& sound, const SoundCall& call, double start, int step,
                            const std::vector<UsableTake>& takes) {
  const UsableTake* take = &takes.front();
  for (const UsableTake& t : takes)
    if (sheets_->decoded(*t.sheet)) {
      take = &t;
      break;
    }
  const SpriteEntry& e = *take->entry;
  const double frameRate = sprites_.rate;
  // The pick uses the record's variant count; the remainder keeps it within what the take holds.
  const int variant = pickVariant(sound) % std::max(1, e.variants);
  // Frames become seconds: at rate 48000, with offset 48000, each 24000 and variant 2, the slice
  // starts at 96000 / 48000 = 2 s.
  const double offset = (e.offset + double(variant) * e.each) / frameRate;
  const double each = e.each / frameRate;
  // The take already carries its step, so only the rest of the pitch is left for the playback
  // rate: pitch 1.5 at step 7 gives 1.5 / 1.4983, about 1.001.
  const double rate = call.pitch / std::pow(2.0, step / 12.0);
  const double gain = e.gain;
  if (auto sheet = sheets_->decoded(*take->sheet)) {
    playBuffer(sound, call, start, sheet, offset, each, rate, gain);
    return;
  }
  const double asked = platform_.scheduler().now();
  const int generation = generation_;
  std::weak_ptr<bool> alive = alive_;
  sheets_->load(*take->sheet, [this, alive, asked, generation, start, &sound, call, offset, each, rate,
                               gain](platform::AudioBuffer sheet) {
    // The same limits as in whenInTime, which cannot serve here because this callback receives the
    // buffer. A failed load gives an empty one and the sound is skipped.
    if (alive.expired() || generation != generation_ || !engine_ || !sheet) return;
    if (platform_.scheduler().now() - asked > 200) return;
    playBuffer(sound, call, std::max(start, engine_->ctx->currentTime() + 0.005), sheet, offset, each, rate, gain);
  });
}

// Builds the layers straight into the running context. The variant's own cents always apply;
// random cents only with colour on and no key, while the random level applies either way.
void AudioSystem::playLive(const content::SoundRecord& sound, const SoundCall& call, double start, double pitch,
                           int variant, bool colour, double keyFactor) {
  double p = pitch * centsFactor(variantCents(sound, variant));
  if (colour && !sound.key) p *= centsFactor(randomCents());
  const double level = std::pow(10.0, sound.gain / 20) * randomLevel();
  auto out = output(sound, level, call, start, content::soundLength(sound, false));
  LayerPlan plan;
  plan.start = start;
  plan.pitch = p;
  plan.variant = variant;
  plan.keyFactor = keyFactor;
  synthesizeLayers(*engine_->ctx, sound, plan, out, kit());
}

// Plays the best sound available now, then sees to it that the exact step is on its way, so a
// later call can use it.
void AudioSystem::playRendered(const content::SoundRecord& sound, const SoundCall& call, double start, int step,
                               double keyFactor) {
  const RenderKey key{sound.id, step, keyFactor};
  RenderCache::Entry* exact = cache_.find(key);
  // The exact step when rendered (it is its own nearest), else the nearest within an octave.
  const auto* use = cache_.nearest(key);
  if (use) {
    const RenderedTakes& t = use->second.takes;
    const double bufferRate = t.buffer.sampleRate();
    const int variant = pickVariant(sound) % std::max(1, t.variants);
    // Bends the neighbour to the wanted pitch: a request at 2^(5/12) served from step 3 plays at
    // 2^(2/12), about 1.122.
    const double rate = call.pitch / std::pow(2.0, use->first.step / 12.0);
    // Stamps the entry actually used, which may be a neighbour, so eviction takes it later.
    cache_.touch(use->first);
    playBuffer(sound, call, start, t.buffer, variant * t.each / bufferRate, t.each / bufferRate, rate, 1);
  } else {
    // Nothing rendered near this pitch yet: built live once, plainly.
    lastVariant_[sound.id] = 0;
    // Variant 0 is fixed here and noted as the last one, so the next pick of a sound with several
    // variants avoids it.
    samples_->ensure(sampleNames(sound), whenInTime(start, [this, &sound, call, keyFactor](double at) {
      playLive(sound, call, at, call.pitch, 0, false, keyFactor);
    }));
  }
  exact = cache_.find(key);
  // An entry in any state means the render is done or under way, so only a missing one is queued.
  if (!exact) {
    queueRender(sound, step, keyFactor, true);
  } else if (exact->state == RenderCache::State::queued && !exact->urgent) {
    // Flag and promote cover different moments. While samples load, the job is not in the lane and
    // promote finds nothing, but queueRender reads the flag when it pushes. Once the job waits in
    // the background lane, promote moves it.
    exact->urgent = true;
    lane_.promote(key.laneKey());
  }
}

// Reserves the cache entry first, so repeated requests do not queue the render again, then waits
// for the samples and pushes the job. The record is kept by pointer and must stay in place until
// the render ends.
void AudioSystem::queueRender(const content::SoundRecord& sound, int step, double keyFactor, bool urgent) {
  const RenderKey key{sound.id, step, keyFactor};
  cache_.add(key, urgent);
  const int generation = generation_;
  std::weak_ptr<bool> alive = alive_;
  const content::SoundRecord* s = &sound;
  samples_->ensure(sampleNames(sound), [this, alive, generation, key, s] {
    if (alive.expired() || generation != generation_) return;
    RenderCache::Entry* e = cache_.find(key);
    // The entry is looked up again at each stage, and the work is dropped if it was removed
    // meanwhile.
    if (!e) return;
    // Seconds of audio over all variants: 24000 frames with 3 variants at 48000 gives 1.5.
    const double weight = double(takeFrames(*s, engine_->ctx->sampleRate())) * s->variants / engine_->ctx->sampleRate();
    lane_.push(key.laneKey(), weight, [this, alive, generation, key, s](std::function<void()> done) {
      // The lane runs one job at a time, so leaving without done would block those behind it.
      if (alive.expired() || generation != generation_) return done();
      RenderCache::Entry* entry = cache_.find(key);
      if (!entry) return done();
      // From here playRendered no longer tries to promote the job.
      entry->state = RenderCache::State::running;
      renderTakes(platform_.audio(), *s, key.step, key.keyFactor, engine_->ctx->sampleRate(), kit(),
                  [this, alive, generation, key, done](RenderedTakes takes) {
                    if (!alive.expired() && generation == generation_) {
                      if (takes.buffer) cache_.store(key, std::move(takes));
                      else cache_.remove(key);  // tried again on the next request
                    }
                    done();
                  });
    }, e->urgent);
  });
}

// ---- Loops ----

StopLoop AudioSystem::loopSound(std::string_view id, double maxSeconds, double pitch) {
  const content::SoundRecord& sound = lookup(id, false);
  // The caller still gets a function it can call, which does nothing.
  if (soundsOff() || !engine_) return [](double) {};
  const int semis = sound.key ? keySemis(content::noteIndex(*sound.key), music_ ? music_->keyIndex() : std::nullopt,
                                         music_ && music_->furious())
                              : 0;
  const double keyFactor = std::pow(2.0, semis / 12.0);
  const double p = pitch * keyFactor;
  char buf[64];
  // Pitch and key factor are both part of the name, so a loop at another pitch or in another key
  // gets its own buffer.
  std::snprintf(buf, sizeof buf, "|%.9g|%.9g", p, keyFactor);
  const std::string key = "loop|" + sound.id + buf;

  // State shared by stop, begin and the timer. Playing turns true only once a source has started,
  // which tells stop whether there is sound to fade and a loop to uncount.
  struct Loop {
    bool stopped = false, playing = false;
    platform::AudioBufferSourceNode src;
    platform::GainNode gain;
    platform::TaskId autoStop = 0;
  };
  auto loop = std::make_shared<Loop>();
  std::weak_ptr<bool> alive = alive_;
  const int generation = generation_;
  const content::SoundRecord* s = &sound;

  // May be called before the buffer arrives: stopped is set first and begin then starts nothing. A
  // second call has no effect.
  auto stop = [this, alive, generation, loop](double fade) {
    if (alive.expired() || loop->stopped) return;
    loop->stopped = true;
    if (loop->autoStop) platform_.scheduler().clearTimeout(loop->autoStop);
    if (!loop->playing || generation != generation_ || !engine_) return;
    const double now = engine_->ctx->currentTime();
    // The target approach has a time constant of a third of the fade, so about 5% of the level is
    // left when the fade ends: 0.4 s gives 0.133. The floor of 1 ms keeps the constant above zero
    // for a fade of 0.
    loop->gain.gain().setTargetAtTime(0, now, std::max(1e-3, fade / 3));
    // The source runs 50 ms past the fade, so the remaining level sinks further before the cut.
    loop->src.stop(now + fade + 0.05);
    busyUntil_ = std::max(busyUntil_, now + fade);
    loops_--;
    planSleep();
  };
  auto begin = [this, alive, generation, loop, s, maxSeconds, stop](platform::AudioBuffer buffer) {
    if (alive.expired() || loop->stopped || generation != generation_ || !engine_ || !buffer) return;
    auto& ctx = *engine_->ctx;
    loop->src = ctx.createBufferSource();
    loop->src.setBuffer(buffer);
    loop->src.setLoop(true);
    SoundCall plain;
    loop->gain = output(*s, std::pow(10.0, s->gain / 20), plain, ctx.currentTime(), buffer.duration());
    loop->src.connect(loop->gain);
    loop->src.start(ctx.currentTime() + 0.005);
    loop->playing = true;
    loops_++;
    // A sleep planned before the loop began must not stop the context under it; stop plans a new
    // one.
    if (sleepTimer_) platform_.scheduler().clearTimeout(sleepTimer_);
    sleepTimer_ = 0;
    wake();
    loop->autoStop = platform_.scheduler().setTimeout(maxSeconds * 1000, [stop, loop] {
      // Cleared first, so stop does not try to cancel the timer that is calling it.
      loop->autoStop = 0;
      stop(0.4);
    });
  };
  auto found = loopBuffers_.find(key);
  if (found != loopBuffers_.end()) {
    // With the buffer kept from an earlier call, the loop starts before loopSound returns.
    begin(found->second);
  } else {
    samples_->ensure(sampleNames(sound), [this, alive, generation, key, s, p, keyFactor, begin] {
      if (alive.expired() || generation != generation_) return;
      lane_.push(key, content::soundLength(*s, false), [this, alive, generation, key, s, p, keyFactor, begin](
                                                            std::function<void()> done) {
        if (alive.expired() || generation != generation_) return done();
        renderLoop(platform_.audio(), *s, p, keyFactor, engine_->ctx->sampleRate(), kit(),
                   [this, alive, generation, key, begin, done](platform::AudioBuffer b) {
                     if (!alive.expired() && generation == generation_ && b) {
                       // Stored even when the caller has stopped the loop meanwhile: begin then
                       // does nothing, but the next call finds the buffer.
                       loopBuffers_[key] = b;
                       begin(b);
                     }
                     done();
                   });
      }, true);
    });
  }
  return stop;
}

// ---- Preloading ----

void AudioSystem::preloadSounds(const std::vector<std::pair<std::string, double>>& sounds) {
  if (soundsOff()) return;
  startAudio();
  if (!engine_) return;
  for (const auto& [id, pitch] : sounds) {
    // Ids without a record are skipped, so one unknown name does not end the preload.
    const content::SoundRecord* sound = content_.sounds.find(id);
    if (!sound) continue;
    const int semis = sound->key ? keySemis(content::noteIndex(*sound->key), music_ ? music_->keyIndex() : std::nullopt,
                                            music_ && music_->furious())
                                 : 0;
    const double keyFactor = std::pow(2.0, semis / 12.0);
    // Step and factor are worked out as in playSound, for the key playing now; if the key changes
    // later, a keyed sound may need another take.
    const int step = pitchStep(pitch * keyFactor, sound->key.has_value());
    if (sound->direct()) {
      samples_->ensure(sampleNames(*sound), {});
      continue;
    }
    auto baked = usable_.find(takeKey(sound->id, step, semis));
    if (baked != usable_.end()) {
      // The first take's sheet is the one playBaked falls back on when none is decoded.
      sheets_->load(*baked->second.front().sheet, {});
      continue;
    }
    const RenderKey key{sound->id, step, keyFactor};
    // A known entry is only stamped as used; a missing one is rendered in the background lane,
    // from which playRendered can promote it.
    if (cache_.find(key)) cache_.touch(key);
    else queueRender(*sound, step, keyFactor, false);
  }
}

}  // namespace jamboree::audio
