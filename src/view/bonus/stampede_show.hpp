// The stampede on the reels: every cell becomes a dark socket; each spin,
// every free socket spins as a reel of its own and stops one after another on
// what the rules drew: a coin locks with a ring and a chime climbing with each
// landing, a horseshoe raises the multiplier, a blank clicks; the round's
// multiplier is called at the finish. It watches and plays the rules' events:
// the stampede needs no input (a tap hurries it).
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class StampedeShow : public BonusShow {
 public:
  StampedeShow(render::Node& layer, BonusHooks hooks);
  ~StampedeShow() override;

  std::string bonus() const override { return "stampede"; }
  void sync(const rules::Run& run, const rules::UiState& ui) override;
  bool frame(double dt) override;
  bool showing() const override { return false; }
  bool press(float, float) override { return false; }
  bool key(const platform::KeyEvent&) override { return false; }
  double hold(const rules::Json& event) const override;
  void play(const rules::Json& event) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
