// ASTC twins of atlas pages: the same premultiplied pixels as ASTC blocks
// behind the 16-byte file header that the client checks before it uploads a
// compressed page (magic 0x5CA1AB13, block WxHx1, 24-bit width, height, depth).
// Larger blocks cost fewer bits a pixel (4x4: 8, 6x6: 3.56, 8x8: 2): the
// sharper sets, whose pixels are smaller on screen, take the larger blocks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace jamboree::art {

constexpr std::uint32_t kAstcMagic = 0x5CA1AB13;
constexpr std::size_t kAstcHeaderSize = 16;

// The 2D block sizes WebGL's ASTC extension takes (4x4 up to 12x12).
bool astcBlockSupported(int blockW, int blockH);

// The file length a w x h page in blocks of blockW x blockH must have.
std::size_t astcFileSize(int width, int height, int blockW = 4, int blockH = 4);

// Encodes premultiplied RGBA (width * height * 4 bytes) into a whole .astc
// file. Throws std::runtime_error with the codec's message on failure.
std::vector<std::uint8_t> encodeAstcPage(const std::vector<std::uint8_t>& rgba, int width, int height,
                                         unsigned threads, int blockW = 4, int blockH = 4);

// Decodes a whole .astc file back to RGBA (for checks); throws on a bad header.
std::vector<std::uint8_t> decodeAstcPage(const std::vector<std::uint8_t>& file, int& width, int& height);
std::vector<std::uint8_t> decodeAstcPage(const std::vector<std::uint8_t>& file, int& width, int& height, int& blockW,
                                         int& blockH);

}  // namespace jamboree::art
