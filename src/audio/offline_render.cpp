/*
 * Both renderers lay a sound's layers into an offline context, start it and hand the buffer to
 * done when it finishes, or an empty result at once when there is no context. Takes share one
 * buffer and one pitch step, while a loop renders past its end so that crossfadeLoop can hide the
 * seam.
 */
#include "audio/offline_render.hpp"

#include <cmath>

#include "audio/pitch.hpp"

namespace jamboree::audio {

double variantCents(const content::SoundRecord& sound, int variant) {
  if (sound.variants < 2 || sound.key) return 0;
  // Three variants give -14, 0 and 14 cents; a single one has returned above, which also keeps the
  // divisor from being zero.
  return ((double(variant) / double(sound.variants - 1)) * 2 - 1) * 14;
}

int takeFrames(const content::SoundRecord& sound, float rate) {
  // At least one frame, so that a sound of no length still gets a usable take.
  return std::max(1, static_cast<int>(std::ceil(content::soundLength(sound, false) * rate)));
}

void renderTakes(platform::Audio& audio, const content::SoundRecord& sound, int step, double keyFactor, float rate,
                 const SynthKit& kit, std::function<void(RenderedTakes)> done) {
  const int each = takeFrames(sound, rate);
  const int variants = static_cast<int>(sound.variants);
  auto ctx = audio.createOfflineContext(sound.stereo ? 2 : 1, each * variants, rate);
  if (!ctx) return done({});
  for (int v = 0; v < variants; v++) {
    LayerPlan plan;
    // With 4800 frames each at 48000 Hz, variant 2 starts at 0.2 s.
    plan.start = double(v) * each / rate;
    plan.pitch = std::pow(2.0, step / 12.0) * centsFactor(variantCents(sound, v));
    plan.variant = v;
    plan.keyFactor = keyFactor;
    synthesizeLayers(*ctx, sound, plan, ctx->destination(), kit);
  }
  ctx->startRendering([ctx, variants, each, done](platform::AudioBuffer b) {
    RenderedTakes t;
    t.buffer = std::move(b);
    t.variants = variants;
    t.each = each;
    done(std::move(t));
  });
}

std::vector<float> crossfadeLoop(const std::vector<float>& rendered, int loopFrames, int fadeFrames) {
  std::vector<float> out(rendered.begin(), rendered.begin() + std::min<std::ptrdiff_t>(loopFrames, std::ssize(rendered)));
  out.resize(static_cast<std::size_t>(loopFrames), 0.0f);
  for (int j = 0; j < fadeFrames && j < loopFrames; j++) {
    // Frame 0 is wholly the frame after the loop's end, so jumping back from the last frame
    // continues the sound; the head's weight then rises, 0, 0.25, 0.5, 0.75 for a fade of 4.
    const double w = double(j) / fadeFrames;
    const auto over = static_cast<std::size_t>(loopFrames + j);
    const float tail = over < rendered.size() ? rendered[over] : 0.0f;
    out[static_cast<std::size_t>(j)] = static_cast<float>(rendered[static_cast<std::size_t>(j)] * w + tail * (1 - w));
  }
  return out;
}

void renderLoop(platform::Audio& audio, const content::SoundRecord& sound, double pitch, double keyFactor, float rate,
                const SynthKit& kit, std::function<void(platform::AudioBuffer)> done) {
  const double loopSeconds = content::soundLength(sound, false) - 0.055;
  const int loopFrames = std::max(1, static_cast<int>(std::lround(loopSeconds * rate)));
  const int fade = static_cast<int>(std::lround(0.12 * rate));
  // At 48000 Hz the context runs 5760 frames past the loop, which feed the fade.
  auto ctx = audio.createOfflineContext(sound.stereo ? 2 : 1, loopFrames + fade, rate);
  if (!ctx) return done({});
  LayerPlan plan;
  plan.pitch = pitch;
  plan.keyFactor = keyFactor;
  plan.loop = true;
  synthesizeLayers(*ctx, sound, plan, ctx->destination(), kit);
  ctx->startRendering([ctx, loopFrames, fade, rate, done](platform::AudioBuffer b) {
    if (!b) return done({});
    std::vector<std::vector<float>> channels;
    for (int c = 0; c < b.numberOfChannels(); c++)
      channels.push_back(crossfadeLoop(b.getChannelData(c), loopFrames, fade));
    done(ctx->createBuffer(std::move(channels), rate));
  });
}

}  // namespace jamboree::audio
