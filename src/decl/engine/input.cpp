// Pointer input on UI nodes: taps with press feedback, holds, hovers,
// slides and swipes, and the vertical scroll containers (drag, fling, wheel,
// resting point, scroll bar).
#include <algorithm>
#include <cmath>

#include "decl/css/easing.hpp"
#include "decl/css/registry.hpp"
#include "decl/engine/detail.hpp"

namespace jamboree::decl {
namespace {

using P = css::Prop;
constexpr double kPressMin = 0.13;       // a quick tap is still seen to go in
constexpr float kDragStart = 8;          // design pixels before a press becomes a scroll drag
constexpr float kSwipeMin = 36;          // design pixels
constexpr double kFlingWindow = 0.08;    // seconds since the last move
constexpr double kFlingStop = 20;        // design pixels a second
constexpr double kFlingDecay = 0.03;     // velocity kept after a second
// The share of the remaining distance left after one second, so the easing doesn't depend on the
// frame rate. In a 0.016 s frame the wheel value covers about 28 percent of the gap, the quick one
// about 8 percent.
constexpr double kWheelEase = 1e-9, kQuickEase = 0.004;

const std::string& kw(const UiNode& n, P p) { return n.shown.values[p].text; }

// Content up to half a pixel taller than the box doesn't count as scrollable.
bool overflows(const UiNode& n) { return n.scroll && n.scroll->content > n.box.h + 0.5; }
double maxOffset(const UiNode& n) { return std::max(0.0, n.scroll->content - n.box.h); }

// Design pixels per input unit at a node (the inverse of its on-screen scale).
float unitsPerPixel(const render::Node& el) {
  const render::Matrix m = el.worldTransform();
  // A node shown at scale 2 gives 0.5, so a pointer move of 10 units scrolls 5 design pixels. A
  // scale of zero falls back to 1 instead of dividing by it.
  const float sy = std::hypot(m.b, m.d);
  return sy > 0 ? 1 / sy : 1;
}

bool interactive(const UiNode& n) { return n.handlers.tap || n.handlers.hold || n.handlers.slide; }

}  // namespace

// The order of the tests is the priority: a node with both tap and swipe shows the pointer.
const char* cursorFor(const Handlers& h) {
  if (!h.any()) return "";
  if (h.tap) return "pointer";
  if (h.swipe) return "grab";
  if (h.hover) return "help";
  return "pointer";
}

namespace {

}  // namespace

// The classes must stay sorted, because the binary search relies on it; inserting at the found
// place keeps them so. An unchanged state queues no restyle.
void Ui::Impl::setPseudo(UiNode& n, const char* pseudo, bool on) {
  auto it = std::lower_bound(n.classes.begin(), n.classes.end(), std::string(pseudo));
  const bool has = it != n.classes.end() && *it == pseudo;
  if (has == on) return;
  if (on) n.classes.insert(it, pseudo);
  else n.classes.erase(it);
  queueRestyle(n);
}

// The input state refers to nodes by raw pointer, so this must run before a node is destroyed;
// otherwise a due release or a running hold would reach into freed memory.
void Ui::Impl::forget(UiNode& n) {
  auto& in = input;
  in.pressedAt.erase(&n);
  in.releaseAt.erase(&n);
  in.swipes.erase(&n);
  if (in.holding == &n) in.holding = nullptr;
  if (in.holdFired == &n) in.holdFired = nullptr;
  if (in.sliding == &n) in.sliding = nullptr;
  if (in.pressed == &n) in.pressed = nullptr;
  if (in.drag && in.drag->node == &n) in.drag.reset();
}

// Ends the pressed look, but not before kPressMin has passed: a press at 2.00 let go at 2.05 is
// only scheduled here, and inputTick ends it at 2.13. A node with no recorded press counts as
// pressed long ago and is released at once.
void Ui::Impl::release(UiNode& n) {
  auto it = input.pressedAt.find(&n);
  const double at = it == input.pressedAt.end() ? -1e9 : it->second;
  if (input.holding == &n) input.holding = nullptr;
  if (clock - at >= kPressMin) {
    input.releaseAt.erase(&n);
    setPseudo(n, ":pressed", false);
  } else {
    input.releaseAt[&n] = at + kPressMin;
  }
}

void Ui::Impl::press(UiNode& n, const render::InputEvent& e) {
  setPseudo(n, ":pressed", true);
  input.pressedAt[&n] = clock;
  // Cancels the delayed release of an earlier quick tap, which would otherwise end this press too
  // soon.
  input.releaseAt.erase(&n);
  input.holdFired = nullptr;
  input.dragTookOver = false;
  input.swallowTap = false;  // a new gesture: an earlier swipe swallows nothing more
  input.pressed = &n;
  if (n.handlers.hold) {
    input.holding = &n;
    input.held = 0;
  }
  // A slide reports from the first touch, as a fraction of the hit width: x 50 of 200 gives 0.25.
  // The width is taken as at least 1, so an empty hit area doesn't divide by zero.
  if (n.handlers.slide) {
    input.sliding = &n;
    const render::Point p = e.local(*n.el);
    (*n.handlers.slide)(Gesture{false, std::clamp(p.x / std::max(1.0f, n.hit.width), 0.0f, 1.0f), {}});
  }
}

void Ui::Impl::unwire(UiNode& n) {
  for (int id : n.wiring) n.el->off(id);
  n.wiring.clear();
  n.wired = false;
}

void Ui::Impl::wire(UiNode& n) {
  // Drops the old listeners first, so wiring a node again doesn't run its handlers twice.
  unwire(n);
  n.wired = true;
  n.wiredSwipe = static_cast<bool>(n.handlers.swipe);
  auto& el = *n.el;
  UiNode* node = &n;
  // Scroll containers and swipes listen whatever their handlers.
  // A handler may re-render and destroy nodes further up the event's path.
  const auto gone = [this](const render::InputEvent& e, UiNode* node) {
    // Compares only the pointer values and never follows node, which may already be destroyed when
    // the event gets here.
    auto it = byEl.find(e.currentTarget);
    return it == byEl.end() || it->second != node;
  };
  n.wiring.push_back(el.on("pointerdown", [this, node, gone](render::InputEvent& e) {
    if (gone(e, node)) return;
    // Recorded before the test for the innermost interactive node, so a swipe can start on a
    // button inside this one.
    if (node->handlers.swipe) {
      const render::Point p = e.local(*node->el);
      input.swipes[node] = SwipeStart{e.pointer, p.x, p.y};
      input.swallowTap = false;
    }
    if (overflows(*node)) {
      // Scroll drag or bar drag.
      auto& s = *node->scroll;
      // Touching the container stops a running fling, wheel move or glide where it is.
      s.v = 0;
      s.goal.reset();
      s.glide.reset();
      Drag d;
      d.pointer = e.pointer;
      d.node = node;
      d.startY = d.lastY = e.y;
      d.startOffset = s.y;
      d.lastTime = clock;
      const render::Point p = e.local(*node->el);
      const bool mouse = o.mouse && o.mouse();
      const float x0 = node->box.w - 16;
      if (s.thumbLen > 0 && p.x >= x0 && p.x <= node->box.w + 2) {
        const bool onThumb = p.y >= s.thumbTop - 8 && p.y <= s.thumbTop + s.thumbLen + 8;
        // A touch on the track beside the thumb is not a bar drag and goes on as an ordinary
        // scroll drag.
        if (onThumb || mouse) {
          d.bar = true;
          d.moved = true;
          // Content pixels per pixel of thumb travel: content 1000 in a box of 400 with a thumb of
          // 160 gives 600 / 240 = 2.5.
          d.rate = (s.content - node->box.h) / std::max(1.0, static_cast<double>(node->box.h - s.thumbLen));
          if (!onThumb) {
            // A mouse on the track: the thumb's centre jumps to the pointer.
            const double top = std::clamp(static_cast<double>(p.y) - s.thumbLen / 2, 0.0,
                                          static_cast<double>(node->box.h - s.thumbLen));
            s.y = std::clamp(top * d.rate, 0.0, maxOffset(*node));
            d.startOffset = s.y;
          }
          // A node further in may already hold the press; the bar takes the gesture over, ends
          // that press and its hold, and blocks the tap.
          input.dragTookOver = true;
          if (input.pressed) release(*input.pressed);
          input.holding = nullptr;
        }
      }
      input.drag = d;
    }
    if (!interactive(*node)) return;
    // Only the innermost interactive node takes the press.
    for (render::Node* t = e.target; t && t != node->el.get(); t = t->parent()) {
      auto it = byEl.find(t);
      if (it != byEl.end() && interactive(*it->second)) return;
    }
    // press() would clear dragTookOver, and the bar drag could then end in a tap.
    if (input.drag && input.drag->bar) return;
    press(*node, e);
  }));
  n.wiring.push_back(el.on("pointermove", [this, node, gone](render::InputEvent& e) {
    if (gone(e, node)) return;
    if (input.sliding == node && node->handlers.slide) {
      const render::Point p = e.local(*node->el);
      (*node->handlers.slide)(Gesture{false, std::clamp(p.x / std::max(1.0f, node->hit.width), 0.0f, 1.0f), {}});
    }
    if (!input.drag || input.drag->node != node) return;
    Drag& d = *input.drag;
    auto& s = *node->scroll;
    const float k = unitsPerPixel(*node->el);
    if (d.bar) {
      // The thumb follows the pointer, so the offset grows as the pointer goes down, opposite to
      // the content drag below.
      s.y = std::clamp(d.startOffset + (e.y - d.startY) * k * d.rate, 0.0, maxOffset(*node));
      return;
    }
    if (!d.moved) {
      const float dy = e.y - d.startY;
      if (std::abs(dy) * k < kDragStart) return;
      d.moved = true;
      input.dragTookOver = true;
      if (input.pressed) release(*input.pressed);
      input.holding = nullptr;
      // Moves the start by the threshold so the content doesn't jump when the drag begins. At
      // scale 1, a start of 100 and a pointer at 110 make the start 108, and the content moves 2
      // pixels, not 10.
      d.startY += (dy > 0 ? kDragStart : -kDragStart) / k;
    }
    s.y = std::clamp(d.startOffset - (e.y - d.startY) * k, 0.0, maxOffset(*node));
    const double dt = std::max(0.001, clock - d.lastTime);
    // Smooths the speed, 0.6 new to 0.4 old; moving the pointer up gives a positive speed, as it
    // raises the offset. The time step is at least 1 ms because several moves can share one clock
    // value.
    d.velocity = -(e.y - d.lastY) * k / dt * 0.6 + d.velocity * 0.4;
    d.lastY = e.y;
    d.lastTime = clock;
  }));
  auto up = [this, node, gone](render::InputEvent& e) {
    if (gone(e, node)) return;
    if (input.sliding == node) input.sliding = nullptr;
    if (auto it = input.swipes.find(node); it != input.swipes.end() && it->second.pointer == e.pointer) {
      const render::Point p = e.local(*node->el);
      const float dx = p.x - it->second.x, dy = p.y - it->second.y;
      input.swipes.erase(it);
      // The move must be clearly sideways: dx 40 with dy 30 passes (37.5), with dy 35 it doesn't
      // (43.75).
      if (std::abs(dx) >= kSwipeMin && std::abs(dx) >= 1.25f * std::abs(dy) && node->handlers.swipe) {
        // Stops the same gesture from also firing a tap; the next press or swipe start clears it.
        input.swallowTap = true;
        (*node->handlers.swipe)(Gesture{false, 0, dx < 0 ? "left" : "right"});
      }
    }
    if (input.drag && input.drag->node == node) {
      const Drag d = *input.drag;
      input.drag.reset();
      // Flings only if the pointer was still moving when lifted; a pause of 0.08 s or more before
      // letting go leaves the content where it is.
      if (!d.bar && d.moved && clock - d.lastTime < kFlingWindow) node->scroll->v = d.velocity;
    }
    if (input.pressedAt.count(node)) release(*node);
  };
  n.wiring.push_back(el.on("pointerup", up));
  n.wiring.push_back(el.on("pointerupoutside", up));
  n.wiring.push_back(el.on("pointerout", [this, node, gone](render::InputEvent& e) {
    if (gone(e, node)) return;
    // A slide keeps its press when the pointer leaves the node, and a release already scheduled
    // keeps its time.
    if (input.sliding != node && input.pressedAt.count(node) && !input.releaseAt.count(node)) release(*node);
    if (node->handlers.hover || node->handlers.tap) {
      setPseudo(*node, ":hover", false);
      if (node->handlers.hover) (*node->handlers.hover)(Gesture{false, 0, {}});
    }
  }));
  n.wiring.push_back(el.on("pointerover", [this, node, gone](render::InputEvent& e) {
    if (gone(e, node)) return;
    if (node->handlers.hover || node->handlers.tap) {
      setPseudo(*node, ":hover", true);
      if (node->handlers.hover) (*node->handlers.hover)(Gesture{true, 0, {}});
    }
  }));
  n.wiring.push_back(el.on("tap", [this, node, gone](render::InputEvent& e) {
    if (gone(e, node)) return;
    if (!node->handlers.tap) return;
    e.stopPropagation();
    // This tap is the end of a press whose hold has already fired, so it is used up here.
    // Propagation was stopped above, so an outer tap handler doesn't get it either.
    if (input.holdFired == node) {
      input.holdFired = nullptr;
      return;
    }
    if (input.dragTookOver || input.swallowTap) return;
    release(*node);
    if (o.onTap) o.onTap(kw(*node, P::TapSound));
    Handler h = node->handlers.tap;  // the handler may re-render and replace it
    (*h)(Gesture{});
  }));
  n.wiring.push_back(el.on("wheel", [node, gone](render::InputEvent& e) {
    if (gone(e, node)) return;
    if (!overflows(*node)) return;
    e.stopPropagation();
    auto& s = *node->scroll;
    // Adds to a wheel goal still under way, so three quick steps of 100 from 0 aim at 300 and not
    // at 100 past wherever the easing has got to.
    const double from = s.goal && s.wheel ? *s.goal : s.y;
    s.goal = std::clamp(from + e.dy * unitsPerPixel(*node->el), 0.0, maxOffset(*node));
    s.wheel = true;
    s.v = 0;
    s.glide.reset();
  }));
  el.cursor = cursorFor(n.handlers);
  // The hit rectangle comes with painting.
  n.paintDirty = true;
}

// Returns false when a hold handler has removed or hidden the UI, in which case the caller must
// not go on with this tree.
bool Ui::Impl::inputTick(double dt) {
  // Releases that are due (and those of nodes gone).
  for (auto it = input.releaseAt.begin(); it != input.releaseAt.end();) {
    if (it->second <= clock + 1e-9) {
      UiNode* n = it->first;
      it = input.releaseAt.erase(it);
      setPseudo(*n, ":pressed", false);
    } else ++it;
  }
  if (UiNode* h = input.holding) {
    input.held += dt;
    const double delay = h->shown.values.empty() ? 0.6 : h->shown.values[P::HoldDelay].v[0];
    if (input.held >= (std::isnan(delay) ? 0.6 : delay)) {
      // The hold state is settled before the handler runs, because the handler may destroy the
      // node. Clearing holding makes the hold fire once per press, and holdFired swallows the tap
      // that ends it.
      input.holding = nullptr;
      input.holdFired = h;
      input.releaseAt.erase(h);
      setPseudo(*h, ":pressed", false);
      Handler fn = h->handlers.hold;
      if (fn) (*fn)(Gesture{});
      if (!root || hidden()) return false;
    }
  }
  return true;
}

// Needs the boxes of the node and its children to be laid out already, since the content height
// comes from them. When overflow is no longer scroll, it takes down the bar, the clip and the
// scroll state.
void Ui::Impl::updateScroll(UiNode& n) {
  if (kw(n, P::Overflow) != "scroll") {
    if (n.scroll) {
      if (n.scroll->bar) n.scroll->bar->removeFromParent();
      n.scroll.reset();
      scrollers.erase(&n);
      n.el->clipped = false;
      for (auto& c : n.children) c->paintDirty = true;
    }
    return;
  }
  if (!n.scroll) {
    n.scroll = std::make_unique<Scroll>();
    scrollers.insert(&n);
  }
  auto& s = *n.scroll;
  double bottom = 0;
  for (auto& c : n.children)
    if (kw(*c, P::Display) != "none") bottom = std::max(bottom, static_cast<double>(c->box.y + c->box.h));
  s.content = bottom + n.shown.values[P::Padding].v[2];
  // Returns before homeKey is stored, so a resting point still takes effect once the content grows
  // past the box.
  if (!overflows(n)) {
    s.y = 0;
    s.goal.reset();
    s.glide.reset();
    s.v = 0;
    n.el->clipped = false;
    if (s.bar) s.bar->visible = false;
    return;
  }
  const float m = static_cast<float>(std::max(0.0, n.shown.values[P::OverflowClipMargin].v[0]));
  n.el->clipped = true;
  n.el->clip = {-m, -m, n.box.w + 2 * m, n.box.h + 2 * m};
  // The content may have shrunk since the last layout, so the offset and a pending goal are
  // brought back into range.
  s.y = std::clamp(s.y, 0.0, maxOffset(n));
  if (s.goal) s.goal = std::min(*s.goal, maxOffset(n));
  // The resting point named by scroll-home and scroll-reach.
  const double home = n.shown.values[P::ScrollHome].v[0], reach = n.shown.values[P::ScrollReach].v[0];
  const std::string& glide = kw(n, P::ScrollGlide);
  const std::string key = css::shortNumber(home) + "|" + css::shortNumber(reach) + "|" + glide;
  // Only a change in these styles moves the container to its resting point; other layouts leave
  // the user's position alone. Negative values mean not set. With content 1000 in a box of 400,
  // home 100 gives 600 - 100 = 500, and reach 700 lowers that to 1000 - 700 = 300.
  if (key != s.homeKey && (home >= 0 || reach >= 0)) {
    double rest = home >= 0 ? maxOffset(n) - home : s.y;
    if (reach >= 0) rest = std::min(rest, s.content - reach);
    rest = std::clamp(rest, 0.0, maxOffset(n));
    // The first resting point is taken at once, without motion; later ones are animated towards.
    if (!s.homed) {
      s.y = rest;
      s.homed = true;
    } else {
      s.goal = rest;
      s.wheel = false;
      double duration = 0;
      std::string easing = "ease";
      if (!glide.empty() && glide != "none") {
        std::string first = glide.substr(0, glide.find(' '));
        duration = css::parseTime(first);
        if (glide.find(' ') != std::string::npos) easing = glide.substr(glide.find(' ') + 1);
      }
      // Without a usable duration the goal is approached with the quick easing in moveScrolls.
      if (duration > 0 && !std::isnan(duration)) s.glide = Glide{s.y, 0, duration, easing};
      else s.glide.reset();
    }
  }
  s.homeKey = key;
}

// Advances each overflowing container by one frame and tells whether an offset changed. A goal
// comes before a fling, and a container being dragged is left to the pointer.
bool Ui::Impl::moveScrolls(double dt) {
  bool moved = false;
  const auto walk = [&](UiNode& n) {
    if (n.scroll && overflows(n) && !(input.drag && input.drag->node == &n)) {
      auto& s = *n.scroll;
      const double before = s.y, max = maxOffset(n);
      if (s.goal) {
        if (s.glide) {
          s.glide->elapsed += dt;
          const double t = std::min(1.0, s.glide->elapsed / s.glide->duration);
          s.y = s.glide->from + (*s.goal - s.glide->from) * css::ease(css::parseEasing(s.glide->easing), t);
          if (t >= 1) {
            // Lands exactly on the goal, so no rounding error is left behind.
            s.y = *s.goal;
            s.goal.reset();
            s.glide.reset();
          }
        } else {
          const double b = s.wheel ? kWheelEase : kQuickEase;
          s.y += (*s.goal - s.y) * (1 - std::pow(b, dt));
          if (std::abs(*s.goal - s.y) < 0.5) {
            s.y = *s.goal;
            s.goal.reset();
          }
        }
      } else if (s.v != 0) {
        s.y += s.v * dt;
        s.v *= std::pow(kFlingDecay, dt);
        if (std::abs(s.v) < kFlingStop) s.v = 0;
      }
      if (s.y <= 0 || s.y >= max) {
        if (s.y < 0 || s.y > max) s.v = 0;
        s.y = std::clamp(s.y, 0.0, max);
      }
      if (s.y != before) moved = true;
    }
    // Drags change the offset between frames, so they are noticed by comparing it with the one
    // last drawn.
    if (input.drag && input.drag->node == &n && n.scroll && n.scroll->y != n.scroll->drawnY) moved = true;
    if (n.scroll) n.scroll->drawnY = n.scroll->y;
  };
  for (UiNode* n : scrollers) walk(*n);
  return moved;
}

void Ui::Impl::drawScrollBar(UiNode& n) {
  auto& s = *n.scroll;
  const auto thumb = n.shown.values[P::ScrollbarColor];
  const auto track = n.shown.values[P::ScrollbarTrackColor];
  if (!overflows(n) || thumb.none) {
    if (s.bar) s.bar->visible = false;
    // A length of zero also switches off the bar's hit area in the pointerdown listener.
    s.thumbLen = 0;
    return;
  }
  const float h = n.box.h, w = n.box.w;
  const double max = maxOffset(n);
  // The thumb takes the visible share of the track, but at least 28 pixels: a box of 400 with
  // content 1000 gives 160, and at offset 300 of 600 its top is at 0.5 * 240 = 120.
  s.thumbLen = static_cast<float>(std::max(28.0, h * h / s.content));
  s.thumbTop = static_cast<float>(max > 0 ? s.y / max * (h - s.thumbLen) : 0);
  const std::string key = css::shortNumber(w) + "x" + css::shortNumber(h) + "|" + css::shortNumber(s.content) + "|" +
                          css::shortNumber(s.y) + "|" + css::formatValue(thumb) + css::formatValue(track);
  if (!s.bar) {
    s.bar = std::make_shared<render::Graphics>();
    s.bar->eventMode = render::EventMode::none;
    placeChildren(n);
  }
  s.bar->visible = true;
  // The key covers everything the drawing depends on. It is tested after the bar is made visible,
  // since a hidden bar may come back with the same key.
  if (key == s.barKey) return;
  s.barKey = key;
  auto& g = *s.bar;
  g.clear();
  const float x0 = w - 7, top = s.thumbTop, len = s.thumbLen;
  const std::uint32_t trackRgb = track.none ? 0x1e0f0a : track.rgb;
  g.roundRect(x0 + 1, 1, 4, h - 2, 2).fill(trackRgb, 0.35f);
  g.roundRect(x0, top, 6, len, 3).fill(thumb.rgb, 0.9f);
  g.roundRect(x0, top, 6, len, 3).stroke({1, trackRgb, 0.8f, 0.5f});
  g.moveTo(x0 + 1.5f, top + 3).lineTo(x0 + 1.5f, top + len - 3).stroke({1, 0xffffff, 0.35f, 0.5f});
  g.circle(x0 + 3, top + 4, 1.1f).fill(trackRgb, 0.7f);
  g.circle(x0 + 3, top + len - 4, 1.1f).fill(trackRgb, 0.7f);
  const float mid = top + len / 2;
  for (float dy : {-3.0f, 0.0f, 3.0f}) g.rect(x0 + 1.5f, mid + dy - 0.5f, 3, 1).fill(trackRgb, 0.55f);
}

bool Ui::scrollPage(int direction) {
  Impl& m = *impl_;
  if (!m.root || !m.container->visible) return false;
  UiNode* best = nullptr;
  float area = -1;
  // Looks for the overflowing container with the largest box; an invisible node is skipped with
  // everything below it.
  std::function<void(UiNode&)> walk = [&](UiNode& n) {
    if (n.el && !n.el->visible) return;
    if (overflows(n) && n.box.w * n.box.h > area) {
      best = &n;
      area = n.box.w * n.box.h;
    }
    for (auto& c : n.children) walk(*c);
  };
  walk(*m.root);
  if (!best) return false;
  auto& s = *best->scroll;
  // Starts from a pending goal, so repeated calls add up. One page is 80 percent of the box, 320
  // pixels for a box of 400, which keeps some of the old content in view.
  s.goal = std::clamp((s.goal ? *s.goal : s.y) + direction * 0.8 * best->box.h, 0.0, maxOffset(*best));
  s.wheel = false;
  s.glide.reset();
  s.v = 0;
  return true;
}

}  // namespace jamboree::decl
