#include "wav_writer.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace jamboree::sound {

std::vector<std::uint8_t> wavBytes(const std::vector<std::vector<float>>& channels, int rate) {
  const auto count = static_cast<std::uint32_t>(channels.size());
  const auto frames = static_cast<std::uint32_t>(channels.empty() ? 0 : channels[0].size());
  const std::uint32_t data = frames * count * 2;
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  auto text = [&](const char* s) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<std::uint8_t>(s[i]));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  text("RIFF");
  u32(36 + data);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);
  u16(count);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * count * 2);
  u16(count * 2);
  u16(16);
  text("data");
  u32(data);
  for (std::uint32_t i = 0; i < frames; i++)
    for (const auto& ch : channels) {
      const long v = std::lround(std::clamp(ch[i], -1.0f, 1.0f) * 32767.0f);
      u16(static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
    }
  return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace jamboree::sound
