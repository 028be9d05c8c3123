/*
 * Animates tracers and coins as timed flights between two points, redrawn each step into one
 * shared shape. tracer and coins only queue flights; step ages them, counts the landed, turns a
 * tracer's landing into a short flare and draws what is left. The caller has to keep calling step
 * while it returns true, or the last drawing stays up.
 */
#include "view/bonus/act_flights.hpp"

#include <algorithm>
#include <cmath>

#include "view/bonus/show_parts.hpp"

namespace jamboree::view {

using show::colour;

ActFlights::ActFlights(render::Node& parent) { shape_ = parent.make<render::Graphics>(); }

float ActFlights::unit() {
  // A linear step that wraps at 32 bits. The top 24 bits fit a float exactly, so the result is at
  // least 0 and below 1.
  seed_ = seed_ * 1664525u + 1013904223u;
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void ActFlights::tracer(render::Point from, render::Point to) {
  flights_.push_back({from, to, 0, kTracerS, false, 0});
  ++tracers_;
}

void ActFlights::coins(render::Point from, render::Point to, int n) {
  for (int i = 0; i < n; ++i) {
    // Each coin leaves a little off the cell's centre and bows up on its way.
    const render::Point start{from.x + (unit() - 0.5f) * 24, from.y + (unit() - 0.5f) * 24};
    // A negative age is a wait: the fourth coin starts at -0.12 s and stays undrawn until its age
    // reaches 0.
    flights_.push_back({start, to, -kCoinGap * i, kCoinS * (0.85 + 0.3 * unit()), true, -(40 + 60 * unit())});
    ++coins_;
  }
}

bool ActFlights::step(double dt) {
  shape_->clear();
  for (Flight& f : flights_) {
    f.age += dt;
    if (f.age < f.life) continue;
    ++landed_;
    // A tracer's hit flares where it lands.
    if (!f.coin) hits_.push_back({f.to, 0});
  }
  for (Hit& h : hits_) h.age += dt;
  hits_.erase(std::remove_if(hits_.begin(), hits_.end(), [](const Hit& h) { return h.age >= kHitS; }), hits_.end());
  for (const Hit& h : hits_) {
    const double u = h.age / kHitS;
    shape_->circle(h.at.x, h.at.y, static_cast<float>(6 + 16 * u)).stroke({3, colour("--shot"), static_cast<float>(1 - u)});
    shape_->circle(h.at.x, h.at.y, static_cast<float>(5 * (1 - u))).fill(0xfff2b0, static_cast<float>(1 - u));
  }
  // Landed flights go only after the loop above has counted them, so each counts once.
  flights_.erase(std::remove_if(flights_.begin(), flights_.end(), [](const Flight& f) { return f.age >= f.life; }),
                 flights_.end());
  const auto at = [](const Flight& f, double u) {
    const float k = static_cast<float>(u);
    // 4k(1 - k) is 1 halfway, so a lift of -60 puts the coin 60 px above the straight line there;
    // a tracer's lift of 0 keeps it straight.
    return render::Point{f.from.x + (f.to.x - f.from.x) * k,
                         f.from.y + (f.to.y - f.from.y) * k + f.lift * 4 * k * (1 - k)};
  };
  for (const Flight& f : flights_) {
    if (f.age < 0) continue;
    const double u = f.coin ? show::easeInOut(f.age / f.life) : f.age / f.life;
    const render::Point head = at(f, u);
    if (f.coin) {
      shape_->circle(head.x, head.y, 8).fill(colour("--gold"), 1);
      shape_->circle(head.x, head.y, 8).stroke({2, colour("--frame-gold-dark"), 1});
      shape_->circle(head.x - 2, head.y - 2, 2.5f).fill(0xfff6c8, 0.9f);
    } else {
      // A streak a quarter of the way long behind its head, hot at the front.
      const render::Point tail = at(f, std::max(0.0, u - 0.3));
      shape_->moveTo(tail.x, tail.y).lineTo(head.x, head.y).stroke({7, colour("--shot"), 0.5f});
      shape_->moveTo(tail.x + (head.x - tail.x) * 0.5f, tail.y + (head.y - tail.y) * 0.5f)
          .lineTo(head.x, head.y)
          .stroke({3, 0xfff2b0, 1});
      shape_->circle(head.x, head.y, 4).fill(0xffffff, 1);
    }
  }
  return !flights_.empty() || !hits_.empty();
}

void ActFlights::clear() {
  // The sent and landed counts are left to run on.
  flights_.clear();
  hits_.clear();
  shape_->clear();
}

}  // namespace jamboree::view
