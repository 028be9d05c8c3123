// Lays out a file table blob (see file_table.hpp) from files in memory.
#pragma once

#include <string>
#include <vector>

namespace jamboree::host {

struct TableFile {
  std::string key;    // "/index.html"
  std::string bytes;  // as on disk
};

// Compresses every file with Brotli (hard on text, light on files that are
// compressed already) and gives the blob; keys need not be sorted.
std::string packFileTable(std::vector<TableFile> files);

}  // namespace jamboree::host
