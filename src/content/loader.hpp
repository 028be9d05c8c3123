// Loading one content document into checked records.
//
//   LoadedRecords r = loadRecords("kdl:content\\suits.kdl", {suitKind(), rarityKind()});
//   Table<Suit> suits = r.table<Suit>("suit");
//
// Any problem raises one ContentError carrying every problem of the
// document, one per line, in the order found.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/errors.hpp"
#include "content/schema.hpp"
#include "content/table.hpp"

namespace jamboree::content {

struct LoadedRecords {
  // kind name -> (id, record) in document order; every requested kind is present.
  std::map<std::string, std::vector<std::pair<std::string, std::shared_ptr<const void>>>, std::less<>> byKind;

  template <class R>
  Table<R> table(std::string_view kind) const {
    Table<R> t;
    auto it = byKind.find(kind);
    if (it == byKind.end()) return t;
    for (const auto& [id, record] : it->second) t.add(id, std::static_pointer_cast<const R>(record));
    return t;
  }
};

LoadedRecords loadRecords(std::string_view key, const std::vector<KindSchema>& kinds);

}  // namespace jamboree::content
