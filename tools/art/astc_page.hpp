// ASTC twins of atlas pages: the same premultiplied pixels as ASTC 4x4 blocks
// behind the 16-byte file header that the client checks before it uploads a
// compressed page (magic 0x5CA1AB13, block 4x4x1, 24-bit width, height, depth).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace jamboree::art {

constexpr std::uint32_t kAstcMagic = 0x5CA1AB13;
constexpr std::size_t kAstcHeaderSize = 16;

// The file length a w x h page must have.
std::size_t astcFileSize(int width, int height);

// Encodes premultiplied RGBA (width * height * 4 bytes) into a whole .astc
// file. Throws std::runtime_error with the codec's message on failure.
std::vector<std::uint8_t> encodeAstcPage(const std::vector<std::uint8_t>& rgba, int width, int height,
                                         unsigned threads);

// Decodes a whole .astc file back to RGBA (for checks); throws on a bad header.
std::vector<std::uint8_t> decodeAstcPage(const std::vector<std::uint8_t>& file, int& width, int& height);

}  // namespace jamboree::art
