// The wheel's spin plan and its pointer ticks, worked out once per spin.
#include <benchmark/benchmark.h>

#include "view/wheel/wheel_motion.hpp"

namespace {

using namespace jamboree::view;

void BM_WheelSpinAndTicks(benchmark::State& state) {
  const int wedges = static_cast<int>(state.range(0));
  std::vector<bool> lucky;
  for (int t = 0; t < wedges; ++t) lucky.push_back(t % 3 == 1);
  int landed = 0;
  for (auto _ : state) {
    const WheelSpin s = planWheelSpin(0, landed, lucky, 0.5);
    benchmark::DoNotOptimize(pegTicks(s, wedges));
    landed = (landed + 1) % wedges;
  }
}
BENCHMARK(BM_WheelSpinAndTicks)->Arg(6)->Arg(24);

}  // namespace
