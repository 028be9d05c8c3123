/*
 * Renders sounds offline through the headless audio platform and hands back plain sample vectors.
 * takes goes through the game's take renderer, while dry and heard both build a context and pass
 * it to render, differing in where the signal goes. Results arrive through callbacks, so each
 * request is followed by advancing the scheduler before its result is used. Noise, decoded samples
 * and the list of missing names are shared by all renders of one desk.
 */
#include "sound_desk.hpp"

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

#include "audio/engine_graph.hpp"

namespace jamboree::sound {

SoundDesk::SoundDesk(const content::Content& content, std::string samplesDir, float rate)
    : content_(content), dir_(std::move(samplesDir)), rate_(rate) {
  audio_.sampleRate = rate;
  // A one-frame context that is never rendered; it only creates and decodes buffers.
  maker_ = audio_.createOfflineContext(1, 1, rate);
  // The fixed seed gives the same two seconds of noise on every run, so renders can be repeated.
  std::mt19937 gen(12345);
  std::vector<float> noise(static_cast<std::size_t>(2 * rate));
  for (float& x : noise) x = std::uniform_real_distribution<float>(-1, 1)(gen);
  noise_ = maker_->createBuffer({std::move(noise)}, rate);
}

platform::AudioBuffer SoundDesk::sample(const std::string& name) {
  auto it = samples_.find(name);
  if (it != samples_.end()) return it->second;
  platform::AudioBuffer buffer;
  std::ifstream in(dir_ + "/" + name + ".wav", std::ios::binary);
  if (in) {
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    maker_->decodeAudioData(std::move(bytes), [&buffer](platform::AudioBuffer b, std::string) { buffer = b; });
    scheduler_.advance(0);
  }
  if (!buffer) missing_.insert(name);
  // Failed lookups are stored as empty buffers too, so a missing file is tried only once.
  samples_[name] = buffer;
  return buffer;
}

audio::SynthKit SoundDesk::kit() {
  audio::SynthKit k;
  k.noise = noise_;
  k.sample = [this](const std::string& name) { return sample(name); };
  // Every kit starts again from the same seed, so a render does not depend on those before it. The
  // shared pointer lets copies of the function draw from one sequence.
  auto gen = std::make_shared<std::mt19937>(99);
  k.random = [gen] { return std::uniform_real_distribution<double>(0, 1)(*gen); };
  return k;
}

audio::RenderedTakes SoundDesk::takes(const content::SoundRecord& sound, int step, int semis) {
  audio::RenderedTakes out;
  // Semitones become a frequency ratio: 12 gives 2, and -5 gives about 0.75.
  audio::renderTakes(audio_, sound, step, std::pow(2.0, semis / 12.0), rate_, kit(),
                     [&out](audio::RenderedTakes t) { out = std::move(t); });
  scheduler_.advance(0);
  return out;
}

Channels SoundDesk::channels(const audio::RenderedTakes& takes) {
  Channels out;
  for (int c = 0; c < takes.buffer.numberOfChannels(); c++) out.push_back(takes.buffer.getChannelData(c));
  return out;
}

Channels SoundDesk::render(platform::OfflineAudioContext& ctx, const content::SoundRecord& sound, int variant,
                           const platform::AudioNode& into, const platform::AudioNode* space) {
  auto level = ctx.createGain();
  // Decibels to amplitude: -6 dB becomes about 0.5. The reverb send is taken after this node, so
  // it follows the sound's level.
  level.gain().setValue(static_cast<float>(std::pow(10.0, sound.gain / 20)));
  level.connect(into);
  if (space && sound.reverb > 0) {
    auto send = ctx.createGain();
    send.gain().setValue(static_cast<float>(sound.reverb));
    level.connect(send).connect(*space);
  }
  audio::LayerPlan plan;
  plan.variant = variant;
  // Cents to a ratio, with 1200 to the octave: 100 cents is about 1.059.
  plan.pitch = std::pow(2.0, audio::variantCents(sound, variant) / 1200);
  audio::synthesizeLayers(ctx, sound, plan, level, kit());
  Channels out;
  ctx.startRendering([&out](platform::AudioBuffer b) {
    for (int c = 0; c < b.numberOfChannels(); c++) out.push_back(b.getChannelData(c));
  });
  // The callback fills a local by reference, so it has to run before the return.
  scheduler_.advance(0);
  return out;
}

Channels SoundDesk::dry(const content::SoundRecord& sound, int variant) {
  auto ctx = audio_.createOfflineContext(sound.stereo ? 2 : 1, audio::takeFrames(sound, rate_), rate_);
  return render(*ctx, sound, variant, ctx->destination(), nullptr);
}

// Always stereo, and long enough for the reverb tail, with the length rounded up to a whole frame.
// The generator and engine are locals, which is enough because render finishes before they go.
Channels SoundDesk::heard(const content::SoundRecord& sound, int variant) {
  const int frames = static_cast<int>(std::ceil(content::soundLength(sound, true) * rate_));
  auto ctx = audio_.createOfflineContext(2, frames, rate_);
  std::mt19937 gen(7);
  auto engine = audio::buildEngineGraph(*ctx, [&gen] { return std::uniform_real_distribution<double>(0, 1)(gen); });
  engine.soundGate.gain().setValue(1);
  return render(*ctx, sound, variant, engine.sfx, &engine.space(sound.space));
}

// Gives 0 for silence or no channels, which soundbake checks before dividing by it.
double peakOf(const Channels& channels) {
  double p = 0;
  for (const auto& ch : channels)
    for (float x : ch) p = std::max(p, std::abs(double(x)));
  return p;
}

}  // namespace jamboree::sound
