// The sheriff's quick draw on screen: the street falls dark, a bar lies over
// the machine's middle row (or across the screen when the machine is hidden)
// with the zone in its middle, attack on its left half, guard on its right
// and a gold band at its centre; a marker sweeps back and forth, quicker the
// longer the player waits, and a tap, Space or Enter draws. The rules say
// what the draw was worth; the show calls it "BANG!" or "MISSED", shows the
// new multiplier, and after a beat aims again or ends the duel.
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class DuelShow : public BonusShow {
 public:
  DuelShow(render::Node& fx, BonusHooks hooks);
  ~DuelShow() override;

  std::string bonus() const override { return "quick-draw"; }
  void sync(const rules::Run& run, const rules::UiState& ui) override;
  bool frame(double dt) override;
  bool showing() const override;
  bool press(float x, float y) override;
  bool key(const platform::KeyEvent& e) override;
  std::optional<std::string> prompt() const override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
