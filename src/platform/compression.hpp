// Gzip as a platform service: zlib natively, the browser's CompressionStream
// and DecompressionStream on the web. Both directions are asynchronous and
// answer later, never from inside the call.
//
// Where the platform has no gzip the answer's error is kGzipUnavailable, so a
// caller can keep its data uncompressed instead. Input that is not a whole
// gzip stream (corrupt, cut short, or followed by junk) gives an error.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace jamboree::platform {

inline constexpr const char* kGzipUnavailable = "unavailable";

struct GzipResult {
  std::string error;  // empty on success
  std::vector<std::uint8_t> bytes;
  bool ok() const { return error.empty(); }
};

class Compression {
 public:
  virtual ~Compression() = default;
  // Whether gzip is there at all (when false, every call answers kGzipUnavailable).
  virtual bool available() const = 0;
  virtual void compress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) = 0;
  virtual void decompress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) = 0;
};

}  // namespace jamboree::platform
