// Packs the client's build directory into the host's file table (the blob
// described in file_table.hpp). The build links the blob into the executable
// with an assembler .incbin, so the compiler never sees the bytes.
//
//   pack_file_table --dir DIST --out file_table.bin
//
// The blob is rewritten only when the directory's listing (paths, sizes and
// modification times) changed since the last run, so an unchanged client
// costs neither compression time nor a relink.
#include "table_packer.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

int usage() {
  std::cerr << "usage: pack_file_table --dir DIR --out FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir, out;
  if (argc != 5) return usage();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--dir") dir = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
    else return usage();
  }
  if (!fs::is_directory(dir) || !fs::exists(dir / "index.html")) {
    std::cerr << "pack_file_table: " << dir.string()
              << " holds no built client (no index.html); build the web client first: scripts/build.sh web\n";
    return 1;
  }
  try {
    std::vector<fs::path> paths;
    for (const auto& item : fs::recursive_directory_iterator(dir))
      if (item.is_regular_file()) paths.push_back(item.path());
    std::sort(paths.begin(), paths.end());

    std::ostringstream listing;
    for (const auto& path : paths)
      listing << fs::relative(path, dir).generic_string() << '\t' << fs::file_size(path) << '\t'
              << fs::last_write_time(path).time_since_epoch().count() << '\n';
    const fs::path listingPath = out.string() + ".listing";
    if (fs::exists(out) && fs::exists(listingPath) && readFile(listingPath) == listing.str()) return 0;

    std::vector<jamboree::host::TableFile> files;
    std::uint64_t rawTotal = 0;
    for (const auto& path : paths) {
      files.push_back({"/" + fs::relative(path, dir).generic_string(), readFile(path)});
      rawTotal += files.back().bytes.size();
    }
    const std::size_t count = files.size();
    const std::string blob = jamboree::host::packFileTable(std::move(files));

    const fs::path temporary = out.string() + ".tmp";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file.write(blob.data(), static_cast<std::streamsize>(blob.size()));
      if (!file) throw std::runtime_error("could not write " + temporary.string());
    }
    fs::rename(temporary, out);
    std::ofstream(listingPath, std::ios::trunc) << listing.str();
    std::printf("file table: %zu files, %.1f MB packed from %.1f MB\n", count, blob.size() / 1e6, rawTotal / 1e6);
  } catch (const std::exception& failure) {
    std::cerr << "pack_file_table: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
