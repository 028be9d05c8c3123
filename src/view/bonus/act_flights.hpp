// What a counted cell sends off as its act plays: a shot streaks as a tracer
// to the outlaw's health bar and coins spray in arcs to the ledger's coin
// figure, all drawn as one shape.
//
//   ActFlights flights(layer);
//   flights.tracer(cell, hpBar);
//   flights.coins(cell, ledgerCoins, 5);
//   flights.step(dt);   // every frame; true while any flies
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "view/render/graphics.hpp"
#include "view/render/math.hpp"
#include "view/render/node.hpp"

namespace jamboree::view {

class ActFlights {
 public:
  explicit ActFlights(render::Node& parent);
  void tracer(render::Point from, render::Point to);
  // `n` coins, a few hundredths of a second apart.
  void coins(render::Point from, render::Point to, int n);
  bool step(double dt);
  void clear();
  // For the browser tests: how many have been sent and how many have arrived.
  int tracersSent() const { return tracers_; }
  int coinsSent() const { return coins_; }
  int landed() const { return landed_; }

  static constexpr double kTracerS = 0.28, kCoinS = 0.55, kCoinGap = 0.04, kHitS = 0.25;

 private:
  struct Flight {
    render::Point from, to;
    double age, life;
    bool coin;
    float lift;  // a coin's arc, in design px (negative: up)
  };
  std::shared_ptr<render::Graphics> shape_;
  std::vector<Flight> flights_;
  struct Hit {
    render::Point at;
    double age;
  };
  std::vector<Hit> hits_;
  std::uint32_t seed_ = 0x2f6b9d3u;
  int tracers_ = 0, coins_ = 0, landed_ = 0;
  float unit();
};

}  // namespace jamboree::view
