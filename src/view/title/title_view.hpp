// The title on screen: the painted scene behind, the title document over it,
// the keys (arrows and Tab move between the signs and the board, Enter or
// Space takes one; either dismisses the press layer first).
#pragma once
#include <memory>

#include "view/game/game_screen.hpp"

namespace jamboree::view {

class TitleView final : public GameScreen {
 public:
  explicit TitleView(const ScreenContext& context);
  ~TitleView() override;
  void refresh() override;
  void key(const platform::KeyEvent& e) override;
  bool frame(double dt) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
