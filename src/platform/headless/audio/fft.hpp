// A radix-2 complex FFT for the convolver.
#pragma once
#include <complex>
#include <vector>

namespace jamboree::platform::headless {

class Fft {
 public:
  explicit Fft(int size);  // a power of two
  int size() const { return n_; }
  // In place; the inverse is scaled by 1/size.
  void forward(std::complex<float>* data) const { run(data, false); }
  void inverse(std::complex<float>* data) const;

 private:
  void run(std::complex<float>* data, bool inverse) const;
  int n_;
  std::vector<int> reversed_;
  std::vector<std::complex<float>> twiddles_;
};

}  // namespace jamboree::platform::headless
