/*
 * Rebuilds a plain font file from a WOFF one in two passes. The first walks the table directory
 * and collects every table's bytes, inflating those stored compressed; the second writes the
 * header, the records and the padded tables in directory order. Numbers are big-endian on both
 * sides, and bad input ends in a WoffError.
 */
#include "woff_font.hpp"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace jamboree::art {
namespace {

std::uint32_t read32(const std::string& s, std::size_t at) {
  if (at + 4 > s.size()) throw WoffError("the file ends inside its header");
  // Each char goes through uint8_t first: where char is signed, a byte such as 0x80 would
  // otherwise spread ones over the higher bytes.
  return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}
std::uint16_t read16(const std::string& s, std::size_t at) {
  if (at + 2 > s.size()) throw WoffError("the file ends inside its header");
  return std::uint16_t((std::uint8_t(s[at]) << 8) | std::uint8_t(s[at + 1]));
}
void put32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 255));
}
void put16(std::string& s, std::uint16_t v) {
  s.push_back(char(v >> 8));
  s.push_back(char(v & 255));
}

}  // namespace

std::string sfntFromWoff(const std::string& woff) {
  if (woff.size() < 44 || woff.compare(0, 4, "wOFF") != 0) throw WoffError("not a WOFF file");
  const std::uint32_t flavor = read32(woff, 4);
  const std::uint16_t tables = read16(woff, 12);
  struct Table { std::uint32_t tag, checksum; std::string data; };
  std::vector<Table> out;
  for (std::uint16_t i = 0; i < tables; ++i) {
    const std::size_t entry = 44 + std::size_t(i) * 20;
    const std::uint32_t tag = read32(woff, entry), offset = read32(woff, entry + 4),
                        stored = read32(woff, entry + 8), size = read32(woff, entry + 12),
                        checksum = read32(woff, entry + 16);
    // The sum is taken in 64 bits, since offset + stored could wrap in 32 and pass the test.
    if (std::uint64_t(offset) + stored > woff.size() || stored > size) throw WoffError("a table lies outside the file");
    Table table{tag, checksum, {}};
    if (stored == size) {
      table.data = woff.substr(offset, size);
    } else {
      table.data.resize(size);
      uLongf length = size;
      // length goes in as the room in the buffer and comes back as the bytes written, so a stream
      // that ends short is refused too.
      if (uncompress(reinterpret_cast<Bytef*>(table.data.data()), &length,
                     reinterpret_cast<const Bytef*>(woff.data() + offset), stored) != Z_OK || length != size)
        throw WoffError("a table does not inflate to its size");
    }
    out.push_back(std::move(table));
  }
  // The font file: its offset table, the table records, then the tables on 4-byte bounds.
  std::uint16_t power = 1, log = 0;
  while (power * 2 <= tables) power *= 2, ++log;
  std::string font;
  put32(font, flavor);
  put16(font, tables);
  // With 10 tables, power is 8 and log 3, so the three search fields are 128, 3 and 32.
  put16(font, std::uint16_t(power * 16));
  put16(font, log);
  put16(font, std::uint16_t(tables * 16 - power * 16));
  std::uint32_t at = 12 + 16u * tables;
  for (const auto& table : out) {
    put32(font, table.tag);
    put32(font, table.checksum);
    put32(font, at);
    put32(font, std::uint32_t(table.data.size()));
    // Must round as the padding below does: 10 bytes advance the offset by 12.
    at += (std::uint32_t(table.data.size()) + 3) & ~3u;
  }
  for (const auto& table : out) {
    font += table.data;
    // The outer % 4 keeps an aligned table from gaining four bytes.
    font.append((4 - table.data.size() % 4) % 4, '\0');
  }
  return font;
}

}  // namespace jamboree::art
