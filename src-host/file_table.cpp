/*
 * Reads the packed table in place and unpacks single files on request. FileTable::open checks the
 * header, the index bounds and the key order once; at and find then slice the blob on the strength
 * of those checks. Entries are rebuilt from their index records at each call and view the blob's
 * bytes, while decompress returns a string of its own.
 */
#include "file_table.hpp"

#include <brotli/decode.h>

#include <cstring>

namespace jamboree::host {
namespace {

// Starts at the highest byte, so bytes 01 02 00 00 give 513 whatever the machine's own byte order.
// The cast stops bytes above 127 from being sign-extended. All four bytes must lie inside the
// blob.
std::uint32_t readU32(std::string_view blob, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(blob[at + i]);
  return value;
}

std::uint64_t readU64(std::string_view blob, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(blob[at + i]);
  return value;
}

// Subtracts rather than adding offset and length, since a sum of two large values could wrap. For
// 100 bytes, offset 90 and length 20, 20 exceeds the 10 left.
bool inside(std::string_view blob, std::uint64_t offset, std::uint64_t length) {
  return offset <= blob.size() && length <= blob.size() - offset;
}

}  // namespace

std::optional<FileTable> FileTable::open(std::string_view blob, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<FileTable> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (blob.size() < kFileTableHeaderSize || blob.substr(0, 4) != "CJFT")
    return fail("file table: not a packed file table");
  if (readU32(blob, 4) != kFileTableVersion) return fail("file table: unknown version");
  // Held in 64 bits so that the largest 32-bit count times 32 cannot overflow.
  const std::uint64_t count = readU32(blob, 8);
  if (!inside(blob, kFileTableHeaderSize, count * kFileTableEntrySize))
    return fail("file table: index is cut short");
  FileTable table(blob, static_cast<std::size_t>(count));
  std::string_view previous;
  for (std::size_t i = 0; i < table.count_; ++i) {
    const std::size_t at = kFileTableHeaderSize + i * kFileTableEntrySize;
    // Must come before table.at(i), whose substr throws when an offset lies past the end.
    if (!inside(blob, readU32(blob, at), readU32(blob, at + 4)) ||
        !inside(blob, readU64(blob, at + 8), readU64(blob, at + 16)))
      return fail("file table: an entry points outside the table");
    // The comparison is strict, so a repeated key is refused too.
    const FileTableEntry entry = table.at(i);
    // Lookups are binary searches, so the keys must stay in order.
    if (i > 0 && !(previous < entry.key)) return fail("file table: keys out of order");
    previous = entry.key;
  }
  return table;
}

// The caller keeps index below size().
FileTableEntry FileTable::at(std::size_t index) const {
  const std::size_t at = kFileTableHeaderSize + index * kFileTableEntrySize;
  FileTableEntry entry;
  entry.key = blob_.substr(readU32(blob_, at), readU32(blob_, at + 4));
  entry.compressed = blob_.substr(readU64(blob_, at + 8), readU64(blob_, at + 16));
  entry.size = readU64(blob_, at + 24);
  return entry;
}

std::optional<FileTableEntry> FileTable::find(std::string_view key) const {
  std::size_t low = 0, high = count_;
  while (low < high) {
    // The range is low up to but not including high. With 5 entries the first probe is 2; a larger
    // key moves low to 3 and probes 4.
    const std::size_t middle = low + (high - low) / 2;
    const FileTableEntry entry = at(middle);
    if (entry.key == key) return entry;
    if (entry.key < key) low = middle + 1;
    else high = middle;
  }
  return std::nullopt;
}

std::optional<std::string> FileTable::decompress(const FileTableEntry& entry) {
  std::string out(static_cast<std::size_t>(entry.size), '\0');
  std::size_t outSize = out.size();
  // An empty file still has a (tiny) Brotli stream; give the decoder a valid pointer.
  std::uint8_t dummy = 0;
  auto* target = out.empty() ? &dummy : reinterpret_cast<std::uint8_t*>(out.data());
  if (out.empty()) outSize = 0;
  const auto result = BrotliDecoderDecompress(entry.compressed.size(),
                                              reinterpret_cast<const std::uint8_t*>(entry.compressed.data()),
                                              &outSize, target);
  // A valid stream shorter than the recorded size still decodes with success, so the written size
  // is compared as well.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || outSize != entry.size) return std::nullopt;
  return out;
}

}  // namespace jamboree::host
