// The gold rush's entrance, played inside the bonus intro: two nuggets cross
// the screen in arcs, one from each side, then a huge nugget grows in the
// middle, lands with a shake and bursts into pieces and shards.
//
//   RushIntro rush(layer, hooks);
//   rush.start();            // when the intro's banner has passed
//   rush.frame(dt);          // every frame; true while it plays
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class RushIntro {
 public:
  RushIntro(render::Node& layer, BonusHooks hooks);
  ~RushIntro();
  RushIntro(const RushIntro&) = delete;
  RushIntro& operator=(const RushIntro&) = delete;

  // When the big nugget lands (the intro waits for it), and how long the
  // entrance runs with the burst after it.
  static double landing();
  static double length();
  void start();
  bool frame(double dt);
  bool playing() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
