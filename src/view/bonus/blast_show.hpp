// The buffalo blast on the reels: a boulder drops over every cell, a stick of
// dynamite hops from cell to cell, its row and reel framed in gold, and a
// tap, Space, Enter or the big button locks it. The row and the reel blow
// farthest first, the chosen cell last and biggest, the rewards under the
// boulders are counted row, reel and fuse chain by chain (shots streaking to
// the outlaw's health bar, coins spraying to the ledger), and at the end the
// rest of the boulders go. The hops are for show only: the rules decide what
// the locked cell pays.
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class BlastShow : public BonusShow {
 public:
  BlastShow(render::Node& layer, const BonusHooks& hooks);
  ~BlastShow() override;

  std::string bonus() const override { return "buffalo-blast"; }
  void sync(const rules::Run& run, const rules::UiState& ui) override;
  bool frame(double dt) override;
  bool showing() const override;
  bool press(float x, float y) override;
  bool key(const platform::KeyEvent& e) override;
  double hold(const rules::Json& event) const override;
  std::optional<std::string> prompt() const override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
