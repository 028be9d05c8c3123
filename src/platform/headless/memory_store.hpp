// A key-value store held in memory: the headless stand-in for the browser's
// localStorage, usable by both builds' tools (it needs nothing of the host).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace jamboree::platform::headless {

class MemoryStore final : public KeyValueStore {
 public:
  std::optional<std::string> get(const std::string& key) override;
  bool set(const std::string& key, const std::string& value) override;
  bool remove(const std::string& key) override;
  std::vector<std::string> keys() override;
  std::string lastError() const override { return error_; }
  bool failing = false;  // every call fails while set
  std::map<std::string, std::string> values;

 private:
  std::string error_;
};

}  // namespace jamboree::platform::headless
