// The keyboard's focus ring: it moves between every tappable node of the
// visible screen UIs by direction or in order, activates the focused one,
// reveals it inside scroll containers, and draws a pulsing ring around it.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "decl/engine/screen_ui.hpp"
#include "view/render/graphics.hpp"

namespace jamboree::decl {

enum class Direction { left, right, up, down };

struct FocusOptions {
  // The front-most scene node at a point of the targets' space, for reachability.
  std::function<render::Node*(float x, float y)> hitTest;
  // The screen's rectangle in the targets' space.
  std::function<render::Rect()> screen;
  // The ring's pulse is steady (reduced motion, the title, the gunslinger choice).
  std::function<bool()> steady;
  // No ring is drawn (the title's signs and board are focused without one).
  std::function<bool()> hidden;
};

class FocusRing {
 public:
  FocusRing(ScreenUis& screens, render::Node& topLayer, FocusOptions options);
  ~FocusRing();

  // With a direction: the best target that way; without: keep the focus or take one.
  bool move(std::optional<Direction> direction);
  // Through the gathered order (+1 or -1), wrapping.
  bool step(int by);
  // Activates the focused target; without one, takes a focus and returns false.
  bool activate();
  void clear();
  const std::string& focused() const { return id_; }
  // Every frame: drops a focus unreachable for 0.3 s and draws the ring.
  void frame(double time, double dt);

 private:
  std::vector<Target> reachable();
  bool reachableTarget(const Target& t) const;
  void focus(Target& t);
  std::optional<Target> current(std::vector<Target>& all);

  ScreenUis& screens_;
  FocusOptions o_;
  std::shared_ptr<render::Graphics> ring_;
  std::string id_;
  std::optional<render::Rect> remembered_;
  double unreachableFor_ = 0;
  std::function<void(bool)> unhover_;
};

}  // namespace jamboree::decl
