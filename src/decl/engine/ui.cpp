/*
 * Keeps a tree of UiNodes in step with the elements a prefab describes, and brings it to the
 * screen frame by frame. render instantiates the prefab and creates or reconciles nodes, which
 * only queue restyles and replays and set dirty flags. tick then works those off in a fixed order:
 * input, viewport, scrolling, cascade, replays, motion, layout, paint and cull, returning early
 * when nothing is pending. Nodes are owned by their parents, while queues and sets hold raw
 * pointers that destroy must clear.
 */
#include "decl/engine/ui.hpp"

#include <algorithm>

#include "decl/css/error.hpp"
#include "decl/css/registry.hpp"
#include "decl/engine/detail.hpp"
#include "decl/engine/elements.hpp"
#include "decl/engine/error.hpp"

namespace jamboree::decl {

// Counts the scene nodes that placeChildren adds besides the children's own, so the two must
// change together.
std::size_t UiNode::decorations() const {
  return under.size() + (bg ? 1 : 0) + (art ? 1 : 0) + (custom ? 1 : 0) + (scroll && scroll->bar ? 1 : 0);
}

// Reads the shown values, which include running transitions, not the cascade's result. An id out
// of range or a NaN value gives the fallback.
double numberOr(const UiNode& n, int id, double fallback) {
  if (id < 0 || static_cast<std::size_t>(id) >= n.shown.size()) return fallback;
  const double v = n.shown.values[id].number();
  return std::isnan(v) ? fallback : v;
}

std::optional<std::uint32_t> colorOf(const UiNode& n, int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= n.shown.size()) return std::nullopt;
  const css::Value& v = n.shown.values[id];
  if (v.type != css::ValueType::Color || v.none) return std::nullopt;
  return v.rgb;
}

namespace {

std::string upper(std::string s) {
  // toupper is undefined for negative values, hence the cast through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

SharedIds sharedIds(const css::Registry& r) {
  SharedIds s;
  s.tint = r.find("tint");
  s.backgroundFade = r.find("background-fade");
  s.backgroundOpacity = r.find("background-opacity");
  s.glowColor = r.find("glow-color");
  s.glowSize = r.find("glow-size");
  s.cornerRadius = r.find("corner-radius");
  s.textGlowColor = r.find("text-glow-color");
  s.textGlowSize = r.find("text-glow-size");
  s.textFade = r.find("text-fade");
  s.silhouetteBake = r.find("silhouette-bake");
  s.silhouette = r.find("silhouette");
  s.blur = r.find("blur");
  s.sepia = r.find("sepia");
  s.inkOutline = r.find("ink-outline");
  s.grayscale = r.find("grayscale");
  return s;
}

}  // namespace

// ---- compiling

void Ui::Impl::compile() {
  // Documents and sheet are built in locals and moved in only after the type check below, so one
  // that fails to compile leaves the previous pair in use.
  Documents d = Documents::compile(documentSource);
  css::Variables v = o.variables ? o.variables() : css::Variables{};
  if (vp.touch > 0) v["--touch-size"] = css::shortNumber(vp.touch) + "px";
  css::SheetPtr s = css::compileSheet(sheetText, v, css::registry());
  for (const auto& sr : s->rules())
    for (const auto& c : sr.rule->chain) {
      // An empty type or `*` matches without naming an element. Other names must be known, so a
      // misspelt type is reported here instead of silently matching nothing.
      if (c.type.empty() || c.type == "*" || isKnownElement(c.type)) continue;
      const std::string near = css::nearName(c.type, elementNames());
      throw DeclError("rule \"" + sr.rule->sel + "\": unknown element type `" + c.type + "`; " +
                      (near.empty() ? "register it with defineElement before createUi" : "did you mean `" + near + "`?"));
    }
  docs = std::move(d);
  sheet = std::move(s);
  // Stored without the added --touch-size, because tick compares this with a plain o.variables()
  // result. Keeping `v` here would make them differ and recompile on every tick.
  vars = o.variables ? o.variables() : css::Variables{};
  ids = sharedIds(css::registry());
}

Ui::Ui(render::NodeRef container, std::string documentSource, std::string sheetText, UiOptions options)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.self = this;
  m.container = std::move(container);
  m.documentSource = std::move(documentSource);
  m.sheetText = std::move(sheetText);
  m.o = std::move(options);
  css::defineSharedProps(css::registry());
  // The viewport is read before compile, which needs its touch size for the sheet's variables.
  if (m.o.viewport) {
    m.vp = m.o.viewport();
    m.vpKnown = true;
  }
  m.reduced = m.o.reducedMotion && m.o.reducedMotion();
  m.compile();
}

