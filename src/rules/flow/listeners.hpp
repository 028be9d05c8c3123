// A set of listeners that views join and leave (run start, run leave, slams,
// bonus closes). Joining returns the function that leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace jamboree::rules {

// Plays a sound by id with a pitch factor and a delay in seconds.
using SoundCall = std::function<void(const std::string& id, double pitch, double delay)>;

class Listeners {
 public:
  std::function<void()> join(std::function<void()> listener) {
    auto id = next_++;
    entries_.push_back({id, std::move(listener)});
    return [this, id] { std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }); };
  }
  void tell() const {
    auto snapshot = entries_;
    for (const auto& e : snapshot) e.call();
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::function<void()> call;
  };
  std::vector<Entry> entries_;
  std::uint64_t next_ = 1;
};

}  // namespace jamboree::rules
