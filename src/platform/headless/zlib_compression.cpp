/*
 * Does the gzip work synchronously inside the call but delivers the result from a 0 ms timer, so
 * done never runs before compress or decompress returns.
 */
#include "platform/headless/headless.hpp"
#include "platform/native/gzip.hpp"

namespace jamboree::platform::headless {

namespace {

void answer(ManualScheduler& scheduler, bool enabled, GzipResult (*work)(const std::vector<std::uint8_t>&),
            std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) {
  GzipResult r;
  // The switch is read at call time: changing enabled later leaves an answer already queued as it
  // is.
  if (enabled) r = work(bytes);
  else r.error = kGzipUnavailable;
  scheduler.setTimeout(0, [done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
}

}  // namespace

void ZlibCompression::compress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) {
  answer(scheduler_, enabled, native::gzipCompress, std::move(bytes), std::move(done));
}

void ZlibCompression::decompress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) {
  answer(scheduler_, enabled, native::gzipDecompress, std::move(bytes), std::move(done));
}

}  // namespace jamboree::platform::headless
