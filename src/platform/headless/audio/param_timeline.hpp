// One automatable parameter's scheduled values: set, linear and exponential
// ramps, exponential approach to a target, and value curves, evaluated with
// the Web Audio formulas so the headless renderer agrees with a browser.
#pragma once
#include <vector>

#include "platform/audio.hpp"

namespace jamboree::platform::headless {

class ParamTimeline {
 public:
  explicit ParamTimeline(float value = 0) : initial_(value) {}
  void add(const ParamEvent& event);
  // The value at time t from the scheduled events alone.
  float valueAt(double t) const;
  // Writes the values at t0, t0 + 1/rate, ... for n frames; true when they are all the same.
  bool fill(double t0, double rate, int n, float* out);
  bool empty() const { return events_.empty(); }

 private:
  struct Event {
    ParamEvent e;
    bool hasStart = false;  // a ramp with its own start (time and value)
    double startTime = 0;
    float startValue = 0;
    bool hasBase = false;  // the value just before the event, fixed when earlier events were dropped
    float base = 0;
  };
  float own(std::size_t i, double t) const;       // event i's own segment at t
  float baseOf(std::size_t i) const;              // the value just before event i
  float endOf(std::size_t i) const;               // where a ramp after event i starts from
  float ramp(std::size_t i, double t) const;      // ramp event i at t
  void prune(double t0);
  std::vector<Event> events_;
  float initial_;
};

}  // namespace jamboree::platform::headless
