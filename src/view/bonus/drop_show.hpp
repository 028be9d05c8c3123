// The vaquero's Drop on screen: a board of pegs over the machine with the
// round's buckets along its bottom and a legend of what each kind pays under
// it. The pointer's x (or the arrow keys) aims, a tap, Space or Enter drops a
// ball; the board's physics chooses where it lands, the rules say what the
// bucket pays, and the show pops the result over it. When every ball is in,
// the board lingers a moment and the round ends.
#pragma once
#include <memory>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class DropShow : public BonusShow {
 public:
  DropShow(render::Node& fx, BonusHooks hooks);
  ~DropShow() override;

  std::string bonus() const override { return "drop"; }
  void sync(const rules::Run& run, const rules::UiState& ui) override;
  bool frame(double dt) override;
  bool showing() const override;
  bool press(float x, float y) override;
  void aim(float x, float y) override;
  bool key(const platform::KeyEvent& e) override;
  std::optional<std::string> prompt() const override;
  std::string state() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
