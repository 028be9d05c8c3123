// The church on screen: the nave painted behind the church's document, the
// sermon typing out on the preacher's card, and his gifts' choice. A tap or
// Enter or Space finishes the typing, then turns the page; on the last page
// the arrows move between the two choices and Enter or Space presses one.
// Behind the gift boxes the church stays on show without its card.
#pragma once
#include <memory>

#include "view/game/game_screen.hpp"

namespace jamboree::view {

class ChurchView final : public GameScreen {
 public:
  explicit ChurchView(const ScreenContext& context);
  ~ChurchView() override;
  void refresh() override;
  void key(const platform::KeyEvent& e) override;
  bool frame(double dt) override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
