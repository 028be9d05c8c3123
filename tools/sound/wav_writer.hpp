// Writing a file the tools made (WAV bytes come from platform/headless/audio/wav.hpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace jamboree::sound {

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace jamboree::sound
