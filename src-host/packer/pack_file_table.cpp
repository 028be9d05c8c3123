// Packs the client's build directory into the host's file table (the blob
// described in file_table.hpp). The build links the blob into the executable
// with an assembler .incbin, so the compiler never sees the bytes.
//
//   pack_file_table --dir DIST --out file_table.bin
//
// The blob is rewritten only when the directory's listing (paths, sizes and
// modification times) changed since the last run, so an unchanged client
// costs neither compression time nor a relink; and each file's compressed
// stream is kept beside the blob, so only the files that changed are
// compressed again.
#include "table_packer.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>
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

// A cache file name for a key: safe characters kept, the rest as _XX.
std::string cacheName(const std::string& key) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string name;
  for (unsigned char c : key) {
    if (std::isalnum(c) || c == '.' || c == '-') name.push_back(static_cast<char>(c));
    else {
      name.push_back('_');
      name.push_back(digits[c >> 4]);
      name.push_back(digits[c & 15]);
    }
  }
  return name;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("could not write " + path.string());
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

    const fs::path cache = out.string() + ".cache";
    fs::create_directories(cache);
    std::vector<jamboree::host::PackedFile> files;
    std::set<std::string> kept;
    std::uint64_t rawTotal = 0;
    std::size_t compressed = 0;
    for (const auto& path : paths) {
      const std::string key = "/" + fs::relative(path, dir).generic_string();
      const std::string stamp = std::to_string(fs::file_size(path)) + "\t" +
                                std::to_string(fs::last_write_time(path).time_since_epoch().count());
      const std::string name = cacheName(key);
      kept.insert(name + ".br");
      kept.insert(name + ".stamp");
      jamboree::host::PackedFile file{key, {}, fs::file_size(path)};
      if (fs::exists(cache / (name + ".stamp")) && readFile(cache / (name + ".stamp")) == stamp) {
        file.compressed = readFile(cache / (name + ".br"));
      } else {
        const std::string bytes = readFile(path);
        file.size = bytes.size();
        file.compressed = jamboree::host::compressForTable(key, bytes);
        writeFile(cache / (name + ".br"), file.compressed);
        writeFile(cache / (name + ".stamp"), stamp);
        ++compressed;
      }
      rawTotal += file.size;
      files.push_back(std::move(file));
    }
    for (const auto& item : fs::directory_iterator(cache))
      if (!kept.count(item.path().filename().string())) fs::remove(item.path());
    const std::size_t count = files.size();
    const std::string blob = jamboree::host::layoutFileTable(std::move(files));

    const fs::path temporary = out.string() + ".tmp";
    writeFile(temporary, blob);
    fs::rename(temporary, out);
    std::ofstream(listingPath, std::ios::trunc) << listing.str();
    std::printf("file table: %zu files (%zu compressed anew), %.1f MB packed from %.1f MB\n", count, compressed,
                blob.size() / 1e6, rawTotal / 1e6);
  } catch (const std::exception& failure) {
    std::cerr << "pack_file_table: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
