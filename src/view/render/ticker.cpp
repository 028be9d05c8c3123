/*
 * Registers listeners under increasing ids and calls those present when an update began, so one
 * removed during an update still gets that step.
 */
#include "view/render/ticker.hpp"

#include <algorithm>

namespace jamboree::render {

int Ticker::add(Listener fn) {
  int id = next_++;
  list_.emplace_back(id, std::move(fn));
  return id;
}

void Ticker::remove(int id) {
  std::erase_if(list_, [id](auto& l) { return l.first == id; });
}

void Ticker::update(double nowMs) {
  // The step is in seconds: a 250 ms gap at speed 2 gives 0.1 * 2 = 0.2.
  delta_ = last_ < 0 ? 0 : std::clamp((nowMs - last_) / 1000, 0.0, maxStepSeconds) * speed;
  last_ = nowMs;
  auto copy = list_;  // listeners may add or remove others
  for (auto& [id, fn] : copy) fn(delta_);
}

}  // namespace jamboree::render
