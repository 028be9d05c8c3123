// The small container behind both stores: one immutable state record, changed
// by whole replacement and seen changed by identity.
//
//   Store<GameState> store(initial);
//   auto stop = store.subscribe([](const auto& next, const auto& prev) { ... });
//   store.setState(GameState::Patch{.active = true});          // merged field by field
//   store.setState([](const GameState& s) { return Patch{...}; });
//   store.replaceState(newRecord);                              // taken whole
//
// A state type S provides `struct Patch` (one std::optional per field) and
// `static std::shared_ptr<const S> merge(const std::shared_ptr<const S>&, const Patch&)`,
// which gives the same pointer back when the patch changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace jamboree::rules {

template <class S>
class Store {
 public:
  using Ptr = std::shared_ptr<const S>;
  using Patch = typename S::Patch;
  using Listener = std::function<void(const Ptr& next, const Ptr& prev)>;

  explicit Store(Ptr initial) : state_(std::move(initial)) {}
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const Ptr& getState() const { return state_; }

  // A partial record, merged over the current one at the top level.
  void setState(const Patch& patch) { commit(S::merge(state_, patch)); }

  // A function of the current record that returns a partial record.
  void setState(const std::function<Patch(const S&)>& update) { commit(S::merge(state_, update(*state_))); }

  // The record taken whole (the "replace" flag).
  void replaceState(Ptr next) { commit(std::move(next)); }
  void replaceState(const std::function<Ptr(const Ptr&)>& update) { commit(update(state_)); }

  // Adds a listener, called after every change in subscription order;
  // returns the function that removes it.
  std::function<void()> subscribe(Listener listener) {
    auto id = nextId_++;
    listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return [this, id] {
      for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->id == id) {
          listeners_.erase(it);
          return;
        }
      }
    };
  }

  // Runs after every setState, changed or not (the game store writes through here).
  void onSettled(std::function<void()> hook) { settled_ = std::move(hook); }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Listener> call;
  };

  void commit(Ptr next) {
    if (next && next != state_) {
      Ptr prev = state_;
      state_ = next;
      // A listener removed by an earlier one in this round is not called.
      auto snapshot = listeners_;
      for (const auto& entry : snapshot) {
        bool live = false;
        for (const auto& e : listeners_) live = live || e.id == entry.id;
        if (live) (*entry.call)(next, prev);
      }
    }
    if (settled_) settled_();
  }

  Ptr state_;
  std::vector<Entry> listeners_;
  std::uint64_t nextId_ = 1;
  std::function<void()> settled_;
};

}  // namespace jamboree::rules
