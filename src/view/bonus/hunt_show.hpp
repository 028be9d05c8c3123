// The buffalo hunt on the reels: every cell becomes a buffalo head, the herd
// runs in row by row, the shotgun is racked, and each tap on a head (or the
// arrows and Space or Enter) fires at it. The shot turns the head's card:
// attack, block or coins times the multiplier, a golden head that raises the
// multiplier and boosts every card already turned, or a spook that loses it
// all. BANK on the big button ends the hunt; at the end the unpicked heads
// turn, faded, and the big button's CONTINUE leads on. The rules decide
// every card; the show only plays what the run says.
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class HuntShow : public BonusShow {
 public:
  HuntShow(render::Node& layer, const BonusHooks& hooks);
  ~HuntShow() override;

  std::string bonus() const override { return "buffalo-hunt"; }
  void sync(const rules::Run& run, const rules::UiState& ui) override;
  bool frame(double dt) override;
  bool showing() const override;
  bool press(float x, float y) override;
  bool key(const platform::KeyEvent& e) override;
  double hold(const rules::Json& event) const override;
  std::optional<double> tallyAt(const rules::Json& event) const override;
  std::optional<std::string> prompt() const override;
  std::optional<render::Rect> tapArea() const override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
