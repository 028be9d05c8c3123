// The frame clock: game time in seconds (only ever grows), per-frame
// listeners that say whether they still animate, a "looped" mark for this
// tick, and the earliest time any listener wants to be called again.
#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace jamboree::view {

class FrameClock {
 public:
  using Listener = std::function<bool(double dt)>;  // true while it still animates
  // Adds a listener; the returned function removes it.
  std::function<void()> add(Listener listener);
  // Some listener wants to be called every frame this tick.
  void markLooped() { looped_ = true; }
  // Some listener wants to be called again after `seconds`.
  void callAfter(double seconds);
  double time() const { return time_; }

  struct Tick {
    bool animating = false;
    bool looped = false;
    double due = std::numeric_limits<double>::infinity();  // seconds from now
  };
  // Advances by dt seconds and runs every listener.
  Tick tick(double dt);
  std::size_t size() const { return listeners_.size(); }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int next_ = 1;
  double time_ = 0;
  bool looped_ = false;
  double due_ = std::numeric_limits<double>::infinity();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::view
