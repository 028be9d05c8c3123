// The map on screen: the street scrolls by pointer, wheel and page keys;
// left and right (or Tab) move between the stops, Enter or Space reads and
// then takes the focused one; with nothing focused Enter rides on when the
// way is clear.
#pragma once
#include <memory>

#include "view/game/game_screen.hpp"

namespace jamboree::view {

class MapView final : public GameScreen {
 public:
  explicit MapView(const ScreenContext& context);
  ~MapView() override;
  void refresh() override;
  void key(const platform::KeyEvent& e) override;
  bool frame(double dt) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
