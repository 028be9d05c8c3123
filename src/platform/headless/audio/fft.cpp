/*
 * Computes a discrete Fourier transform in place by reordering the samples and then merging ever
 * longer blocks with butterflies. The constructor builds the index and twiddle tables once, and
 * both directions share one loop that only reads them. The forward result is unscaled; the inverse
 * conjugates the twiddles and then divides by the size.
 */
#include "platform/headless/audio/fft.hpp"

#include <cmath>
#include <numbers>

namespace jamboree::platform::headless {

Fft::Fft(int size) : n_(size), reversed_(size), twiddles_(size / 2) {
  int bits = 0;
  while ((1 << bits) < size) bits++;
  for (int i = 0; i < size; i++) {
    int r = 0;
    for (int b = 0; b < bits; b++)
      if (i & (1 << b)) r |= 1 << (bits - 1 - b);
    // For size 8, bits is 3, so index 1 (001) maps to 4 (100).
    reversed_[i] = r;
  }
  for (int i = 0; i < size / 2; i++) {
    double a = -2 * std::numbers::pi * i / size;
    twiddles_[i] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
  }
}

void Fft::run(std::complex<float>* d, bool inverse) const {
  // Reversal is its own inverse, so the test swaps each pair once; without it the second visit
  // would undo the first.
  for (int i = 0; i < n_; i++)
    if (i < reversed_[i]) std::swap(d[i], d[reversed_[i]]);
  for (int len = 2; len <= n_; len <<= 1) {
    int half = len / 2, step = n_ / len;
    for (int i = 0; i < n_; i += len) {
      for (int j = 0; j < half; j++) {
        // For n_ 8 and len 4, step is 2, so j = 1 reads entry 2, which is -i.
        std::complex<float> w = twiddles_[j * step];
        if (inverse) w = std::conj(w);
        std::complex<float> a = d[i + j];
        std::complex<float> b = d[i + j + half];
        // Written out: std::complex multiplication checks for infinities and is slow.
        std::complex<float> t(b.real() * w.real() - b.imag() * w.imag(), b.real() * w.imag() + b.imag() * w.real());
        d[i + j] = a + t;
        d[i + j + half] = a - t;
      }
    }
  }
}

void Fft::inverse(std::complex<float>* d) const {
  run(d, true);
  float s = 1.0f / n_;
  for (int i = 0; i < n_; i++) d[i] *= s;
}

}  // namespace jamboree::platform::headless
