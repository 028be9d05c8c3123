// The file table: the client's build directory packed at build time into one
// read-only blob (see packer/). Each entry is a key such as "/index.html" and
// the file's bytes compressed with Brotli; a file is decompressed on request.
//
// Blob layout (little-endian):
//   "CJFT" u32 version u32 count
//   count x { u32 keyOffset u32 keyLength u64 dataOffset u64 dataLength u64 size }
//   keys (sorted bytewise) and compressed data, at the offsets above
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jamboree::host {

inline constexpr std::uint32_t kFileTableVersion = 1;
inline constexpr std::size_t kFileTableHeaderSize = 12;
inline constexpr std::size_t kFileTableEntrySize = 32;

struct FileTableEntry {
  std::string_view key;
  std::string_view compressed;  // Brotli stream
  std::uint64_t size = 0;       // bytes once decompressed
};

class FileTable {
 public:
  // Checks the blob's header and every entry's bounds; on failure gives
  // nothing and puts the reason in *error. The table views the blob's bytes,
  // which must outlive it (the embedded blob lives as long as the program).
  static std::optional<FileTable> open(std::string_view blob, std::string* error);

  std::size_t size() const { return count_; }
  FileTableEntry at(std::size_t index) const;
  std::optional<FileTableEntry> find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }

  // Gives the entry's original bytes, or nothing when the stream is damaged.
  static std::optional<std::string> decompress(const FileTableEntry& entry);

 private:
  explicit FileTable(std::string_view blob, std::size_t count) : blob_(blob), count_(count) {}
  std::string_view blob_;
  std::size_t count_ = 0;
};

// The table compiled into the executable.
std::string_view embeddedFileTableBlob();

}  // namespace jamboree::host
