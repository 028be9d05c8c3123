/*
 * Replaces whatever the path held with the given bytes, and returns false if it cannot be opened.
 */
#include "wav_writer.hpp"

#include <fstream>

namespace jamboree::sound {

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace jamboree::sound
