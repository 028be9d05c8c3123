// The bag panel over the map or the fight: a suit or a tile tapped shows its
// help (a tap elsewhere lets go), "CUT ONE" spends a removal on the picked
// group, "CLOSE", Escape or the bag key close it.
#pragma once
#include <memory>

#include "view/game/game_screen.hpp"

namespace jamboree::view {

class BagView final : public GameScreen {
 public:
  explicit BagView(const ScreenContext& context);
  ~BagView() override;
  void refresh() override;
  void key(const platform::KeyEvent& e) override;
  bool frame(double dt) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
