// The buffalo jump on the reels: a fresh grid drops in, then each wave lights
// its touching groups in their suits' colours, floats what each group pays,
// shatters the cleared cells and tumbles the reels down into the gaps. No
// input: a tap hurries it.
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class JumpShow : public BonusShow {
 public:
  JumpShow(render::Node& layer, BonusHooks hooks);
  ~JumpShow() override;

  std::string bonus() const override { return "buffalo-jump"; }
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
