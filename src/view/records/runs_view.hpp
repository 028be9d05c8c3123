// Past Runs as a panel over the title: the chips filter and order the
// archived runs, a row opens that run's end card, "MORE" shows thirty more
// and "BACK" (or Escape) returns to the Wanted Wall.
#pragma once
#include <memory>

#include "view/game/game_screen.hpp"

namespace jamboree::view {

class RunsView final : public GameScreen {
 public:
  explicit RunsView(const ScreenContext& context);
  ~RunsView() override;
  void refresh() override;
  void key(const platform::KeyEvent& e) override;
  bool frame(double dt) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
