// Table<R>: the records of one kind, keyed by id, in document order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jamboree::content {

// Keeps records in a vector in the order their ids were first added, beside a map from id to
// vector position that can be searched with a string_view. Entries are appended or replaced in
// place and never removed, which is what keeps the stored positions right.
template <class R>
class Table {
 public:
  using Entry = std::pair<std::string, std::shared_ptr<const R>>;

  void add(std::string id, std::shared_ptr<const R> record) {
    auto [it, fresh] = index_.emplace(id, entries_.size());
    // The index took a copy of the id, so moving it here is fine. With "a", "b", "c" stored,
    // adding "b" again swaps the record at position 1 and leaves the order alone; whoever got the
    // old one through share keeps it alive.
    if (fresh) {
      entries_.emplace_back(std::move(id), std::move(record));
    } else {
      entries_[it->second].second = std::move(record);
    }
  }

  // The record for an id, or nullptr.
  const R* find(std::string_view id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : entries_[it->second].second.get();
  }
  std::shared_ptr<const R> share(std::string_view id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : entries_[it->second].second;
  }
  bool contains(std::string_view id) const { return index_.count(id) != 0; }

  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.first);
    return out;
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const R& at(size_t i) const { return *entries_[i].second; }
  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::map<std::string, size_t, std::less<>> index_;
};

}  // namespace jamboree::content
