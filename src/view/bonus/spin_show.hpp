// The croupier's buffalo spin on the wheel: the wheel of the round's wedges,
// painted by suit, rolls in over the darkened fight under "CROUPIER’S SPIN";
// a tap on it (or Space or Enter) asks the rules for a spin, the wheel eases
// onto the wedge they landed, the landing sounds its suit a step higher each
// time and the figures update; then the next spin, until none remain and the
// rules end the round. The wedges, the landing, the multiplier and the totals
// are the run's `spinRound`.
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class SpinShow final : public BonusShow {
 public:
  SpinShow(render::Node& fx, BonusHooks hooks);
  ~SpinShow() override;
  SpinShow(const SpinShow&) = delete;
  SpinShow& operator=(const SpinShow&) = delete;

  std::string bonus() const override { return "buffalo-spin"; }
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
