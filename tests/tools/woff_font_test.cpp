// WOFF fonts unwrapped for the icons' text: the page's own faces come back as
// font files whose every table is whole (its checksum holds), and a file that
// is no WOFF is refused with its reason.
#include "woff_font.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A path that cannot be opened yields an empty string rather than an error, so callers must check
// for emptiness.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads big-endian, as both font formats store numbers: bytes 00 01 00 00 give 65536. Each char
// passes through uint8_t first, because a signed char above 0x7F would sign-extend and flood the
// higher bits. The caller keeps at + 3 inside the string.
std::uint32_t read32(const std::string& s, std::size_t at) {
  return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// Adds the table as 32-bit words, wrapping on overflow. The length rounds up to a multiple of
// four, so a 10-byte table sums 12 bytes, padding included.
std::uint32_t checksum(const std::string& font, std::uint32_t offset, std::uint32_t length) {
  std::uint32_t sum = 0;
  for (std::uint32_t at = offset; at < offset + ((length + 3) & ~3u); at += 4) sum += read32(font, at);
  return sum;
}

TEST(WoffFont, ThePageFacesComeBackAsWholeFontFiles) {
  for (const char* face : {"bungee/files/bungee-latin-400-normal.woff", "yellowtail/files/yellowtail-latin-400-normal.woff",
                           "barlow-semi-condensed/files/barlow-semi-condensed-latin-700-normal.woff"}) {
    SCOPED_TRACE(face);
    const std::string woff = readFile(std::string(JAMBOREE_FONTS_DIR) + "/" + face);
    ASSERT_FALSE(woff.empty());
    const std::string font = jamboree::art::sfntFromWoff(woff);
    // A WOFF header holds the flavour after its four-byte signature; the unwrapped font starts
    // with it.
    EXPECT_EQ(read32(font, 0), read32(woff, 4)) << "the font's own flavour";
    const int tables = (std::uint8_t(font[4]) << 8) | std::uint8_t(font[5]);
    ASSERT_GT(tables, 5);
    bool named = false;
    for (int i = 0; i < tables; ++i) {
      // Directory records of 16 bytes follow a 12-byte header, so table 2's record starts at 44.
      const std::size_t record = 12 + std::size_t(i) * 16;
      const std::string tag = font.substr(record, 4);
      const std::uint32_t sum = read32(font, record + 4), offset = read32(font, record + 8), length = read32(font, record + 12);
      // Widened to 64 bits so that a huge offset plus length cannot wrap round and pass.
      ASSERT_LE(std::uint64_t(offset) + length, font.size()) << tag;
      EXPECT_EQ(offset % 4, 0u) << tag;
      named = named || tag == "name";
      // The head table's checksum leaves out its own adjustment field.
      if (tag != "head") {
        EXPECT_EQ(checksum(font, offset, length), sum) << tag;
      }
    }
    EXPECT_TRUE(named);
  }
}

TEST(WoffFont, AFileThatIsNoWoffIsRefused) {
  // The second case is 44 bytes, a WOFF header's size, with a table count of 5 and no directory
  // after it. The explicit length 2 keeps the leading zero byte, which would otherwise end the
  // literal.
  const struct { std::string bytes; const char* reason; } cases[] = {
      {"not a font at all", "not a WOFF file"},
      {std::string("wOFF") + std::string(8, '\0') + std::string("\x00\x05", 2) + std::string(30, '\0'), "header"},
  };
  for (const auto& c : cases) {
    try {
      jamboree::art::sfntFromWoff(c.bytes);
      // Reached only when nothing was thrown; it does not stop the loop, so later cases still run.
      ADD_FAILURE() << "accepted " << c.reason;
    } catch (const jamboree::art::WoffError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

}  // namespace
