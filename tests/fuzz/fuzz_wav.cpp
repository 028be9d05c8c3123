// The WAV reader never crashes or reads out of bounds, whatever the bytes;
// it either decodes frames or says why not.
#include <cstdint>
#include <vector>

#include "platform/headless/audio/wav.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  auto d = jamboree::platform::headless::decodeWav(bytes);
  if (d.error.empty() && (d.channels.empty() || d.channels[0].empty())) __builtin_trap();
  return 0;
}
