/*
 * Moves game time on and runs the listeners, which answer through their return value, markLooped
 * and callAfter; tick gathers the answers into one Tick.
 */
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
  auto list = listeners_;  // listeners may add or remove others
  for (auto& e : list) t.animating |= e.fn(dt);
  t.looped = looped_;
  t.due = due_;
  return t;
}

}  // namespace jamboree::view
