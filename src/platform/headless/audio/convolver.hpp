// Convolution with a long impulse at low cost: the impulse is cut into
// partitions that grow with their distance from the start (128, 1024, 8192
// frames), each group convolved in the frequency domain. Work is done a render
// quantum at a time with no added latency.
#pragma once
#include <complex>
#include <memory>
#include <vector>

#include "platform/headless/audio/fft.hpp"

namespace jamboree::platform::headless {

class PartitionedConvolver {
 public:
  static constexpr int kQuantum = 128;
  explicit PartitionedConvolver(const std::vector<float>& impulse);
  // Consumes one quantum of input and writes the matching quantum of output.
  void process(const float* in, float* out);

 private:
  struct Stage {
    int block = 0, offset = 0;
    std::unique_ptr<Fft> fft;
    std::vector<std::vector<std::complex<float>>> partitions;  // spectra of the impulse pieces
    std::vector<std::vector<std::complex<float>>> history;     // spectra of past input blocks (ring)
    int newest = 0;
    std::vector<float> input;  // the block being gathered
    int filled = 0;
    long long blocksDone = 0;
    std::vector<std::complex<float>> work;
  };
  void runStage(Stage& s);
  std::vector<Stage> stages_;
  std::vector<float> accumulator_;  // output ring, by absolute frame
  int mask_ = 0;
  long long frame_ = 0;  // absolute frame at the start of the next quantum
};

}  // namespace jamboree::platform::headless
