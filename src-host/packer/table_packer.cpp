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

bool compressedAlready(const std::string& key) {
  for (const char* ext : {".webp", ".png", ".jpg", ".mp3", ".ogg", ".woff2", ".astc"})
    if (endsWith(key, ext)) return true;
  return false;
}

std::string compress(const std::string& raw, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("Brotli could not compress the file");
  out.resize(size);
  return out;
}

void putU32(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void putU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string packFileTable(std::vector<TableFile> files) {
  std::sort(files.begin(), files.end(), [](const TableFile& a, const TableFile& b) { return a.key < b.key; });
  std::vector<std::string> compressed;
  for (const auto& file : files) compressed.push_back(compress(file.bytes, compressedAlready(file.key) ? 5 : 11));

  std::string blob = "CJFT";
  putU32(blob, 1);
  putU32(blob, files.size());
  const std::uint64_t start = 12 + 32 * files.size();
  std::string body;
  std::vector<std::uint64_t> keyOffsets, dataOffsets;
  for (const auto& file : files) {
    keyOffsets.push_back(start + body.size());
    body += file.key;
  }
  for (const auto& bytes : compressed) {
    dataOffsets.push_back(start + body.size());
    body += bytes;
  }
  if (!files.empty() && keyOffsets.back() + files.back().key.size() > UINT32_MAX)
    throw std::runtime_error("file table: keys beyond 4 GiB");
  for (std::size_t i = 0; i < files.size(); ++i) {
    putU32(blob, keyOffsets[i]);
    putU32(blob, files[i].key.size());
    putU64(blob, dataOffsets[i]);
    putU64(blob, compressed[i].size());
    putU64(blob, files[i].bytes.size());
  }
  blob += body;
  return blob;
}

}  // namespace jamboree::host
