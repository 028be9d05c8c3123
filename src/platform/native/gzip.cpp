/*
 * Both directions drive zlib through one loop: feed input, add an output chunk, run a step, trim
 * what went unused. The z_stream and the fed count carry progress between rounds, and a failed run
 * returns an error with no bytes.
 */
#include "platform/native/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace jamboree::platform::native {

namespace {

// zlib windowBits for a gzip header and trailer instead of zlib's own.
constexpr int kGzipWindow = 15 + 16;
constexpr std::size_t kChunk = 64 * 1024;

std::string zlibError(const z_stream& z, int code) {
  // zlib leaves msg null for some failures; zError then supplies the general text for the code.
  std::string what = z.msg ? z.msg : zError(code);
  return "gzip: " + what;
}

// avail_in is 32 bits: large inputs go in by pieces, the next one once zlib
// has taken the last.
void feedInput(z_stream& z, const std::vector<std::uint8_t>& in, std::size_t& fed) {
  if (z.avail_in != 0 || fed >= in.size()) return;
  // For example, 5,000,000,000 bytes go in as two pieces of 2,147,483,647 and a last one of
  // 705,032,706.
  std::size_t piece = std::min<std::size_t>(in.size() - fed, UINT_MAX / 2);
  z.next_in = const_cast<Bytef*>(in.data() + fed);
  z.avail_in = static_cast<uInt>(piece);
  fed += piece;
}

// Gives zlib another chunk of output space; returns where the chunk starts
// (the caller trims what zlib left unused).
std::size_t makeRoom(z_stream& z, std::vector<std::uint8_t>& bytes) {
  std::size_t at = bytes.size();
  bytes.resize(at + kChunk);
  // The resize may have moved the buffer, so next_out must be set again for each chunk.
  z.next_out = bytes.data() + at;
  z.avail_out = kChunk;
  return at;
}

}  // namespace

GzipResult gzipCompress(const std::vector<std::uint8_t>& in) {
  GzipResult out;
  z_stream z{};
  int code = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY);
  if (code != Z_OK) {
    out.error = zlibError(z, code);
    return out;
  }
  std::size_t fed = 0;
  int flush = Z_NO_FLUSH;
  do {
    feedInput(z, in, fed);
    // Z_FINISH may only start once the last piece is handed over, and must then stay set until
    // Z_STREAM_END. Empty input gets it in the first round and still yields a valid gzip member.
    flush = fed == in.size() ? Z_FINISH : Z_NO_FLUSH;
    std::size_t at = makeRoom(z, out.bytes);
    code = deflate(&z, flush);
    // If zlib leaves 65,000 of the 65,536 bytes free, 536 are kept and the next chunk starts right
    // after them.
    out.bytes.resize(at + kChunk - z.avail_out);
    if (code == Z_STREAM_ERROR) {
      out.error = zlibError(z, code);
      break;
    }
  } while (code != Z_STREAM_END);
  deflateEnd(&z);
  if (!out.ok()) out.bytes.clear();
  return out;
}

GzipResult gzipDecompress(const std::vector<std::uint8_t>& in) {
  GzipResult out;
  z_stream z{};
  int code = inflateInit2(&z, kGzipWindow);
  if (code != Z_OK) {
    out.error = zlibError(z, code);
    return out;
  }
  std::size_t fed = 0;
  for (;;) {
    feedInput(z, in, fed);
    std::size_t at = makeRoom(z, out.bytes);
    code = inflate(&z, Z_NO_FLUSH);
    out.bytes.resize(at + kChunk - z.avail_out);
    if (code == Z_STREAM_END) {
      if (z.avail_in != 0 || fed < in.size()) out.error = "gzip: junk after the end of the compressed data";
      break;
    }
    if (code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR) {
      // Z_NEED_DICT is not an error code in zlib, so it is reported as a data error.
      out.error = zlibError(z, code == Z_NEED_DICT ? Z_DATA_ERROR : code);
      break;
    }
    // With fresh output space and all input used, no progress means the member is incomplete;
    // empty input ends here too.
    if (code == Z_BUF_ERROR && z.avail_in == 0 && fed == in.size()) {
      out.error = "gzip: the compressed data ends too soon";
      break;
    }
  }
  inflateEnd(&z);
  if (!out.ok()) out.bytes.clear();
  return out;
}

}  // namespace jamboree::platform::native
