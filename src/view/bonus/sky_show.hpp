// The rancher's Big Sky over the reel window: a dusk sky with its stars and
// ridge and a glass tower on every reel. After the intro the sky waits for a
// spin (a tap, Space, Enter or the big button; by itself when the wait runs
// out); each spin flicks the top plaque through the suits onto the one that
// fires, races the towers and stops them one by one, raises the multiplier
// for the wilds, fires the hits left to right while the pay line counts, and
// shows the spin's total. After the last spin the summary, then the rules end
// the round. Towers, suit, hits and pay are the run's `skyRound`.
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"
#include "view/bonus/sky_beats.hpp"

namespace jamboree::view {

class SkyShow final : public BonusShow {
 public:
  SkyShow(render::Node& fx, BonusHooks hooks, SkyLook look);
  ~SkyShow() override;
  SkyShow(const SkyShow&) = delete;
  SkyShow& operator=(const SkyShow&) = delete;

  std::string bonus() const override { return "big-sky"; }
  void sync(const rules::Run& run, const rules::UiState& ui) override;
  bool frame(double dt) override;
  bool showing() const override;
  bool press(float x, float y) override;
  bool key(const platform::KeyEvent& e) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
