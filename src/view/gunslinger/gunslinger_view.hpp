// The gunslinger choice on screen: the town stays painted behind the posters;
// keys: left and right turn the fan, up and down (or Tab) move between the
// buttons, Enter or Space takes the focused one or rides with the front poster.
#pragma once
#include <memory>

#include "view/game/game_screen.hpp"

namespace jamboree::view {

class GunslingerView final : public GameScreen {
 public:
  explicit GunslingerView(const ScreenContext& context);
  ~GunslingerView() override;
  void refresh() override;
  void key(const platform::KeyEvent& e) override;
  bool frame(double dt) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
