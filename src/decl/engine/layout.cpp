// Layout with Yoga: one layout node per UI node, inputs re-sent only for
// nodes whose shown values changed, texts and sprites measured, boxes read
// back depth first. The root sits in a viewport node as large as the design
// space.
#include <cmath>

#include <yoga/Yoga.h>

#include "decl/css/registry.hpp"
#include "decl/engine/detail.hpp"
#include "decl/engine/error.hpp"

namespace jamboree::decl {
namespace {

using P = css::Prop;

// Yoga's measure callbacks receive only a layout node, so the UI being laid out reaches them
// through this pointer. It is set just around the layout calculation and is null otherwise.
thread_local Ui::Impl* measuring = nullptr;

const css::Value& sv(const UiNode& n, P p) { return n.shown.values[p]; }
const std::string& kw(const UiNode& n, P p) { return n.shown.values[p].text; }
double num(const UiNode& n, P p) { return n.shown.values[p].v[0]; }

// Chooses the setter for a length. NaN counts as auto and must be caught before the points case,
// which would pass it on as a number.
template <class Points, class Percent, class Auto>
void length(const css::Value& v, Points points, Percent percent, Auto autoFn) {
  if (v.isPercent()) percent(static_cast<float>(v.v[0]));
  else if (v.isAuto() || std::isnan(v.v[0])) autoFn();
  else points(static_cast<float>(v.v[0]));
}

// Wraps the text at the width Yoga offers and reports the size that results. With no limit the
// width is 1e6, which in practice keeps the text from wrapping. textW has to be set before
// setText, and measuredThisPass tells the read step that the text was already set in this pass.
YGSize measureText(YGNodeConstRef node, float width, YGMeasureMode mode, float, YGMeasureMode) {
  auto* n = static_cast<UiNode*>(YGNodeGetContext(node));
  n->textW = mode == YGMeasureModeUndefined ? 1e6f : std::max(1.0f, width);
  measuring->setText(*n);
  n->measuredThisPass = true;
  ++measuring->stats.measured;
  if (auto* t = dynamic_cast<render::Text*>(n->el.get()))
    return {t->width(*measuring->o.raster), t->height(*measuring->o.raster)};
  if (auto* b = dynamic_cast<render::BitmapText*>(n->el.get()))
    return {b->width(), b->font->lineHeight};
  return {0, 0};
}

// The size is the texture's own times the image scale: 100 by 50 at 0.5 gives 50 by 25. Without a
// texture the sprite takes no room.
YGSize measureSprite(YGNodeConstRef node, float, YGMeasureMode, float, YGMeasureMode) {
  auto* n = static_cast<UiNode*>(YGNodeGetContext(node));
  auto* s = static_cast<render::Sprite*>(n->el.get());
  const float k = static_cast<float>(num(*n, P::ImageScale));
  if (!s->texture) return {0, 0};
  return {s->texture->width * k, s->texture->height * k};
}

// Writes the styles in full, defaults included, because a Yoga node keeps what it was given
// before. A property that is merely skipped would leave its old value in force.
void send(UiNode& n, bool isRoot) {
  YGNodeRef y = n.yoga;
  if (n.container()) {
    const css::Value& pad = sv(n, P::Padding);
    YGNodeStyleSetPadding(y, YGEdgeTop, static_cast<float>(pad.v[0]));
    YGNodeStyleSetPadding(y, YGEdgeRight, static_cast<float>(pad.v[1]));
    YGNodeStyleSetPadding(y, YGEdgeBottom, static_cast<float>(pad.v[2]));
    YGNodeStyleSetPadding(y, YGEdgeLeft, static_cast<float>(pad.v[3]));
    const double gap = num(n, P::Gap);
    YGNodeStyleSetGap(y, YGGutterAll, std::isnan(gap) ? 0.0f : static_cast<float>(gap));
    YGNodeStyleSetFlexWrap(y, kw(n, P::FlexWrap) == "wrap" ? YGWrapWrap : YGWrapNoWrap);
    YGNodeStyleSetFlexDirection(y, kw(n, P::FlexDirection) == "row" ? YGFlexDirectionRow : YGFlexDirectionColumn);
    const std::string& j = kw(n, P::JustifyContent);
    YGNodeStyleSetJustifyContent(y, j == "center"          ? YGJustifyCenter
                                    : j == "flex-end"      ? YGJustifyFlexEnd
                                    : j == "space-between" ? YGJustifySpaceBetween
                                                           : YGJustifyFlexStart);
    const std::string& a = kw(n, P::AlignItems);
    YGNodeStyleSetAlignItems(y, a == "flex-start" ? YGAlignFlexStart
                                : a == "center"   ? YGAlignCenter
                                : a == "flex-end" ? YGAlignFlexEnd
                                                  : YGAlignStretch);
    YGNodeStyleSetOverflow(y, kw(n, P::Overflow) == "scroll" ? YGOverflowScroll : YGOverflowVisible);
  }
  YGNodeStyleSetDisplay(y, kw(n, P::Display) == "none" ? YGDisplayNone : YGDisplayFlex);
  length(sv(n, P::Width), [&](float v) { YGNodeStyleSetWidth(y, v); },
         [&](float v) { YGNodeStyleSetWidthPercent(y, v); }, [&] { YGNodeStyleSetWidthAuto(y); });
  // Yoga has no auto for a maximum width; undefined lifts the limit.
  length(sv(n, P::MaxWidth), [&](float v) { YGNodeStyleSetMaxWidth(y, v); },
         [&](float v) { YGNodeStyleSetMaxWidthPercent(y, v); }, [&] { YGNodeStyleSetMaxWidth(y, YGUndefined); });
  length(sv(n, P::Height), [&](float v) { YGNodeStyleSetHeight(y, v); },
         [&](float v) { YGNodeStyleSetHeightPercent(y, v); }, [&] { YGNodeStyleSetHeightAuto(y); });
  if (!isRoot && kw(n, P::Position) == "absolute") {
    YGNodeStyleSetPositionType(y, YGPositionTypeAbsolute);
    length(sv(n, P::Left), [&](float v) { YGNodeStyleSetPosition(y, YGEdgeLeft, v); },
           [&](float v) { YGNodeStyleSetPositionPercent(y, YGEdgeLeft, v); },
           [&] { YGNodeStyleSetPosition(y, YGEdgeLeft, YGUndefined); });
    length(sv(n, P::Top), [&](float v) { YGNodeStyleSetPosition(y, YGEdgeTop, v); },
           [&](float v) { YGNodeStyleSetPositionPercent(y, YGEdgeTop, v); },
           [&] { YGNodeStyleSetPosition(y, YGEdgeTop, YGUndefined); });
  } else {
    YGNodeStyleSetPositionType(y, YGPositionTypeRelative);
    // Yoga shifts relative nodes by their offsets too, so values left from an absolute spell would
    // move the node.
    YGNodeStyleSetPosition(y, YGEdgeLeft, YGUndefined);
    YGNodeStyleSetPosition(y, YGEdgeTop, YGUndefined);
  }
  const double grow = num(n, P::FlexGrow), shrink = num(n, P::FlexShrink);
  YGNodeStyleSetFlexGrow(y, std::isnan(grow) ? 0.0f : static_cast<float>(grow));
  YGNodeStyleSetFlexShrink(y, std::isnan(shrink) ? 0.0f : static_cast<float>(shrink));
  length(sv(n, P::FlexBasis), [&](float v) { YGNodeStyleSetFlexBasis(y, v); },
         [&](float v) { YGNodeStyleSetFlexBasisPercent(y, v); }, [&] { YGNodeStyleSetFlexBasisAuto(y); });
}

}  // namespace

// Frees the whole Yoga tree in one call, then clears the pointers the UI nodes still hold into it.
// The config survives for the next build.
void Ui::Impl::freeLayout() {
  if (!viewportNode) return;
  YGNodeFreeRecursive(viewportNode);
  viewportNode = nullptr;
  std::function<void(UiNode&)> clear = [&](UiNode& n) {
    n.yoga = nullptr;
    for (auto& c : n.children) clear(*c);
  };
  if (root) clear(*root);
}

// Runs in four stages: build the Yoga tree if there is none, send changed styles, calculate, and
// read the boxes back. Reading also settles text wrapping and scroll state, so painting can rely
// on both.
void Ui::Impl::layout() {
  if (!root) return;
  const css::Value& left = root->shown.values[P::Left];
  const css::Value& top = root->shown.values[P::Top];
  // The read step takes the root's left and top as plain pixels, so 50% would silently become 50
  // px.
  if (left.isPercent() || top.isPercent()) {
    std::string name = root->type;
    for (const auto& c : root->literal) name += "." + c;
    throw DeclError("root " + name +
                    ": its left/top can't be a percent; the root's left/top are px offsets; position a panel inside it instead");
  }
  if (layoutStale) {
    freeLayout();
    layoutStale = false;
  }
  if (!config) {
    config = YGConfigNew();
    // A factor of 0 turns off Yoga's rounding to a pixel grid. Boxes keep their fractions, and
    // painting rounds positions instead.
    YGConfigSetPointScaleFactor(config, 0);
  }
  bool fresh = false;
  if (!viewportNode) {
    fresh = true;
    viewportNode = YGNodeNewWithConfig(config);
    // The default alignment would stretch an auto-width root to the full viewport width.
    YGNodeStyleSetAlignItems(viewportNode, YGAlignFlexStart);
    std::function<void(UiNode&, YGNodeRef, std::size_t)> build = [&](UiNode& n, YGNodeRef parent, std::size_t i) {
      n.yoga = YGNodeNewWithConfig(config);
      YGNodeSetContext(n.yoga, &n);
      // Clearing both records makes a new layout node get its styles again and its UI node get
      // painted again.
      n.layoutKey.clear();
      n.drawn.valid = false;
      YGNodeInsertChild(parent, n.yoga, i);
      // Yoga allows no children under a node with a measure function, so texts and sprites have to
      // be leaves.
      if (n.type == "text") YGNodeSetMeasureFunc(n.yoga, measureText);
      else if (n.type == "sprite") YGNodeSetMeasureFunc(n.yoga, measureSprite);
      for (std::size_t k = 0; k < n.children.size(); ++k) build(*n.children[k], n.yoga, k);
    };
    build(*root, viewportNode, 0);
  }
  YGNodeStyleSetWidth(viewportNode, vp.width);
  YGNodeStyleSetHeight(viewportNode, vp.height);

  // Bring each layout node up to date.
  std::function<void(UiNode&, bool)> sync = [&](UiNode& n, bool isRoot) {
    const bool shownChanged = n.laidVersion != n.shownVersion;
    if (n.layoutKey.empty() || shownChanged || n.contentDirty || fresh) {
      send(n, isRoot);
      n.layoutKey = "sent";
      // Yoga caches measured sizes and can't see a new string, font or texture behind its node, so
      // it has to be told. It accepts this call only for nodes with a measure function, hence the
      // type test.
      if ((n.type == "text" || n.type == "sprite") && !fresh && (n.contentDirty || shownChanged))
        YGNodeMarkDirty(n.yoga);
      n.laidVersion = n.shownVersion;
    }
    n.measuredThisPass = false;
    for (auto& c : n.children) sync(*c, false);
  };
  sync(*root, true);

  measuring = this;
  // The available size can stay undefined because the viewport node carries its own width and
  // height.
  YGNodeCalculateLayout(viewportNode, YGUndefined, YGUndefined, YGDirectionLTR);
  measuring = nullptr;
  ++stats.layouts;

  std::function<void(UiNode&)> read = [&](UiNode& n) {
    Box b{YGNodeLayoutGetLeft(n.yoga), YGNodeLayoutGetTop(n.yoga), YGNodeLayoutGetWidth(n.yoga),
          YGNodeLayoutGetHeight(n.yoga)};
    // send leaves the root's offsets out of Yoga, so its position is taken from its styles here,
    // with NaN read as 0.
    if (&n == root.get()) {
      b.x = static_cast<float>(left.v[0]);
      b.y = static_cast<float>(top.v[0]);
      if (std::isnan(b.x)) b.x = 0;
      if (std::isnan(b.y)) b.y = 0;
    }
    if (!(b == n.box)) {
      n.box = b;
      n.paintDirty = true;
    }
    // Yoga may skip measuring, for instance when it reuses a cached size. The text is then set
    // here if its content is new, it was never set, or its width moved, say from 200 to 180.
    if (n.type == "text" && !n.measuredThisPass && (n.contentDirty || !n.measuredOnce || n.textW != b.w)) {
      n.textW = std::max(1.0f, b.w);
      setText(n);
    }
    if (n.type == "text") n.measuredOnce = true;
    n.contentDirty = false;
    for (auto& c : n.children) read(*c);
    // This follows the children so that their new boxes are in place. Testing n.scroll as well
    // keeps updating a node that has scroll state but no longer asks to scroll.
    if (kw(n, P::Overflow) == "scroll" || n.scroll) updateScroll(n);
  };
  read(*root);
}

}  // namespace jamboree::decl
