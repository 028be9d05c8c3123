// The engine's life and the mix: start, adoption, unlock, sleep and wake,
// the settings' gates, ducking, muffling, ambience and the announcer.
#include "audio/audio_system.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "audio/ambience.hpp"
#include "audio/pitch.hpp"
#include "content/errors.hpp"

namespace jamboree::audio {

// The announcer's lambda reads random_ when it is called, so it also sees the generator that the
// body puts in if the caller passed none.
AudioSystem::AudioSystem(platform::Platform& platform, const content::Content& content, const SpriteTable& sprites,
                         std::function<double()> random)
    : platform_(platform),
      content_(content),
      sprites_(sprites),
      usable_(usableTakes(sprites, content.sounds)),
      random_(std::move(random)),
      gen_(std::random_device{}()),
      lane_(platform.scheduler()),
      announcer_(content.announcerRest, [this](long n) {
        // Maps a random value to a whole number from 0 to n: with n = 3, a value of 0.5 gives
        // floor(2.0) = 2. A value of exactly 1 would give 4, so std::min holds it at 3.
        return std::min(n, static_cast<long>(std::floor(random_() * double(n + 1))));
      }) {
  if (!random_) random_ = [this] { return std::uniform_real_distribution<double>(0, 1)(gen_); };
}

AudioSystem::~AudioSystem() {
  *alive_ = false;
  if (sleepTimer_) platform_.scheduler().clearTimeout(sleepTimer_);
  ambience_.reset();
}

const content::SoundRecord& AudioSystem::lookup(std::string_view id, bool listKnown) const {
  if (const content::SoundRecord* s = content_.sounds.find(id)) return *s;
  if (listKnown) return content::soundById(content_.sounds, id);  // raises with the known ids
  throw content::ContentError("no sound \"" + std::string(id) + "\" in content/sounds.kdl");
}

double AudioSystem::scaleStep(std::string_view id, double steps) const {
  return audio::scaleStep(lookup(id, false), steps);
}

double AudioSystem::soundLength(std::string_view id, bool withReverb) const {
  return content::soundLength(lookup(id, false), withReverb);
}

double AudioSystem::saidLength(std::string_view id) const {
  const auto& s = lookup(id, false);
  return s.said ? *s.said / 1000 : content::soundLength(s, false);
}

// Music may be attached before or after the engine starts. An existing engine is handed over here;
// otherwise makeEngine makes the same three calls in the same order. Null detaches, and the
// pointer is not owned.
void AudioSystem::attachMusic(MusicLink* music) {
  music_ = music;
  if (music_ && engine_) {
    music_->engineStarted(*engine_);
    music_->pageHidden(hidden_);
    music_->recue();
  }
}

// ---- Life ----

void AudioSystem::startAudio() {
  if (engine_) return;
  auto ctx = adopted_ ? adopted_ : platform_.audio().createContext(platform::LatencyHint::interactive);
  if (!ctx) return;  // no sound on this platform
  makeEngine(std::move(ctx));
}

void AudioSystem::makeEngine(std::shared_ptr<platform::AudioContext> ctx) {
  engine_ = std::make_unique<AudioEngine>(buildEngineGraph(ctx, random_));
  // Callbacks still pending from the previous engine compare their saved number with this one and
  // drop their work.
  generation_++;
  samples_ = std::make_unique<SampleBank>(ctx, platform_.files(), decodes_);
  sheets_ = std::make_unique<SheetStore>(sprites_, ctx, platform_.files(), decodes_);
  cache_ = RenderCache();
  loopBuffers_.clear();
  // Set directly, since a new graph has nothing playing that could click. With the default levels
  // of 0.2 and 0.5 the gains become 0.4 and 1; a setting that is off or at level zero gives 0.
  engine_->musicGate.gain().setValue(static_cast<float>(musicOff() ? 0 : settings_.musicLevel * 2));
  engine_->soundGate.gain().setValue(static_cast<float>(soundsOff() ? 0 : settings_.soundLevel * 2));
  sheets_->moodChanged(mood_);
  if (warmSamples_) warmSampleFiles();
  if (music_) {
    music_->engineStarted(*engine_);
    music_->pageHidden(hidden_);
    music_->recue();
  }
}

void AudioSystem::warmSampleFiles() {
  std::set<std::string> names;
  for (const auto& [id, sound] : content_.sounds)
    for (const auto& name : sampleNames(*sound)) names.insert(name);
  std::weak_ptr<bool> alive = alive_;
  for (const auto& name : names)
    decodes_.push([this, alive, url = SampleBank::url(name)](std::function<void()> done) {
      if (alive.expired()) return done();
      platform_.files().fetch(url, false, [done](platform::FetchResult) { done(); });  // kept by the browser, not decoded
    }, false);
}

void AudioSystem::adoptBootContext() {
  auto ctx = platform::adoptBootContext(platform_.audio(), engine_ ? engine_->ctx : nullptr);
  // With an engine already there, nothing changes. Otherwise the context is stored first, because
  // startAudio picks it up from adopted_.
  if (!engine_ && ctx) {
    adopted_ = std::move(ctx);
    startAudio();
  }
}

bool AudioSystem::contextRunning() const {
  return engine_ && engine_->ctx->state() == platform::AudioState::running;
}

// Asks a context that isn't running to resume, unless the page is hidden or the context is closed,
// which is final. resume takes effect later, so calls in the next 300 ms are dropped: after one at
// 1000, the next can go through at 1300.
void AudioSystem::wake() {
  if (!engine_ || contextRunning() || hidden_) return;
  if (engine_->ctx->state() == platform::AudioState::closed) return;
  const double now = platform_.scheduler().now();
  if (now < wakeUntilMs_) return;
  wakeUntilMs_ = now + 300;
  engine_->ctx->resume();
}

void AudioSystem::unlockAudio() {
  startAudio();
  if (!engine_) return;
  if (!contextRunning()) wake();
  // A one-frame silent buffer straight to the output: what browsers count as starting sound.
  auto& ctx = *engine_->ctx;
  auto blip = ctx.createBufferSource();
  blip.setBuffer(ctx.createBuffer({std::vector<float>(1, 0.0f)}, ctx.sampleRate()));
  blip.connect(ctx.destination());
  blip.start(0);
  if (music_) {
    music_->unlock();
    music_->recue();
  }
  planSleep();
}

// Suspends the context once it has nothing to play: music off, no loop running and busyUntil_
// passed. An early return leaves a timer planned before in place; its callback checks the state
// again.
void AudioSystem::planSleep() {
  if (!engine_ || !musicOff() || loops_ > 0 || !contextRunning()) return;
  auto& sched = platform_.scheduler();
  if (sleepTimer_) sched.clearTimeout(sleepTimer_);
  const double sleepMs = content_.mixers.empty() ? 500 : content_.mixers.at(0).sleepMs;
  // busyUntil_ is in seconds on the audio clock, the timeout in milliseconds. With sound until
  // 12.5, the clock at 12.0 and sleepMs at 500, the wait is 0.5 × 1000 + 500 = 1000 ms.
  const double wait = std::max(0.0, busyUntil_ - engine_->ctx->currentTime()) * 1000 + sleepMs;
  std::weak_ptr<bool> alive = alive_;
  const int generation = generation_;
  sleepTimer_ = sched.setTimeout(wait, [this, alive, generation] {
    if (alive.expired()) return;
    sleepTimer_ = 0;
    if (!engine_ || generation != generation_) return;
    // A sound, a loop or the music may have started during the wait, so everything is checked
    // again; if so, the else branch plans afresh from the new state.
    if (musicOff() && loops_ == 0 && busyUntil_ <= engine_->ctx->currentTime()) {
      if (contextRunning()) {
        wakeUntilMs_ = -1;
        engine_->ctx->suspend();
      }
    } else {
      planSleep();
    }
  });
}

void AudioSystem::applyAudioSettings(const AudioSettings& settings) {
  settings_ = settings;
  settingsApplied_ = true;
  if (!engine_) return;
  const double now = engine_->ctx->currentTime();
  // Glides with a 50 ms time constant, about 95% of the way after 150 ms, so a change while sound
  // plays doesn't click.
  engine_->musicGate.gain().setTargetAtTime(static_cast<float>(musicOff() ? 0 : settings_.musicLevel * 2), now, 0.05);
  engine_->soundGate.gain().setTargetAtTime(static_cast<float>(soundsOff() ? 0 : settings_.soundLevel * 2), now, 0.05);
  if (!musicOff()) wake();
  if (music_) music_->recue();
  planSleep();
}

void AudioSystem::pageHidden(bool hidden) {
  hidden_ = hidden;
  if (music_) music_->pageHidden(hidden);
  if (!engine_) return;
  if (hidden) {
    if (sleepTimer_) platform_.scheduler().clearTimeout(sleepTimer_);
    sleepTimer_ = 0;
    // Drops the 300 ms hold, so a page shown again soon after the last resume can still wake the
    // context.
    wakeUntilMs_ = -1;
    if (engine_->ctx->state() == platform::AudioState::running) engine_->ctx->suspend();
  } else {
    wake();
    planSleep();
  }
}

// Music and ambience let go while the engine still exists, since the ambience holds a reference to
// it. Afterwards startAudio can build a new engine.
void AudioSystem::stopAudio() {
  if (music_ && engine_) music_->engineStopping();
  if (ambience_) ambience_->stop();
  ambience_.reset();
  if (sleepTimer_) platform_.scheduler().clearTimeout(sleepTimer_);
  sleepTimer_ = 0;
  if (engine_) engine_->ctx->close();
  samples_.reset();
  sheets_.reset();
  cache_ = RenderCache();
  loopBuffers_.clear();
  engine_.reset();
  // Its context is closed now; keeping it would make the next startAudio build on a dead one.
  adopted_.reset();
  generation_++;
  loops_ = 0;
}

// ---- The mix ----

void AudioSystem::duckMusic(double depth, double seconds) {
  if (!engine_) return;
  const double now = engine_->ctx->currentTime();
  // Remembered so that duckFor leaves this duck alone: sounds that start before this time add none
  // of their own.
  manualDuckEnd_ = now + seconds;
  ducks_.clear();
  applyDuck(engine_->duck.gain(), {{now, 1 - 0.85 * depth, 0.02}, {now + seconds, 1, 0.35}});
}

void AudioSystem::duckFor(const content::SoundRecord& sound, double start) {
  if (start < manualDuckEnd_) return;
  double longest = 0;
  // The latest layer end, in seconds: a layer at 200 ms lasting 600 ms gives 0.8, even if a
  // later-starting one ends sooner.
  for (const auto& l : sound.layers) longest = std::max(longest, (l.at + l.ms) / 1000);
  applyDuck(engine_->duck.gain(), ducks_.add(sound.duck, start, longest));
}

void AudioSystem::muffleFor(double seconds, double start) {
  platform::AudioParam freq = engine_->muffle.frequency();
  // The present cutoff is pinned at start, so that after the cancel the glide sets off from there
  // instead of jumping.
  const float held = freq.value();
  freq.cancelScheduledValues(start);
  freq.setValueAtTime(held, start);
  // With seconds at 0 there is no dip and the filter just glides open; with 2 it heads for 850 Hz
  // at start and for 20000 Hz two seconds later.
  if (seconds > 0) freq.setTargetAtTime(850, start, 0.12);
  freq.setTargetAtTime(20000, start + seconds, 0.12);
}

std::optional<std::string> AudioSystem::announce(const content::Cheer& cheer, long spins) {
  return announcer_.call(cheer, spins);
}

// ---- Ambience and sheets ----

void AudioSystem::updateAmbience(const AmbienceWish& wish) {
  const std::string quietId = wish.mood + "-quiet";
  const std::string id = wish.quiet && content_.ambiences.contains(quietId) ? quietId : wish.mood;
  const content::Ambience* record = content_.ambiences.find(id);
  const bool wanted = engine_ && record && !musicOff() && !wish.hushed && !soundsOff();
  // The same ambience carries on, so a re-cue doesn't restart its bed; just the inside state may
  // differ.
  if (ambience_ && wanted && ambience_->id() == id) {
    ambience_->setInside(wish.inside);
    return;
  }
  if (ambience_) ambience_->stop();
  // A stopped ambience fades for two seconds on its own nodes; the record can go.
  ambience_.reset();
  if (!wanted) return;
  Ambience::Hooks hooks;
  if (record->bed) {
    const content::SoundRecord* bed = content_.sounds.find(*record->bed);
    if (bed) {
      hooks.bedLevel = std::pow(10.0, bed->gain / 20);
      const std::string key = "bed|" + bed->id;
      std::weak_ptr<bool> alive = alive_;
      hooks.bed = [this, alive, bed, key](std::function<void(platform::AudioBuffer)> done) {
        // Rendered beds are kept per sound id until the engine is replaced or stopped, so
        // returning to a mood reuses its loop.
        auto it = loopBuffers_.find(key);
        if (it != loopBuffers_.end()) return done(it->second);
        // Loading, queueing and rendering can each finish after a restart, so each callback
        // compares this number before using the engine. A job dropped inside the lane still calls
        // finished, so the lane can move on.
        const int generation = generation_;
        samples_->ensure(sampleNames(*bed), [this, alive, bed, key, done, generation] {
          if (alive.expired() || generation != generation_) return;
          const double weight = content::soundLength(*bed, false);
          lane_.push(key, weight, [this, alive, bed, key, done, generation](std::function<void()> finished) {
            if (alive.expired() || generation != generation_) return finished();
            renderLoop(platform_.audio(), *bed, 1, 1, engine_->ctx->sampleRate(), kit(),
                       [this, alive, key, done, finished, generation](platform::AudioBuffer b) {
                         // An empty render isn't kept, so a later request tries again.
                         if (!alive.expired() && generation == generation_ && b) {
                           loopBuffers_[key] = b;
                           done(b);
                         }
                         finished();
                       });
          }, true);
        });
      };
    }
  }
  hooks.call = [this](const std::string& far, double pan) {
    SoundCall call;
    call.pan = pan;
    if (content_.sounds.contains(far)) playSound(far, call);
  };
  hooks.hidden = [this] { return hidden_; };
  hooks.random = random_;
  ambience_ = std::make_unique<Ambience>(*engine_, platform_.scheduler(), *record, wish.inside, std::move(hooks));
}

std::optional<std::string> AudioSystem::ambienceId() const {
  return ambience_ ? std::optional<std::string>(ambience_->id()) : std::nullopt;
}

bool AudioSystem::ambienceInside() const { return ambience_ && ambience_->inside(); }

void AudioSystem::moodChanged(const std::string& mood) {
  // Kept even without an engine: makeEngine hands it to the new sheet store.
  mood_ = mood;
  if (sheets_) sheets_->moodChanged(mood);
}

}  // namespace jamboree::audio
