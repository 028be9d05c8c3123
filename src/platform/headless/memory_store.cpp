/*
 * Serves every call straight from the public values map, while the failing switch turns each one
 * into a refusal that leaves the map as it was.
 */
#include "platform/headless/memory_store.hpp"

namespace jamboree::platform::headless {

std::optional<std::string> MemoryStore::get(const std::string& key) {
  if (failing) {
    error_ = "SecurityError: storage is not available";
    return std::nullopt;
  }
  auto it = values.find(key);
  // A missing key gives none without touching error_, so lastError() can still report an earlier
  // failure.
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool MemoryStore::set(const std::string& key, const std::string& value) {
  if (failing) {
    error_ = "QuotaExceededError: the quota has been exceeded";
    return false;
  }
  values[key] = value;
  return true;
}

bool MemoryStore::remove(const std::string& key) {
  if (failing) {
    error_ = "SecurityError: storage is not available";
    return false;
  }
  // Removing a key that was never stored also succeeds.
  values.erase(key);
  return true;
}

std::vector<std::string> MemoryStore::keys() {
  std::vector<std::string> out;
  if (failing) return out;
  for (auto& [k, v] : values) out.push_back(k);
  return out;
}

}  // namespace jamboree::platform::headless
