// A stop on the trail on screen: the place at dusk with its arrival show,
// and the trade screen over the card picker while the place works on the bag
// or the charms. Tab and the arrows move between the buttons and cards,
// Enter or Space takes the focused one; a tap or a key hurries the show.
#pragma once
#include <memory>

#include "decl/engine/use.hpp"
#include "view/game/game_screen.hpp"

namespace jamboree::view {

// Every button of a screen tree as JSON, for the browser tests: [{"key","label","state"}].
std::string buttonsJson(const decl::Use& tree);

class PlaceView final : public GameScreen {
 public:
  explicit PlaceView(const ScreenContext& context);
  ~PlaceView() override;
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
