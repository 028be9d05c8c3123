// Sound synthesis speed: every sound of the game rendered from its layers
// with the game's own synthesis, as the render cache and the baking tool do
// (counter "x_real_time": seconds of sound per second of CPU). With the
// recorded samples present (JAMBOREE_SAMPLES_DIR) their layers count too.
#include <benchmark/benchmark.h>

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "sound_desk.hpp"

namespace {

using namespace jamboree;

const content::Content& shipped() {
  static const content::Content& c = [] () -> const content::Content& {
    content::registerEmbeddedDocuments();
    return content::gameContent();
  }();
  return c;
}

// Every sound's takes, all variants.
void BM_RenderEverySound(benchmark::State& state) {
  sound::SoundDesk desk(shipped(), JAMBOREE_SAMPLES_DIR);
  double seconds = 0;
  for (auto _ : state) {
    for (const auto& [id, record] : shipped().sounds) {
      auto takes = desk.takes(*record, 0, 0);
      seconds += takes.buffer.duration();
      benchmark::DoNotOptimize(takes.buffer.length());
    }
  }
  state.counters["x_real_time"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  state.counters["missing_samples"] = static_cast<double>(desk.missing().size());
}
BENCHMARK(BM_RenderEverySound)->Unit(benchmark::kMillisecond);

// The tone-heavy jingles alone (no samples needed).
void BM_RenderWheelWin(benchmark::State& state) {
  sound::SoundDesk desk(shipped(), JAMBOREE_SAMPLES_DIR);
  const auto& s = content::soundById(shipped().sounds, "wheel-win");
  double seconds = 0;
  for (auto _ : state) {
    auto takes = desk.takes(s, 0, 0);
    seconds += takes.buffer.duration();
  }
  state.counters["x_real_time"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderWheelWin)->Unit(benchmark::kMillisecond);

}  // namespace
