// Lays out a file table blob (see file_table.hpp) from files in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jamboree::host {

struct TableFile {
  std::string key;    // "/index.html"
  std::string bytes;  // as on disk
};

struct PackedFile {
  std::string key;
  std::string compressed;  // Brotli stream
  std::uint64_t size = 0;  // bytes before compression
};

// One file's Brotli stream: hard work on text and code, less on sound, a
// quick pass on files that are compressed already.
std::string compressForTable(const std::string& key, const std::string& bytes);

// Lays out the blob from compressed files; keys need not be sorted.
std::string layoutFileTable(std::vector<PackedFile> files);

// Both steps at once.
std::string packFileTable(std::vector<TableFile> files);

}  // namespace jamboree::host
