// A JSON object written in its keys' order: each key goes in at the end of
// the object's map without a search. A fight writes one for every act and
// ledger entry of every line it fires. A key out of order still lands in its
// place, only slower.
#pragma once

#include <utility>

#include <nlohmann/json.hpp>

namespace jamboree::rules {

class SortedObject {
 public:
  SortedObject& add(const char* key, nlohmann::json value) {
    map_.emplace_hint(map_.end(), key, std::move(value));
    return *this;
  }
  nlohmann::json done() { return nlohmann::json(std::move(map_)); }

 private:
  nlohmann::json::object_t map_;
};

}  // namespace jamboree::rules
