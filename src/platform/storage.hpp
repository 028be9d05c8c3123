// Local key-value storage: a few keys, each holding a text. The web backend is
// the page's localStorage; natively (tests, tools) it lives in memory and can
// be made to fail on every call. Every call may fail: reads give none and
// writes give false, and callers carry on with what they hold in memory.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace jamboree::platform {

class KeyValueStorage {
 public:
  virtual ~KeyValueStorage() = default;
  // The text under `key`, or none when missing or unreadable.
  virtual std::optional<std::string> getItem(const std::string& key) = 0;
  // Stores the text; false when the storage refused (full, missing, blocked).
  virtual bool setItem(const std::string& key, const std::string& value) = 0;
  virtual bool removeItem(const std::string& key) = 0;
};

// Storage held in memory for the life of the object.
class MemoryStorage final : public KeyValueStorage {
 public:
  std::optional<std::string> getItem(const std::string& key) override {
    auto it = items_.find(key);
    if (it == items_.end()) return std::nullopt;
    return it->second;
  }
  bool setItem(const std::string& key, const std::string& value) override {
    items_[key] = value;
    ++writes_;
    return true;
  }
  bool removeItem(const std::string& key) override {
    items_.erase(key);
    return true;
  }
  // For tests: what is stored, and how many writes were made.
  const std::map<std::string, std::string>& items() const { return items_; }
  int writes() const { return writes_; }

 private:
  std::map<std::string, std::string> items_;
  int writes_ = 0;
};

// Storage that refuses every call, as a blocked or full localStorage does.
class FailingStorage final : public KeyValueStorage {
 public:
  std::optional<std::string> getItem(const std::string&) override {
    ++calls_;
    return std::nullopt;
  }
  bool setItem(const std::string&, const std::string&) override {
    ++calls_;
    return false;
  }
  bool removeItem(const std::string&) override {
    ++calls_;
    return false;
  }
  int calls() const { return calls_; }

 private:
  int calls_ = 0;
};

}  // namespace jamboree::platform
