// What stands behind the church's gifts while they open: the church at night,
// dark and still (the opener's show plays over it).
#pragma once
#include <memory>

#include "view/game/game_screen.hpp"
#include "view/render/node.hpp"

namespace jamboree::view {

class PrizesBackdrop final : public GameScreen {
 public:
  explicit PrizesBackdrop(const ScreenContext& context);
  ~PrizesBackdrop() override;
  void refresh() override {}
  void key(const platform::KeyEvent&) override {}
  std::string state() const override { return "{}"; }

 private:
  std::shared_ptr<render::Node> root_;
};

}  // namespace jamboree::view
