// A list that copies of a record share until one of them changes it. The
// fight's history grows by a turn at a time while the run record around it is
// copied at every step of the rules; sharing the list keeps those copies cheap
// without giving up the records' plain value semantics.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

namespace jamboree::rules {

template <class T>
class SharedList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;  // reading only: writes go through the methods below

  SharedList() = default;
  SharedList(std::vector<T> items)  // NOLINT: a list reads as its items
      : items_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  const std::vector<T>& items() const { return items_ ? *items_ : none(); }
  operator const std::vector<T>&() const { return items(); }  // NOLINT

  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }
  size_type size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](size_type i) const { return (*items_)[i]; }
  const T& at(size_type i) const { return items().at(i); }
  const T& front() const { return items_->front(); }
  const T& back() const { return items_->back(); }

  void push_back(T item) { own().push_back(std::move(item)); }
  void set(size_type i, T item) { own().at(i) = std::move(item); }
  void clear() { items_.reset(); }

  // Lists of equal items are equal; a shared list is equal without looking.
  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.items_ == b.items_ || a.items() == b.items();
  }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> nothing;
    return nothing;
  }
  // The items to change: this copy's own, copied first when another shares them.
  std::vector<T>& own() {
    if (!items_) items_ = std::make_shared<std::vector<T>>();
    else if (items_.use_count() > 1) items_ = std::make_shared<std::vector<T>>(*items_);
    return *items_;
  }

  std::shared_ptr<std::vector<T>> items_;
};

}  // namespace jamboree::rules
