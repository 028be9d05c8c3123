/*
 * Convolves a signal with an impulse by multiplying spectra, in up to three stages that each cover
 * a later and longer stretch of the impulse. Each quantum of input goes to every stage, and a
 * stage runs once its block is full. Stages add their results into one shared output ring, which
 * is read last, because the first stage's result lands on the quantum being played.
 */
#include "platform/headless/audio/convolver.hpp"

#include <algorithm>

namespace jamboree::platform::headless {

PartitionedConvolver::PartitionedConvolver(const std::vector<float>& h) {
  const int length = static_cast<int>(h.size());
  // Each stage's block must not exceed its offset, so its result is always
  // ready before the frames it lands on are played.
  struct Plan { int block, offset, end; };
  const Plan plans[] = {{128, 0, 1024}, {1024, 1024, 8192}, {8192, 8192, 1 << 30}};
  int span = 0;
  for (const auto& p : plans) {
    if (p.offset >= length) break;
    Stage s;
    s.block = p.block;
    s.offset = p.offset;
    s.fft = std::make_unique<Fft>(2 * p.block);
    int end = std::min(p.end, length);
    for (int at = p.offset; at < end; at += p.block) {
      std::vector<std::complex<float>> spec(2 * p.block);
      for (int i = 0; i < p.block && at + i < end; i++) spec[i] = h[at + i];
      s.fft->forward(spec.data());
      s.partitions.push_back(std::move(spec));
    }
    s.history.assign(s.partitions.size(), std::vector<std::complex<float>>(2 * p.block));
    s.input.assign(p.block, 0);
    s.work.resize(2 * p.block);
    span = std::max(span, p.offset + 2 * p.block + kQuantum);
    stages_.push_back(std::move(s));
  }
  // A power of two lets a mask wrap frame numbers: a span of 24704 gives 32768. An empty impulse
  // leaves one slot and silent output.
  int ring = 1;
  while (ring < span) ring <<= 1;
  accumulator_.assign(ring, 0);
  mask_ = ring - 1;
}

void PartitionedConvolver::runStage(Stage& s) {
  const int n = 2 * s.block;
  int P = static_cast<int>(s.partitions.size());
  s.newest = (s.newest + 1) % P;
  auto& x = s.history[s.newest];
  for (int i = 0; i < s.block; i++) x[i] = s.input[i];
  // The zero half gives the result room for its tail; without it the tail would wrap onto the
  // block's start.
  std::fill(x.begin() + s.block, x.end(), std::complex<float>());
  s.fft->forward(x.data());
  auto& y = s.work;
  std::fill(y.begin(), y.end(), std::complex<float>());
  for (int p = 0; p < P; p++) {
    // Partition p pairs with the input from p blocks ago; adding P keeps the index from going
    // negative.
    const auto& xs = s.history[(s.newest - p + P) % P];
    const auto& hs = s.partitions[p];
    for (int i = 0; i < n; i++) {
      float ar = xs[i].real(), ai = xs[i].imag(), br = hs[i].real(), bi = hs[i].imag();
      y[i] = {y[i].real() + ar * br - ai * bi, y[i].imag() + ar * bi + ai * br};
    }
  }
  s.fft->inverse(y.data());
  long long at = s.blocksDone * s.block + s.offset;
  for (int i = 0; i < n; i++) accumulator_[(at + i) & mask_] += y[i].real();
  s.blocksDone++;
}

void PartitionedConvolver::process(const float* in, float* out) {
  for (auto& s : stages_) {
    std::copy(in, in + kQuantum, s.input.begin() + s.filled);
    s.filled += kQuantum;
    if (s.filled == s.block) {
      runStage(s);
      s.filled = 0;
    }
  }
  for (int i = 0; i < kQuantum; i++) {
    float& a = accumulator_[(frame_ + i) & mask_];
    out[i] = a;
    // Cleared once read, since later results are added into this slot after the ring wraps.
    a = 0;
  }
  frame_ += kQuantum;
}

}  // namespace jamboree::platform::headless
