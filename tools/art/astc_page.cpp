/*
 * Turns a page of RGBA pixels into the bytes of an .astc file and back, using the astcenc codec.
 * Encoding writes the header by hand and then lets several threads fill the blocks behind it;
 * decoding checks that header against the file's length before the codec sees any data. Both
 * directions take their context from makeContext and their sizes from astcFileSize, so they agree
 * on the layout. Bad input and codec errors alike surface as std::runtime_error.
 */
#include "astc_page.hpp"

#include <astcenc.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>

namespace jamboree::art {

namespace {

// Lets unique_ptr release the codec context on every way out, including when check() throws.
struct ContextFree {
  void operator()(astcenc_context* c) const { astcenc_context_free(c); }
};
using Context = std::unique_ptr<astcenc_context, ContextFree>;

void check(astcenc_error e, const char* what) {
  if (e != ASTCENC_SUCCESS) throw std::runtime_error(std::string("astc: ") + what + ": " + astcenc_get_error_string(e));
}

// The thread count given here bounds the thread indexes that may later be used with the context.
Context makeContext(int blockW, int blockH, float quality, unsigned flags, unsigned threads) {
  astcenc_config config{};
  check(astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(blockW), static_cast<unsigned>(blockH), 1, quality,
                            flags, &config),
        "configuring");
  astcenc_context* ctx = nullptr;
  check(astcenc_context_alloc(&config, threads, &ctx), "making a codec context");
  return Context(ctx);
}

// Stores the low 24 bits, lowest byte first: 300 becomes 44, 1, 0.
void put24(std::uint8_t* at, int v) {
  at[0] = static_cast<std::uint8_t>(v & 255);
  at[1] = static_cast<std::uint8_t>((v >> 8) & 255);
  at[2] = static_cast<std::uint8_t>((v >> 16) & 255);
}

int get24(const std::uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16); }

}  // namespace

bool astcBlockSupported(int blockW, int blockH) {
  // Width comes first and order matters: 5x4 is accepted, 4x5 is not.
  static const int sizes[][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                 {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
  for (auto& s : sizes)
    if (s[0] == blockW && s[1] == blockH) return true;
  return false;
}

// Partly covered blocks count as whole ones, at 16 bytes each: 100x50 in 6x6 blocks is 17 by 9, so
// 153 blocks and 2448 bytes after the header.
std::size_t astcFileSize(int width, int height, int blockW, int blockH) {
  std::size_t bx = (static_cast<std::size_t>(width) + blockW - 1) / blockW;
  std::size_t by = (static_cast<std::size_t>(height) + blockH - 1) / blockH;
  return kAstcHeaderSize + bx * by * 16;
}

std::vector<std::uint8_t> encodeAstcPage(const std::vector<std::uint8_t>& rgba, int width, int height,
                                         unsigned threads, int blockW, int blockH) {
  if (!astcBlockSupported(blockW, blockH))
    throw std::runtime_error("astc: " + std::to_string(blockW) + "x" + std::to_string(blockH) +
                             " is not a block size; use 4x4, 5x5, 6x6, 8x8, 10x10 or 12x12");
  // The header keeps each dimension in 24 bits, so a larger one would be cut short.
  if (width <= 0 || height <= 0 || width >= (1 << 24) || height >= (1 << 24))
    throw std::runtime_error("astc: a page of " + std::to_string(width) + "x" + std::to_string(height) +
                             " cannot be encoded");
  if (rgba.size() != static_cast<std::size_t>(width) * height * 4)
    throw std::runtime_error("astc: the page's pixels do not match its size");
  // A request for zero threads still gets one, as the calling thread does a share of the work
  // itself.
  threads = std::max(1u, threads);
  // Fast effort keeps builds short; atlas art is flat-shaded and compresses well.
  Context ctx = makeContext(blockW, blockH, ASTCENC_PRE_FAST, 0, threads);

  std::vector<std::uint8_t> out(astcFileSize(width, height, blockW, blockH));
  std::uint8_t* h = out.data();
  h[0] = kAstcMagic & 255;
  h[1] = (kAstcMagic >> 8) & 255;
  h[2] = (kAstcMagic >> 16) & 255;
  h[3] = kAstcMagic >> 24;
  h[4] = static_cast<std::uint8_t>(blockW);
  h[5] = static_cast<std::uint8_t>(blockH);
  h[6] = 1;
  put24(h + 7, width);
  put24(h + 10, height);
  put24(h + 13, 1);

  void* slice = const_cast<std::uint8_t*>(rgba.data());  // the codec only reads its input
  astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, &slice};
  const astcenc_swizzle rgbaOrder{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
  // Each thread writes only its own slot, so no lock is needed. Errors are kept here because an
  // exception leaving a std::thread would end the program.
  std::vector<astcenc_error> results(threads, ASTCENC_SUCCESS);
  auto work = [&](unsigned index) {
    // The threads share one context and one output buffer; the codec divides the blocks among
    // them, and each call needs a different index.
    results[index] = astcenc_compress_image(ctx.get(), &image, &rgbaOrder, out.data() + kAstcHeaderSize,
                                            out.size() - kAstcHeaderSize, index);
  };
  std::vector<std::thread> pool;
  // Index 0 is the calling thread, so four threads mean three started here.
  for (unsigned i = 1; i < threads; i++) pool.emplace_back(work, i);
  work(0);
  // Every thread must finish before the results are read, since they all use this function's
  // locals by reference.
  for (auto& t : pool) t.join();
  for (auto e : results) check(e, "compressing a page");
  return out;
}

std::vector<std::uint8_t> decodeAstcPage(const std::vector<std::uint8_t>& file, int& width, int& height) {
  int blockW = 0, blockH = 0;
  return decodeAstcPage(file, width, height, blockW, blockH);
}

std::vector<std::uint8_t> decodeAstcPage(const std::vector<std::uint8_t>& file, int& width, int& height, int& blockW,
                                         int& blockH) {
  // Must come before any header byte is read.
  if (file.size() < kAstcHeaderSize) throw std::runtime_error("astc: the file is shorter than its header");
  const std::uint8_t* h = file.data();
  // The top byte is widened to unsigned first, as shifting it as an int could reach the sign bit.
  std::uint32_t magic = h[0] | (h[1] << 8) | (h[2] << 16) | (static_cast<std::uint32_t>(h[3]) << 24);
  if (magic != kAstcMagic) throw std::runtime_error("astc: not an ASTC file");
  // The output arguments are filled before the checks are done, so after a throw they may hold
  // values from a rejected header.
  blockW = h[4];
  blockH = h[5];
  if (!astcBlockSupported(blockW, blockH) || h[6] != 1) throw std::runtime_error("astc: not a 2D block size");
  width = get24(h + 7);
  height = get24(h + 10);
  // The length must match exactly: a truncated file and one with trailing bytes are both refused,
  // and the codec gets precisely the blocks the dimensions call for.
  if (get24(h + 13) != 1 || width <= 0 || height <= 0 || file.size() != astcFileSize(width, height, blockW, blockH))
    throw std::runtime_error("astc: the header does not match the file");
  // This context can only decompress, and with a single thread the one call below uses index 0.
  Context ctx = makeContext(blockW, blockH, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, 1);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  void* slice = rgba.data();
  astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, &slice};
  const astcenc_swizzle rgbaOrder{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
  check(astcenc_decompress_image(ctx.get(), file.data() + kAstcHeaderSize, file.size() - kAstcHeaderSize, &image,
                                 &rgbaOrder, 0),
        "decompressing a page");
  return rgba;
}

}  // namespace jamboree::art