// destroyRoot returns early when there is no root, so the layout is freed here as well. With a
// root freeLayout runs twice and has to accept that.
Ui::~Ui() { impl_->destroyRoot(); impl_->freeLayout(); }

// Existing nodes are restyled under the new sheet, but reload does not instantiate the prefab
// again; that is left to render.
void Ui::reload(std::string documentSource, std::string sheetText) {
  Impl& m = *impl_;
  const std::string oldDoc = m.documentSource, oldSheet = m.sheetText;
  m.documentSource = std::move(documentSource);
  m.sheetText = std::move(sheetText);
  try {
    m.compile();
  } catch (const std::exception& e) {
    // The old sources come back because tick may compile again later, for instance when the touch
    // size changes. The error goes to the hook and is not rethrown.
    m.documentSource = oldDoc;
    m.sheetText = oldSheet;
    if (m.o.error) m.o.error(e.what());
  }
  m.restyleAll = true;
  m.contentChanged = true;
  if (m.root) tick(0);
}

// ---- the node tree

void Ui::Impl::log(std::vector<std::string> parts) {
  if (!o.log) return;
  for (auto& p : parts) p = upper(p);
  o.log(parts);
}

bool Ui::Impl::hidden() const { return !container->visible; }

// The flag keeps a node from entering the queue twice.
void Ui::Impl::queueRestyle(UiNode& n) {
  if (n.restyleQueued) return;
  n.restyleQueued = true;
  restyleQueue.push_back(&n);
}

// Sets up only what depends on the element's type, then lets reconcile fill in the rest. The new
// node has no children yet, so reconcile calls back here for each described child and builds the
// whole subtree.
std::unique_ptr<UiNode> Ui::Impl::create(const Element& e, UiNode* parent) {
  auto n = std::make_unique<UiNode>();
  n->type = e.type;
  n->key = e.key;
  n->parent = parent;
  if (e.type == "text") n->el = std::make_shared<render::Text>();
  else if (e.type == "sprite") n->el = std::make_shared<render::Sprite>();
  else n->el = std::make_shared<render::Node>();
  if (n->container()) {
    n->bg = std::make_shared<render::Graphics>();
    n->el->addChild(n->bg);
  }
  n->el->eventMode = n->container() || !isBuiltIn(e.type) ? render::EventMode::passive : render::EventMode::none;
  n->el->label = e.type + "|" + e.key;
  byEl[n->el.get()] = n.get();
  queueRestyle(*n);
  reconcile(*n, e);
  return n;
}

// Takes the subtree out of the scene and out of each queue and set that holds raw pointers, since
// a later tick would follow them. Memory is released by the caller, when it drops the unique_ptr.
void Ui::Impl::destroy(UiNode& n) {
  for (auto& c : n.children) destroy(*c);
  forget(n);
  n.alive = false;
  byEl.erase(n.el.get());
  std::erase(restyleQueue, &n);
  std::erase(replayQueue, &n);
  moving.erase(&n);
  scrollers.erase(&n);
  wakers.erase(&n);
  if (n.el) n.el->removeFromParent();
}

void Ui::Impl::destroyRoot() {
  if (!root) return;
  destroy(*root);
  root.reset();
  freeLayout();
}

// Compares which kinds of handler are present, not the functions themselves. Fresh closures on
// each render therefore replace the old ones without wiring the node again.
static bool sameHandlerKinds(const Handlers& a, const Handlers& b) {
  return a.any() == b.any() && static_cast<bool>(a.swipe) == static_cast<bool>(b.swipe);
}

