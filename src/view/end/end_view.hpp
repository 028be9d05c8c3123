// The end card on screen, over the fight's scene: its show plays the moments
// of the run's end with their sounds (a tap or Enter finishes it at once) and
// tells the flow when it is done; the buttons start a new game, review the
// map, go to the title or, for an archived run, back to Past Runs.
#pragma once
#include <memory>

#include "view/game/game_screen.hpp"

namespace jamboree::view {

class EndView final : public GameScreen {
 public:
  explicit EndView(const ScreenContext& context);
  ~EndView() override;
  void sync() override;
  void refresh() override;
  void key(const platform::KeyEvent& e) override;
  bool frame(double dt) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
