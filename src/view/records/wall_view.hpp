// The Wanted Wall as a panel over the title: the chips filter it, an entry
// opens its card (a tap around the card or Escape closes it), "PAST RUNS"
// and "CLOSE" leave it.
#pragma once
#include <memory>

#include "view/game/game_screen.hpp"

namespace jamboree::view {

class WallView final : public GameScreen {
 public:
  explicit WallView(const ScreenContext& context);
  ~WallView() override;
  void refresh() override;
  void key(const platform::KeyEvent& e) override;
  bool frame(double dt) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
