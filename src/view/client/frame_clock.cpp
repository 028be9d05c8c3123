#include "view/client/frame_clock.hpp"

#include <algorithm>

namespace jamboree::view {

std::function<void()> FrameClock::add(Listener listener) {
  int id = next_++;
  listeners_.push_back({id, std::move(listener)});
  std::weak_ptr<bool> alive = alive_;
  return [this, id, alive] {
    // The weak pointer expires with the clock, so a remover called later does nothing instead of
    // reaching into a destroyed list.
    if (alive.lock()) std::erase_if(listeners_, [id](auto& e) { return e.id == id; });
  };
}

void FrameClock::callAfter(double seconds) { due_ = std::min(due_, std::max(0.0, seconds)); }

FrameClock::Tick FrameClock::tick(double dt) {
  time_ += std::max(0.0, dt);
  looped_ = false;
  due_ = std::numeric_limits<double>::infinity();
  Tick t;
  // Listeners may add or remove others: one removed during the tick (its
  // owner gone, say a screen another listener replaced) is not called again.
  auto list = listeners_;
  for (auto& e : list) {
    const int id = e.id;
    if (std::none_of(listeners_.begin(), listeners_.end(), [id](const Entry& x) { return x.id == id; })) continue;
    t.animating |= e.fn(dt);
  }
  t.looped = looped_;
  t.due = due_;
  return t;
}

}  // namespace jamboree::view
