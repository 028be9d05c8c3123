// Painting nodes: backgrounds, nine-slice art, glows, placement, hit
// rectangles, filters, clips and custom elements; only what changed is drawn
// again, and a still screen draws nothing.
#include <cmath>
#include <numbers>
#include <sstream>

#include "decl/css/registry.hpp"
#include "decl/engine/detail.hpp"
#include "decl/engine/elements.hpp"
#include "decl/engine/error.hpp"
#include "decl/engine/panel_art.hpp"
#include "view/render/filter.hpp"

namespace jamboree::decl {
namespace {

using P = css::Prop;

// An unset number arrives as NaN and becomes 0, so the comparisons and sums below stay valid.
double num(const UiNode& n, P p) {
  const double v = n.shown.values[p].v[0];
  return std::isnan(v) ? 0 : v;
}
const std::string& kw(const UiNode& n, P p) { return n.shown.values[p].text; }
// No colour is kept apart from black, whose value is 0.
std::optional<std::uint32_t> col(const UiNode& n, P p) {
  const css::Value& v = n.shown.values[p];
  if (v.none) return std::nullopt;
  return v.rgb;
}

// The separator stops neighbours from running together, as 1 then 23 and 12 then 3 would.
void appendValue(std::string& key, const css::Value& v) {
  key += css::formatValue(v);
  key += '|';
}

}  // namespace

// Draws one of three looks: tinted nine-slice art, a plain rectangle, or a rounded, faded or
// translucent shape. Art wins, and the rounded look's properties are then ignored. All of it uses
// the bled rectangle, not the layout box.
void Ui::Impl::drawBackground(UiNode& n) {
  const float w = n.box.w, h = n.box.h;
  const auto fillColor = col(n, P::BackgroundColor);
  const auto borderColor = col(n, P::BorderColor);
  const double borderWidth = num(n, P::BorderWidth);
  const std::string& artText = kw(n, P::PanelArt);
  const auto fade = colorOf(n, ids.backgroundFade);
  const double opacity = numberOr(n, ids.backgroundOpacity, 1);
  const double radius = numberOr(n, ids.cornerRadius, 0);
  const render::Rect e = n.bleedRect;  // the box grown by edge bleed

  // The key gathers what the drawing depends on, and an equal key skips the work. A new style that
  // affects the background has to be added here, or changing it alone won't redraw anything.
  std::string key = std::to_string(w) + "x" + std::to_string(h) + "@" + std::to_string(e.x) + "," +
                    std::to_string(e.y) + "," + std::to_string(e.width) + "," + std::to_string(e.height) + "|";
  appendValue(key, n.shown.values[P::BackgroundColor]);
  appendValue(key, n.shown.values[P::BorderColor]);
  appendValue(key, n.shown.values[P::BorderWidth]);
  key += artText + "|";
  if (ids.backgroundFade >= 0) appendValue(key, shownOf(n, ids.backgroundFade));
  if (ids.backgroundOpacity >= 0) appendValue(key, shownOf(n, ids.backgroundOpacity));
  if (ids.cornerRadius >= 0) appendValue(key, shownOf(n, ids.cornerRadius));
  if (key == n.bgKey) return;
  n.bgKey = key;

  auto& g = *n.bg;
  g.clear();
  const bool hasArt = !artText.empty() && artText != "none";
  if (hasArt) {
    const PanelArt a = parsePanelArt(artText);
    if (!n.art) {
      n.art = std::make_shared<render::NineSlice>();
      // New art has to be put into the scene at its place among the node's children, over the
      // background.
      placeChildren(n);
    }
    n.art->texture = o.texture ? o.texture(a.name) : nullptr;
    n.art->top = a.top;
    n.art->right = a.right;
    n.art->bottom = a.bottom;
    n.art->left = a.left;
    n.art->x = e.x;
    n.art->y = e.y;
    // The size is divided by the scale because the node is scaled up again: 300 wide at scale 2 is
    // laid out as 150 and drawn as 300, with borders twice as thick.
    n.art->width = e.width / a.scale;
    n.art->height = e.height / a.scale;
    n.art->scaleX = n.art->scaleY = a.scale;
    // The fill colour tints the art, and white leaves its colours as they are.
    n.art->tint = fillColor.value_or(0xffffff);
    n.art->visible = true;
  } else {
    // The art node is hidden and kept for a later return.
    if (n.art) n.art->visible = false;
    if (fillColor) g.rect(e.x, e.y, e.width, e.height).fill(*fillColor);
  }
  const bool border = borderColor && borderWidth > 0;
  const bool rounded = !hasArt && (radius > 0 || fade || opacity < 1);
  if (rounded) {
    // Drops the square fill drawn just above, which would show behind the rounded corners.
    g.clear();
    if (fillColor) {
      g.roundRect(e.x, e.y, e.width, e.height, static_cast<float>(radius));
      if (fade)
        g.fill(render::FillStyle::linear(0, e.y, 0, e.y + e.height,
                                         {{0, *fillColor, static_cast<float>(opacity)},
                                          {1, *fade, static_cast<float>(opacity)}}));
      else g.fill(*fillColor, static_cast<float>(opacity));
    }
    if (border)
      g.roundRect(e.x, e.y, e.width, e.height, static_cast<float>(radius))
          .stroke({static_cast<float>(borderWidth), *borderColor, 1, 0});
  } else if (border) {
    g.rect(e.x, e.y, e.width, e.height).stroke({static_cast<float>(borderWidth), *borderColor, 1, 0});
  }
}

// Builds a soft glow from six stacked white rounded rectangles. Each is faint, but they overlap
// most next to the box, so the glow fades outwards. Colour comes from the tint and small size
// changes from scaling, so animating either seldom rebuilds the shapes.
void Ui::Impl::drawGlow(UiNode& n) {
  const auto color = colorOf(n, ids.glowColor);
  const double size = numberOr(n, ids.glowSize, 0);
  const bool hasArt = !kw(n, P::PanelArt).empty() && kw(n, P::PanelArt) != "none";
  if (!color || size <= 0 || hasArt || !n.container()) {
    if (!n.under.empty()) {
      for (auto& l : n.under) l->removeFromParent();
      n.under.clear();
      n.glowKey.clear();
    }
    return;
  }
  const double radius = numberOr(n, ids.cornerRadius, 0);
  const std::string key = std::to_string(n.box.w) + "x" + std::to_string(n.box.h) + "r" + std::to_string(radius);
  // A glow built for size 12 is rescaled between 6 and 24 and rebuilt beyond that, which limits
  // how far the scaling distorts the corners.
  const bool rebuild = key != n.glowKey || size > n.glowBuiltFor * 2 || size < n.glowBuiltFor / 2 || n.under.empty();
  if (rebuild) {
    for (auto& l : n.under) l->removeFromParent();
    n.under.clear();
    // The widest layer comes first: size 12 gives margins of 12, 10, 8, 6, 4 and 2.
    for (int k = 6; k >= 1; --k) {
      auto g = std::make_shared<render::Graphics>();
      const float grow = static_cast<float>(size * k / 6);
      g->roundRect(-grow, -grow, n.box.w + 2 * grow, n.box.h + 2 * grow, static_cast<float>(radius) + grow)
          .fill(0xffffff, 0.07f);
      n.under.push_back(g);
    }
    n.glowKey = key;
    n.glowBuiltFor = static_cast<float>(size);
    placeChildren(n);
  }
  // Rescale the layers to the glow size they show now.
  const float ratio = static_cast<float>(size / n.glowBuiltFor);
  for (std::size_t i = 0; i < n.under.size(); ++i) {
    auto& g = n.under[i];
    // Recovers the margin this layer was built with; index 0 is the outermost, with the full size.
    const float grow = n.glowBuiltFor * static_cast<float>(6 - i) / 6;
    // For a box 100 wide built at 12 and now showing 18, the outer layer scales by (100 + 36) /
    // (100 + 24), about 1.10.
    const float sx = (n.box.w + 2 * grow * ratio) / (n.box.w + 2 * grow);
    const float sy = (n.box.h + 2 * grow * ratio) / (n.box.h + 2 * grow);
    // Pivot and position both sit at the box's centre, so scaling widens the glow evenly on both
    // sides.
    g->pivotX = n.box.w / 2;
    g->pivotY = n.box.h / 2;
    g->x = n.box.w / 2;
    g->y = n.box.h / 2;
    g->scaleX = sx;
    g->scaleY = sy;
    g->tint = *color;
  }
}

// Rebuilds the node's filter list when its key changes. Blur enters the key with its exact amount,
// but sepia and greyscale only as on or off, because their filters run at full strength whatever
// the value.
void Ui::Impl::applyFilters(UiNode& n) {
  std::string key;
  const double blur = numberOr(n, ids.blur, 0), sepia = numberOr(n, ids.sepia, 0),
               grey = numberOr(n, ids.grayscale, 0);
  const auto silhouette = colorOf(n, ids.silhouette);
  const auto ink = colorOf(n, ids.inkOutline);
  // A sprite may show its silhouette baked into a texture instead of filtered each frame.
  const bool bake = silhouette && n.type == "sprite" && numberOr(n, ids.silhouetteBake, 0) > 0 && o.silhouette &&
                    n.texture && !n.texture->empty();
  key = std::to_string(blur) + "|" + std::to_string(sepia > 0) + "|" + std::to_string(grey > 0) + "|" +
        (silhouette ? std::to_string(*silhouette) : "-") + "|" + (ink ? std::to_string(*ink) : "-") +
        (bake ? "|baked" : "");
  if (key == n.filterKey) return;
  n.filterKey = key;
  n.el->filters.clear();
  // Testing n.baked as well restores the plain texture once baking ends.
  if (n.type == "sprite" && (bake || n.baked)) {
    auto* s = static_cast<render::Sprite*>(n.el.get());
    s->texture = bake ? o.silhouette(*n.texture, *silhouette) : (o.texture ? o.texture(*n.texture) : nullptr);
    n.baked = bake;
  }
  if (silhouette && !bake) {
    auto f = std::make_shared<render::ColorMatrixFilter>();
    const float r = ((*silhouette >> 16) & 255) / 255.0f, g = ((*silhouette >> 8) & 255) / 255.0f,
                b = (*silhouette & 255) / 255.0f;
    // Four rows of five: the colour rows ignore the source and output their last number, while the
    // alpha row keeps the source's alpha. Silhouette 0xff8000 gives 1, about 0.5, and 0.
    f->matrix = {0, 0, 0, 0, r, 0, 0, 0, 0, g, 0, 0, 0, 0, b, 0, 0, 0, 1, 0};
    n.el->filters.push_back(f);
  }
  if (grey > 0) {
    auto f = std::make_shared<render::ColorMatrixFilter>();
    f->greyscale(1);
    n.el->filters.push_back(f);
  }
  if (sepia > 0) {
    auto f = std::make_shared<render::ColorMatrixFilter>();
    f->matrix = {0.393f, 0.769f, 0.189f, 0, 0, 0.349f, 0.686f, 0.168f, 0, 0, 0.272f, 0.534f, 0.131f, 0, 0, 0, 0, 0, 1, 0};
    n.el->filters.push_back(f);
  }
  if (blur > 0) n.el->filters.push_back(std::make_shared<render::BlurFilter>(static_cast<float>(blur), 2));
  if (ink) n.el->filters.push_back(std::make_shared<render::InkOutlineFilter>(*ink));
}

// Redraws a custom element when its properties or box size change, or when the time it asked to be
// woken at has come. The old drawing is replaced whole.
void Ui::Impl::drawCustom(UiNode& n) {
  const DrawElement* draw = customElement(n.type);
  if (!draw) return;
  std::string key = serialise(Use{"", n.props, {}}) + std::to_string(n.box.w) + "x" + std::to_string(n.box.h);
  const bool due = n.wakeAt >= 0 && n.wakeAt <= clock;
  if (key == n.customKey && !due) return;
  n.customKey = key;
  // The old request is cleared before drawing, since the drawing may make a new one through its
  // context; clearing afterwards would lose it.
  n.wakeAt = -1;
  if (n.custom) n.custom->removeFromParent();
  wakers.erase(&n);
  // A request for 0.5 at clock 10 sets wakeAt to 10.5; zero or less cancels it. The callback holds
  // the UI and the node by plain pointer, so it must not be called after either is gone.
  DrawContext ctx{reduced, clock, [this, node = &n](double s) {
                    node->wakeAt = s > 0 ? clock + s : -1;
                    if (s > 0) wakers.insert(node);
                  }};
  n.custom = (*draw)(n.props, Size{n.box.w, n.box.h}, ctx);
  // Input belongs to the node's own el, so the drawing inside takes none.
  if (n.custom) n.custom->eventMode = render::EventMode::none;
  placeChildren(n);
}

void Ui::Impl::paint(bool all) {
  if (!root) return;
  paintNode(*root, 0, all, false);
}

// Paints a node and then its children, handing down the scroll offset. The absolute position is
// set even on an unchanged node, because bleed and culling read it and an ancestor may have moved.
// It leaves out translate, scale and rotation.
void Ui::Impl::paintNode(UiNode& n, float parentScroll, bool all, bool insideScroll) {
  const float y = n.box.y - parentScroll;
  if (n.parent) {
    n.absX = n.parent->absX + n.box.x;
    n.absY = n.parent->absY + y;
  } else {
    n.absX = n.box.x;
    n.absY = n.box.y;
  }
  // Edge bleed: a panel touching a viewport edge stretches over it.
  render::Rect ext{0, 0, n.box.w, n.box.h};
  // With a left bleed of 40, a panel at x 0 gets ext.x -40 and 40 more width. Its box stays put,
  // so its children don't shift. Scrolled content is left out, as it only passes by the edge.
  if (n.container() && !insideScroll) {
    const auto& b = vp.bleed;
    if (b.left > 0 && std::abs(n.absX) < 0.5f) { ext.x -= b.left; ext.width += b.left; }
    if (b.top > 0 && std::abs(n.absY) < 0.5f) { ext.y -= b.top; ext.height += b.top; }
    if (b.right > 0 && std::abs(n.absX + n.box.w - vp.width) < 0.5f) ext.width += b.right;
    if (b.bottom > 0 && std::abs(n.absY + n.box.h - vp.height) < 0.5f) ext.height += b.bottom;
  }
  // The bled rectangle is compared too: an ancestor's move can bring the node to an edge while its
  // own box stays equal.
  const bool same = n.drawn.valid && !n.paintDirty && n.drawn.box == n.box && n.drawn.y == y &&
                    n.drawn.text == n.text && n.drawn.shown == n.shownVersion && n.bleedRect == ext;
  bool hiddenNow = false;
  if (!same) {
    ++stats.painted;
    n.bleedRect = ext;
    if (kw(n, P::Display) == "none") {
      n.el->visible = false;
      hiddenNow = true;
    } else {
      // Culling decides the visibility of a culled node, so a repaint must not show it again.
      if (!n.culled) n.el->visible = true;
      if (n.container()) drawBackground(n);
      drawGlow(n);
      const auto sc = n.shown.values[P::Scale];
      const auto tr = n.shown.values[P::Translate];
      const float rot = static_cast<float>(num(n, P::Rotate) * std::numbers::pi / 180);
      const float alpha = static_cast<float>(n.shown.values[P::Opacity].v[0]);
      auto& el = *n.el;
      if (n.type == "text") {
        float tw = 0, th = 0;
        if (auto* t = dynamic_cast<render::Text*>(&el)) {
          tw = t->width(*o.raster);
          th = t->height(*o.raster);
        } else if (auto* bt = dynamic_cast<render::BitmapText*>(&el)) {
          tw = bt->width();
          th = bt->font->lineHeight;
        }
        const std::string& align = n.shown.values[P::TextAlign].text;
        // Aligns by the room left over: a 120 wide text centred in a 200 wide box shifts by 40.
        // Its pivot at 60 then lands on the middle of the box, so scaling and rotation turn about
        // the text's centre.
        const float free = n.box.w - tw;
        const float shift = align == "center" ? free / 2 : align == "right" ? free : 0;
        el.pivotX = tw / 2;
        el.pivotY = th / 2;
        el.x = std::round(n.box.x + shift + tw / 2 + static_cast<float>(tr.v[0]));
        el.y = std::round(y + th / 2 + static_cast<float>(tr.v[1]));
        el.scaleX = static_cast<float>(sc.v[0]);
        el.scaleY = static_cast<float>(sc.v[1]);
      } else {
        el.pivotX = n.box.w / 2;
        el.pivotY = n.box.h / 2;
        el.x = std::round(n.box.x + n.box.w / 2 + static_cast<float>(tr.v[0]));
        el.y = std::round(y + n.box.h / 2 + static_cast<float>(tr.v[1]));
        el.scaleX = static_cast<float>(sc.v[0]);
        el.scaleY = static_cast<float>(sc.v[1]);
        // A sprite's anchor already centres it, so the pivot returns to 0 or the offset would
        // count twice. The image scale multiplies the styled scale.
        if (auto* s = dynamic_cast<render::Sprite*>(&el)) {
          const float k = static_cast<float>(num(n, P::ImageScale));
          s->anchorX = s->anchorY = 0.5f;
          el.pivotX = el.pivotY = 0;
          el.scaleX *= k;
          el.scaleY *= k;
        }
      }
      el.rotation = rot;
      el.alpha = std::isnan(alpha) ? 1 : alpha;
      if (ids.tint >= 0) el.tint = colorOf(n, ids.tint).value_or(0xffffff);

      // Input: a hit rectangle for nodes with handlers or pointer-events: auto.
      const bool catches = n.handlers.any() || kw(n, P::PointerEvents) == "auto" ||
                           (n.scroll && n.scroll->content > n.box.h + 0.5);
      // A node faded to almost nothing must not catch taps, even with handlers.
      if (el.alpha <= 0.01f) el.eventMode = render::EventMode::none;
      else if (catches) {
        el.eventMode = render::EventMode::statik;
        // The rectangle starts at the box's corner, but a sprite's origin is its centre and a
        // text's is its own aligned corner, so it would sit in the wrong place for them.
        if (n.type == "sprite" || n.type == "text") el.hitArea = {};
        else el.hitArea = render::HitArea::ofRect(ext);
      } else {
        // A node that stopped catching forgets its old hit rectangle, which
        // would otherwise still cut off children drawn outside it.
        el.eventMode = n.container() || n.custom ? render::EventMode::passive : render::EventMode::none;
        el.hitArea = {};
      }
      n.hit = ext;
      applyFilters(n);

      // A hidden overflow clips the subtree to the rounded box.
      if (n.container() && kw(n, P::Overflow) == "hidden") {
        const double r = numberOr(n, ids.cornerRadius, 0);
        const std::string key = std::to_string(ext.width) + "x" + std::to_string(ext.height) + "r" + std::to_string(r);
        // Square corners need only a rectangular clip. Rounded ones need a mask shape, which is
        // rebuilt when the size or radius changes or no mask is set.
        if (r <= 0) {
          el.mask.reset();
          el.clipped = true;
          el.clip = ext;
        } else if (key != n.cutKey || !el.mask) {
          el.clipped = false;
          n.cut = std::make_shared<render::Graphics>();
          n.cut->roundRect(ext.x, ext.y, ext.width, ext.height, static_cast<float>(r)).fill(0xffffff);
          el.mask = n.cut;
        }
        n.cutKey = key;
      } else if (!n.cutKey.empty()) {
        n.cutKey.clear();
        el.mask.reset();
        el.clipped = false;
      }
      if (n.scroll) drawScrollBar(n);
      const bool cache = kw(n, P::RenderCache) == "auto";
      if (cache) {
        // Walks every ancestor, since a clip or scroll box at any height rules out caching.
        for (UiNode* a = n.parent; a; a = a->parent)
          if (a->scroll || kw(*a, P::Overflow) == "hidden")
            throw DeclError("render-cache: cached branches cannot be inside a clipped ancestor; cache an unclipped "
                            "panel, such as the fixed map HUD");
      }
      el.cacheAsTexture = cache;
      // A cached ancestor would go on showing its old picture, so each one is told to draw again.
      for (UiNode* a = n.parent; a; a = a->parent)
        if (a->el->cacheAsTexture) a->el->invalidateCache();
    }
    n.drawn = Drawn{n.shownVersion, n.box, y, n.text, true};
    n.paintDirty = false;
  } else if (n.scroll) {
    // The offset can move without changing the node itself, so the bar is checked even when the
    // rest is skipped.
    drawScrollBar(n);
  }
  // Hidden subtrees aren't visited; their nodes keep their dirty flags until they show again.
  if (hiddenNow || kw(n, P::Display) == "none") return;
  // This runs for unchanged nodes too, because a wake time may have come.
  if (!isBuiltIn(n.type)) drawCustom(n);
  const float childScroll = n.scroll ? static_cast<float>(n.scroll->y) : 0;
  for (auto& c : n.children) paintNode(*c, childScroll, all, insideScroll || n.scroll != nullptr);
}

// Hides nodes that opt in and lie outside their port: the viewport, or the nearest overflowing
// scroll box around them. It relies on the absolute positions paintNode stores, so it has to run
// after painting.
void Ui::Impl::cull() {
  if (!root) return;
  struct Port {
    float x, y, w, h;
  };
  std::function<void(UiNode&, Port)> walk = [&](UiNode& n, Port port) {
    if (kw(n, P::RenderCull) == "auto" && kw(n, P::Display) != "none") {
      const float m = 32;
      // The margin of 32 keeps nodes ready just before they enter: with the port at x 0, a right
      // edge at -20 stays and one at -40 is culled.
      const bool out = n.absX + n.box.w < port.x - m || n.absX > port.x + port.w + m ||
                       n.absY + n.box.h < port.y - m || n.absY > port.y + port.h + m;
      if (out != n.culled) {
        n.culled = out;
        n.el->visible = !out;
      }
    }
    Port inner = port;
    if (n.scroll && n.scroll->content > n.box.h + 0.5) {
      const float g = static_cast<float>(num(n, P::OverflowClipMargin));
      // The scroll box replaces the outer port for its children and is widened by its clip margin
      // on all sides.
      inner = {n.absX - g, n.absY - g, n.box.w + 2 * g, n.box.h + 2 * g};
    }
    for (auto& c : n.children) walk(*c, inner);
  };
  walk(*root, Port{0, 0, vp.width, vp.height});
}

}  // namespace jamboree::decl