// Updates a node in place from its new description, comparing part by part so that unchanged parts
// cause no work. The caller must have matched type and key already.
void Ui::Impl::reconcile(UiNode& n, const Element& e) {
  // Classes: the description's plus the pseudo-classes input set.
  if (e.classes != n.literal || n.classes.empty()) {
    std::vector<std::string> cls = e.classes;
    for (const auto& c : n.classes)
      if (!c.empty() && c[0] == ':') cls.push_back(c);
    // Sorted because find uses a binary search. With ":hover" set by input, a description of
    // "button on" gives ":hover", "button", "on". Merely reordering the described classes yields
    // the same list and no restyle.
    std::sort(cls.begin(), cls.end());
    cls.erase(std::unique(cls.begin(), cls.end()), cls.end());
    if (cls != n.classes) {
      n.classes = std::move(cls);
      queueRestyle(n);
    }
    n.literal = e.classes;
  }
  if (e.style != n.style) {
    n.style = e.style;
    queueRestyle(n);
  }
  if (e.text != n.text || e.texture != n.texture || !(e.props == n.props)) {
    n.text = e.text;
    n.props = e.props;
    if (e.texture != n.texture) {
      n.texture = e.texture;
      if (n.type == "sprite") {
        auto* s = static_cast<render::Sprite*>(n.el.get());
        // Without a texture hook, or with a missing or empty name, the sprite's picture is
        // cleared.
        s->texture = n.texture && o.texture && !n.texture->empty() ? o.texture(*n.texture) : nullptr;
        n.baked = false;
        n.filterKey.clear();  // a baked silhouette follows the picture
      }
    }
    n.contentDirty = true;
    n.paintDirty = true;
    contentChanged = true;
  }
  if (e.replay != n.replay) {
    // A node not styled yet has no motion to repeat, so the new value is only stored.
    if (n.styled && !n.replayQueued) {
      n.replayQueued = true;
      replayQueue.push_back(&n);
    }
    n.replay = e.replay;
  }
  const bool rewire = !sameHandlerKinds(n.handlers, e.handlers);
  n.handlers = e.handlers;
  if (rewire || !n.wired) wire(n);
  n.el->cursor = cursorFor(n.handlers);

  // The common case: the same children in the same order.
  bool same = e.children.size() == n.children.size();
  for (std::size_t i = 0; same && i < n.children.size(); ++i)
    same = n.children[i]->type == e.children[i].type && n.children[i]->key == e.children[i].key;
  if (same) {
    for (std::size_t i = 0; i < n.children.size(); ++i) reconcile(*n.children[i], e.children[i]);
    return;
  }
  // Children by type and key, in order.
  std::multimap<std::string, std::size_t> old;
  for (std::size_t i = 0; i < n.children.size(); ++i)
    old.emplace(n.children[i]->type + "|" + n.children[i]->key, i);
  std::vector<std::unique_ptr<UiNode>> next;
  next.reserve(e.children.size());
  bool changed = e.children.size() != n.children.size();
  for (const Element& ce : e.children) {
    auto it = old.find(ce.type + "|" + ce.key);
    if (it != old.end()) {
      std::unique_ptr<UiNode> kept = std::move(n.children[it->second]);
      // Turning [a, b] into [b, a] puts b, formerly at index 1, at position 0, which counts as a
      // change though the sizes agree.
      if (it->second != next.size()) changed = true;
      old.erase(it);
      reconcile(*kept, ce);
      next.push_back(std::move(kept));
    } else {
      changed = true;
      next.push_back(create(ce, &n));
    }
  }
  // What remains in `old` matched no new element. The matched slots of n.children are null by now,
  // so only these indices may be followed. The assignment below frees the nodes.
  for (auto& [k, i] : old) destroy(*n.children[i]);
  n.children = std::move(next);
  if (changed) {
    layoutStale = true;  // rebuilt from scratch at the next layout
    contentChanged = true;
    placeChildren(n);
  }
}

// The order here is the drawing order: decorations lie beneath the children and the scroll bar on
// top. Nothing is touched when the scene already matches.
void Ui::Impl::placeChildren(UiNode& n) {
  std::vector<render::NodeRef> want;
  for (auto& g : n.under) want.push_back(g);
  if (n.bg) want.push_back(n.bg);
  if (n.art) want.push_back(n.art);
  if (n.custom) want.push_back(n.custom);
  for (auto& c : n.children) want.push_back(c->el);
  if (n.scroll && n.scroll->bar) want.push_back(n.scroll->bar);
  const auto& have = n.el->children();
  if (have.size() == want.size() && std::equal(have.begin(), have.end(), want.begin())) return;
  // `want` shares ownership, so the nodes survive being detached. `have` refers to the live child
  // list and must not be read after this.
  n.el->removeChildren();
  for (auto& w : want) n.el->addChild(w);
}

// ---- rendering

void Ui::render(const std::optional<Use>& u) {
  Impl& m = *impl_;
  if (!u) {
    // Logged before the name is cleared. Clearing it makes the next render log SHOW again, even
    // for the same prefab.
    if (m.root) m.log({"UI", m.prefab, "HIDE"});
    m.destroyRoot();
    m.prefab.clear();
    return;
  }
  // Instantiated before the tree is touched, so an error here leaves the current screen standing.
  // Only the first element becomes the root.
  std::vector<Element> els = instantiate(m.docs, *u);
  if (els.empty()) throw DeclError("use('" + u->prefab + "'): prefab \"" + u->prefab + "\" is empty; give it an element");
  const Element& e = els.front();
  // A root with another type or key cannot be updated in place, so the whole tree is rebuilt.
  if (!m.root || m.root->type != e.type || m.root->key != e.key) {
    m.destroyRoot();
    m.root = m.create(e, nullptr);
    m.container->addChild(m.root->el);
    m.restyleAll = true;
  } else {
    m.reconcile(*m.root, e);
  }
  if (u->prefab != m.prefab) m.log({"UI", u->prefab, "SHOW"});
  m.prefab = u->prefab;
  // Keeps the tick below from returning early; its zero step draws the result at once without
  // advancing the clock.
  m.contentChanged = true;
  ++m.stats.renders;
  tick(0);
}

