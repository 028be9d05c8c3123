// The gold rush on the reels: each free spin tumbles its new grid in, new
// sticky wilds glow gold and raise the multiplier, and the spin's best line
// lights in gold with what it paid. No input: a tap hurries it.
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class RushShow : public BonusShow {
 public:
  RushShow(render::Node& layer, BonusHooks hooks);
  ~RushShow() override;

  std::string bonus() const override { return "gold-rush"; }
  void sync(const rules::Run& run, const rules::UiState& ui) override;
  bool frame(double dt) override;
  bool showing() const override { return false; }
  bool press(float, float) override { return false; }
  bool key(const platform::KeyEvent&) override { return false; }
  double hold(const rules::Json& event) const override;
  void play(const rules::Json& event) override;
  std::optional<double> tallyAt(const rules::Json& event) const override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
