// The live tree a UI keeps: one node per element, holding its scene object,
// its styles, its layout box and its drawing and input state.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decl/css/cascade.hpp"
#include "decl/css/motion.hpp"
#include "decl/engine/instantiate.hpp"
#include "view/render/graphics.hpp"
#include "view/render/node.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

struct YGNode;

namespace jamboree::decl {

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};

// A timed move of a scroll offset to its goal.
struct Glide {
  double from = 0, elapsed = 0, duration = 0;
  std::string easing;
};

struct Scroll {
  double y = 0;          // offset from the top
  double v = 0;          // fling velocity, design pixels a second
  double content = 0;    // content height
  std::optional<double> goal;
  std::optional<Glide> glide;
  bool wheel = false;    // the goal came from the wheel
  std::string homeKey;   // the (home, reach, glide) last applied
  bool homed = false;
  float thumbTop = 0, thumbLen = 0;
  double drawnY = 0;  // the offset the children were last placed at
  std::shared_ptr<render::Graphics> bar;
  std::string barKey;
};

struct Drawn {
  std::uint64_t shown = 0;  // the shown values' version
  Box box;
  float y = 0;
  std::optional<std::string> text;
  bool valid = false;
};

struct UiNode {
  std::string type, key;
  UiNode* parent = nullptr;
  std::vector<std::unique_ptr<UiNode>> children;

  std::vector<std::string> classes;  // sorted, pseudo-classes (":pressed", ":hover") included
  std::vector<std::string> literal;  // the description's classes in their order (for paths)
  std::optional<std::string> style, text, texture, replay;
  Handlers handlers;
  Props props;

  // Scene objects: a container for panels, buttons and custom elements, a
  // text for texts (canvas or bitmap), a sprite for sprites.
  render::NodeRef el;
  std::shared_ptr<render::Graphics> bg;       // panels and buttons: first child
  std::shared_ptr<render::NineSlice> art;     // panel art, over the background
  std::vector<std::shared_ptr<render::Graphics>> under;  // glow layers
  float glowBuiltFor = 0;
  std::string glowKey;
  std::shared_ptr<render::Graphics> cut;      // clip mask
  std::string cutKey;
  render::NodeRef custom;                     // a custom element's drawing
  std::string customKey;
  double wakeAt = -1;                         // a custom element wants drawing again then

  // Styles, indexed by property id.
  css::Computed computed, shown;
  css::Motion motion;
  bool styled = false;
  bool restyleQueued = false;
  bool replayQueued = false;
  bool contentDirty = false;  // text, texture or props changed: lay out again

  // Layout and drawing.
  YGNode* yoga = nullptr;
  Box box;
  Drawn drawn;
  std::string bgKey;
  std::string textStyleKey;
  float textW = -1;
  bool measuredOnce = false, measuredThisPass = false;
  bool bitmap = false;  // the text draws from a bitmap digit font
  std::string layoutKey;
  std::uint64_t shownVersion = 1;  // bumps whenever `shown` changes
  std::uint64_t laidVersion = 0;   // the shown values last sent to layout
  bool paintDirty = true;
  render::Rect hit;
  std::unique_ptr<Scroll> scroll;
  bool wired = false, wiredSwipe = false;
  std::vector<int> wiring;  // event handler ids on el
  bool culled = false;
  std::string filterKey;
  bool baked = false;  // the sprite shows a baked silhouette
  render::Rect bleedRect;  // the box grown by edge bleed
  float absX = 0, absY = 0;  // drawn position in the UI's space
  bool alive = true;

  bool container() const { return type == "panel" || type == "button"; }
  // Where decorations end and children begin among el's scene children.
  std::size_t decorations() const;
};

}  // namespace jamboree::decl
