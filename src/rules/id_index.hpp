// Ids to their place in a catalog list. The rules look symbols, suits and
// rarities up by id at every step of a fight, so the table is an open one
// with a hash that reads an id's length and its first and last eight bytes
// at once rather than every byte; those also tell a short id apart whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace jamboree::rules {

class IdIndex {
 public:
  void clear() {
    slots_.clear();
    count_ = 0;
  }

  // Keeps the first place given for an id; tells whether this one was kept.
  bool emplace(const std::string& id, std::size_t at) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    return put(id, at);
  }

  // The id's place, or none.
  std::optional<std::size_t> find(const std::string& id) const {
    if (slots_.empty()) return std::nullopt;
    const Key key = keyOf(id);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (!s.used) return std::nullopt;
      if (s.key == key && (id.size() <= 16 || s.id == id)) return s.at;  // the key holds a short id whole
    }
  }

  std::size_t size() const { return count_; }

 private:
  // An id's length with its first and last eight bytes: the whole of an id
  // of up to sixteen bytes.
  struct Key {
    std::size_t size = 0;
    std::uint64_t head = 0, tail = 0;
    bool operator==(const Key&) const = default;
  };
  struct Slot {
    Key key;
    std::string id;
    std::size_t at = 0;
    bool used = false;
  };

  static Key keyOf(const std::string& id) {
    Key k;
    const std::size_t n = id.size();
    k.size = n;
    std::memcpy(&k.head, id.data(), n < 8 ? n : 8);
    if (n > 8) std::memcpy(&k.tail, id.data() + (n < 16 ? 8 : n - 8), n < 16 ? n - 8 : 8);
    return k;
  }

  static std::uint64_t hash(const Key& k) {
    std::uint64_t h = (k.size + 1) * 0x9E3779B97F4A7C15ull;
    h = (h ^ k.head) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ k.tail) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
  }

  bool put(const std::string& id, std::size_t at) {
    const Key key = keyOf(id);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.used && s.id == id) return false;
      if (s.used) continue;
      s = Slot{key, id, at, true};
      ++count_;
      return true;
    }
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    count_ = 0;
    for (const auto& s : old)
      if (s.used) put(s.id, s.at);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace jamboree::rules
