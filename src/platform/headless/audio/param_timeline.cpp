#include "platform/headless/audio/param_timeline.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::platform::headless {

namespace {
using Type = ParamEvent::Type;
bool isRamp(Type t) { return t == Type::linearRamp || t == Type::exponentialRamp; }

float curveAt(const ParamEvent& e, double t) {
  const auto& c = e.curve;
  if (t >= e.time + e.duration) return c.back();
  double k = (c.size() - 1) / e.duration * (t - e.time);
  if (k <= 0) return c.front();
  auto i = static_cast<std::size_t>(k);
  if (i + 1 >= c.size()) return c.back();
  double f = k - i;
  return static_cast<float>(c[i] + (c[i + 1] - c[i]) * f);
}
}  // namespace

void ParamTimeline::add(const ParamEvent& event) {
  if (event.type == Type::cancel) {
    // Ramps are placed by their end time, so a ramp ending at or after the cancel time goes too.
    std::erase_if(events_, [&](const Event& x) { return x.e.time >= event.time; });
    return;
  }
  Event ev;
  ev.e = event;
  // Later events at the same time go after the earlier ones.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](double t, const Event& x) { return t < x.e.time; });
  std::size_t index = static_cast<std::size_t>(at - events_.begin());
  if (isRamp(event.type)) {
    if (index == 0) {
      // Nothing before it: the ramp starts now from the present value.
      ev.hasStart = true;
      ev.startTime = event.calledAt;
      ev.startValue = valueAt(event.calledAt);
    } else if (events_[index - 1].e.type == Type::setTarget && events_[index - 1].e.time <= event.calledAt) {
      // A target approach already under way: the ramp takes over from where it is now.
      ev.hasStart = true;
      ev.startTime = event.calledAt;
      ev.startValue = valueAt(event.calledAt);
    }
  }
  events_.insert(at, std::move(ev));
}

float ParamTimeline::baseOf(std::size_t i) const {
  const Event& ev = events_[i];
  if (ev.hasBase) return ev.base;
  if (i == 0) return initial_;
  return own(i - 1, ev.e.time);
}

float ParamTimeline::endOf(std::size_t i) const {
  const Event& ev = events_[i];
  switch (ev.e.type) {
    case Type::setTarget: return baseOf(i);  // a ramp after a target approach replaces it
    case Type::valueCurve: return ev.e.curve.back();
    default: return ev.e.value;
  }
}

float ParamTimeline::ramp(std::size_t i, double t) const {
  const Event& ev = events_[i];
  double t0 = ev.hasStart ? ev.startTime : (i == 0 ? ev.e.calledAt : events_[i - 1].e.time);
  float v0 = ev.hasStart ? ev.startValue : (i == 0 ? initial_ : endOf(i - 1));
  if (i > 0 && !ev.hasStart && events_[i - 1].e.type == Type::valueCurve)
    t0 = std::max(t0, events_[i - 1].e.time + events_[i - 1].e.duration);
  double t1 = ev.e.time;
  float v1 = ev.e.value;
  if (t >= t1) return v1;
  if (t < t0) return v0;
  double k = (t - t0) / (t1 - t0);
  if (ev.e.type == Type::linearRamp) return static_cast<float>(v0 + (v1 - v0) * k);
  // Exponential: a ramp between values of different signs, or from 0, holds until its end.
  if (v0 == 0 || (v0 < 0) != (v1 < 0)) return v0;
  return static_cast<float>(v0 * std::pow(double(v1) / v0, k));
}

float ParamTimeline::own(std::size_t i, double t) const {
  const Event& ev = events_[i];
  switch (ev.e.type) {
    case Type::setValue: return ev.e.value;
    case Type::linearRamp:
    case Type::exponentialRamp: return ev.e.value;
    case Type::setTarget: {
      float b = baseOf(i);
      if (ev.e.timeConstant <= 0) return ev.e.value;
      return static_cast<float>(ev.e.value + (b - ev.e.value) * std::exp(-(t - ev.e.time) / ev.e.timeConstant));
    }
    case Type::valueCurve: return curveAt(ev.e, t);
    case Type::cancel: break;
  }
  return ev.e.value;
}

float ParamTimeline::valueAt(double t) const {
  // The first event still ahead of t.
  auto it = std::upper_bound(events_.begin(), events_.end(), t,
                             [](double x, const Event& e) { return x < e.e.time; });
  std::size_t j = static_cast<std::size_t>(it - events_.begin());
  if (j < events_.size() && isRamp(events_[j].e.type)) return ramp(j, t);
  if (j == 0) return initial_;
  return own(j - 1, t);
}

void ParamTimeline::prune(double t0) {
  // Events wholly in the past collapse into the value they left behind.
  while (events_.size() >= 2 && events_[1].e.time <= t0) {
    Event& next = events_[1];
    if (next.e.type == Type::setTarget && !next.hasBase) {
      next.base = baseOf(1);
      next.hasBase = true;
    }
    if (isRamp(next.e.type) || next.e.type == Type::setValue) {
      next.hasStart = false;
    }
    initial_ = valueAt(next.e.time);
    events_.erase(events_.begin());
  }
  if (events_.size() == 1 && events_[0].e.time <= t0) {
    const Event& only = events_[0];
    bool settled = only.e.type == Type::setValue || isRamp(only.e.type) ||
                   (only.e.type == Type::valueCurve && only.e.time + only.e.duration <= t0);
    if (settled) {
      initial_ = own(0, t0);
      events_.clear();
    }
  }
}

bool ParamTimeline::fill(double t0, double rate, int n, float* out) {
  prune(t0);
  if (events_.empty()) {
    std::fill(out, out + n, initial_);
    return true;
  }
  bool same = true;
  for (int i = 0; i < n; i++) {
    out[i] = valueAt(t0 + i / rate);
    if (out[i] != out[0]) same = false;
  }
  return same;
}

}  // namespace jamboree::platform::headless
