/*
 * Draws bytes from the kernel's generator and turns byte strings into hex or base64 text; the two
 * encoders keep no state and accept any bytes, including none.
 */
#include "random.hpp"

#include <sys/random.h>

#include <stdexcept>

namespace jamboree::host {

std::string randomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    // One call may give fewer bytes than asked for, so the loop continues behind those already
    // received. A failure throws, so a partly filled string is never returned.
    const ssize_t n = getrandom(bytes.data() + got, count - got, 0);
    if (n <= 0) throw std::runtime_error("the system gave no random bytes");
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::string hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, so that bytes from 0x80 up don't become negative indexes.
  for (unsigned char byte : bytes) {
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 15]);
  }
  return out;
}

std::string base64(const std::string& bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes past the end count as zero, and the output marks them with "=": the single byte "M"
    // (0x4D) gives "TQ==".
    const auto byte = [&](std::size_t at) -> unsigned { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u; };
    const unsigned value = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out.push_back(alphabet[(value >> 18) & 63]);
    out.push_back(alphabet[(value >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? alphabet[(value >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? alphabet[value & 63] : '=');
  }
  return out;
}

}  // namespace jamboree::host
