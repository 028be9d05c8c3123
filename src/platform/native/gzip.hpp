// Gzip with zlib, synchronous: the native side of the platform's compression
// (the headless backend answers through its scheduler) and a helper for tools
// that read or write the game's compressed data.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/compression.hpp"

namespace jamboree::platform::native {

// One gzip member at the default level.
GzipResult gzipCompress(const std::vector<std::uint8_t>& bytes);
// Exactly one whole gzip member: corrupt, cut short or trailing bytes are errors.
GzipResult gzipDecompress(const std::vector<std::uint8_t>& bytes);

}  // namespace jamboree::platform::native