void Ui::tick(double dt) {
  Impl& m = *impl_;
  if (!m.root) return;
  const bool reduced = m.o.reducedMotion && m.o.reducedMotion();
  if (reduced != m.reduced) {
    m.reduced = reduced;
    m.restyleAll = true;
  }
  m.clock += dt;
  // When inputTick returns false the frame ends here, before the tree is used further.
  if (!m.inputTick(dt)) return;
  if (m.o.viewport) {
    Viewport v = m.o.viewport();
    const bool touchChanged = v.touch != m.vp.touch;
    const bool sizeChanged = !m.vpKnown || !(v == m.vp);
    m.vp = v;
    m.vpKnown = true;
    css::Variables vars = m.o.variables ? m.o.variables() : css::Variables{};
    // The touch size is built into the compiled sheet as a variable, so a change needs a new
    // compile and not just a layout.
    if (touchChanged || vars != m.vars) {
      m.compile();
      m.restyleAll = true;
    }
    if (sizeChanged) m.viewportChanged = true;
  }
  const bool moved = m.moveScrolls(dt);
  bool wake = false;
  // A negative wakeAt means no wake-up is set; otherwise it is a time on this Ui's clock.
  for (UiNode* n : m.wakers)
    if (n->wakeAt >= 0 && n->wakeAt <= m.clock) wake = true;
  // Scrolls have already moved at this point and motionRunning dates from the last advanceMotion,
  // so a moving screen does not stop here.
  if (!m.restyleAll && m.restyleQueue.empty() && m.replayQueue.empty() && !m.contentChanged && !m.motionRunning &&
      !m.viewportChanged && !moved && !wake && m.viewportNode && !m.layoutStale) {
    ++m.stats.earlyReturns;
    return;
  }
  // Restyling comes first because it can start motions, which then advance in this same tick.
  // Layout follows motion since it may depend on the values just shown, and paint follows layout.
  m.restyle();
  m.replays();
  const bool layoutProp = m.advanceMotion(dt);
  const bool laidOut = layoutProp || m.contentChanged || m.viewportChanged || !m.viewportNode || m.layoutStale;
  if (laidOut) m.layout();
  m.contentChanged = false;
  m.viewportChanged = false;
  m.paint(laidOut || moved);
  m.cull();
}

bool Ui::busy() const {
  const Impl& m = *impl_;
  if (!m.root) return false;
  if (m.busyMotion || m.input.holding || m.input.drag) return true;
  // A scroller counts while it heads for a goal or still has speed.
  for (const UiNode* n : m.scrollers)
    if (n->scroll && (n->scroll->goal || std::abs(n->scroll->v) > 0)) return true;
  return false;
}

// Covers busy as well, so it is true whenever busy is.
bool Ui::looping() const { return impl_->root && (impl_->loopingMotion || busy()); }

render::Node& Ui::container() { return *impl_->container; }
UiNode* Ui::root() { return impl_->root.get(); }
const std::string& Ui::prefab() const { return impl_->prefab; }
const UiStats& Ui::stats() const { return impl_->stats; }
double Ui::clock() const { return impl_->clock; }

// Searches depth first, a parent before its children, and returns the first node that has all the
// classes. Pseudo-classes set by input count too, and an empty list gives the root.
UiNode* Ui::find(const std::vector<std::string>& classes) {
  std::function<UiNode*(UiNode&)> walk = [&](UiNode& n) -> UiNode* {
    bool all = true;
    for (const auto& c : classes)
      if (!std::binary_search(n.classes.begin(), n.classes.end(), c)) all = false;
    if (all) return &n;
    for (auto& c : n.children)
      if (UiNode* f = walk(*c)) return f;
    return nullptr;
  };
  return impl_->root ? walk(*impl_->root) : nullptr;
}

// Uses the described classes only, so a node's path does not change with input state. A title in a
// menu panel reads "/panel.menu/text.title".
std::string Ui::pathOf(const UiNode& n) {
  std::string here = "/" + n.type;
  for (const auto& c : n.literal) here += "." + c;
  return n.parent ? pathOf(*n.parent) + here : here;
}

}  // namespace jamboree::decl
