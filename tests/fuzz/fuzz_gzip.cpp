// Feeds arbitrary bytes to the gzip reader: it must answer with bytes or an
// error, never both and never a crash. Whatever it reads, and the input
// itself, must survive a trip through the writer and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/native/gzip.hpp"

using jamboree::platform::native::gzipCompress;
using jamboree::platform::native::gzipDecompress;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::uint8_t> input(data, data + size);
  auto read = gzipDecompress(input);
  if (!read.ok() && (!read.bytes.empty() || read.error.empty())) std::abort();
  for (const auto* bytes : {&input, &read.bytes}) {
    auto packed = gzipCompress(*bytes);
    if (!packed.ok()) std::abort();
    auto back = gzipDecompress(packed.bytes);
    if (!back.ok() || back.bytes != *bytes) std::abort();
  }
  return 0;
}
