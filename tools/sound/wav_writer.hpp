// Writing sound as 16-bit PCM WAV files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace jamboree::sound {

// Interleaves the channels and clips to -1..1.
std::vector<std::uint8_t> wavBytes(const std::vector<std::vector<float>>& channels, int rate);
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace jamboree::sound
