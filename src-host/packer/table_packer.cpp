/*
 * Compresses files with Brotli at an effort chosen by extension and lays the streams out as one
 * blob: header, rows, keys, then streams. Compression and layout are separate steps, so a caller
 * that kept earlier streams can go straight to the layout. Numbers are written least significant
 * byte first, whatever the machine.
 */
#include "table_packer.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace jamboree::host {
namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The match is case-sensitive: "/a.PNG" gets 11, like any key without a listed ending.
int qualityFor(const std::string& key) {
  for (const char* ext : {".webp", ".png", ".jpg", ".mp3", ".ogg", ".woff2", ".astc"})
    if (endsWith(key, ext)) return 3;  // compressed already: little to gain
  for (const char* ext : {".wav"})
    if (endsWith(key, ext)) return 7;  // large and fairly compressible: a fair ratio without the slow top levels
  return 11;
}

std::string compress(const std::string& raw, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  // Goes in as the room available and comes back as the stream's length, to which the buffer is
  // then cut.
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("Brotli could not compress the file");
  out.resize(size);
  return out;
}

// Keeps only the low 32 bits, so larger values must be ruled out beforehand. 258 becomes the bytes
// 02 01 00 00.
void putU32(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void putU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string compressForTable(const std::string& key, const std::string& bytes) {
  return compress(bytes, qualityFor(key));
}

std::string layoutFileTable(std::vector<PackedFile> files) {
  std::sort(files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b) { return a.key < b.key; });
  std::string blob = "CJFT";
  putU32(blob, 1);
  putU32(blob, files.size());
  // The header takes 4 + 4 + 4 bytes and a row 4 + 4 + 8 + 8 + 8. Offsets count from the start of
  // the blob: with the keys "/a.js" and "/b.js" the body starts at 76, the keys lie at 76 and 81,
  // and the first stream at 86.
  const std::uint64_t start = 12 + 32 * files.size();
  std::string body;
  std::vector<std::uint64_t> keyOffsets, dataOffsets;
  for (const auto& file : files) {
    keyOffsets.push_back(start + body.size());
    body += file.key;
  }
  // Key offsets only grow, so the end of the last key covers them all. Streams lie behind the keys
  // and have 64-bit offsets, so their bulk doesn't count here.
  if (!files.empty() && keyOffsets.back() + files.back().key.size() > UINT32_MAX)
    throw std::runtime_error("file table: keys beyond 4 GiB");
  for (const auto& file : files) {
    dataOffsets.push_back(start + body.size());
    body += file.compressed;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    putU32(blob, keyOffsets[i]);
    putU32(blob, files[i].key.size());
    putU64(blob, dataOffsets[i]);
    putU64(blob, files[i].compressed.size());
    putU64(blob, files[i].size);
  }
  blob += body;
  return blob;
}

std::string packFileTable(std::vector<TableFile> files) {
  std::vector<PackedFile> packed;
  for (const auto& file : files) packed.push_back({file.key, compressForTable(file.key, file.bytes), file.bytes.size()});
  return layoutFileTable(std::move(packed));
}

}  // namespace jamboree::host
