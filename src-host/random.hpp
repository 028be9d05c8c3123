// Unpredictable bytes for the bridge key and the style nonces.
#pragma once

#include <cstddef>
#include <string>

namespace jamboree::host {

// Bytes from the system's generator; throws when it gives none.
std::string randomBytes(std::size_t count);
std::string hex(const std::string& bytes);
std::string base64(const std::string& bytes);

}  // namespace jamboree::host
