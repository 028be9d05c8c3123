// The renderer's ticker: listeners called with the elapsed seconds on every
// update, in the order they were added.
#pragma once
#include <functional>
#include <vector>

namespace jamboree::render {

class Ticker {
 public:
  using Listener = std::function<void(double dt)>;
  int add(Listener fn);
  void remove(int id);
  // Advances to `nowMs`; the first update after start() has a zero step.
  void update(double nowMs);
  void start() { started_ = true; last_ = -1; }
  void stop() { started_ = false; }
  bool started() const { return started_; }
  double deltaSeconds() const { return delta_; }
  double maxStepSeconds = 0.1;  // a stalled page does not make animations jump
  double speed = 1;
  int listeners() const { return static_cast<int>(list_.size()); }

 private:
  std::vector<std::pair<int, Listener>> list_;
  int next_ = 1;
  bool started_ = false;
  double last_ = -1, delta_ = 0;
};

}  // namespace jamboree::render
