// The inside of a UI, shared by the files that style, lay out, paint and
// take input for it. Not for screens.
#pragma once
#include <map>
#include <set>
#include <unordered_map>

#include "decl/css/registry.hpp"
#include "decl/engine/document.hpp"
#include "decl/engine/ui.hpp"
#include "view/render/events.hpp"

struct YGConfig;

namespace jamboree::decl {

// Ids of the properties the shared screen code registers (-1 when absent).
struct SharedIds {
  int tint = -1, backgroundFade = -1, backgroundOpacity = -1, glowColor = -1, glowSize = -1, cornerRadius = -1,
      textGlowColor = -1, textGlowSize = -1, textFade = -1, silhouetteBake = -1, silhouette = -1, blur = -1,
      sepia = -1, inkOutline = -1, grayscale = -1;
};

struct Drag {
  int pointer = 0;
  UiNode* node = nullptr;  // the scroll container
  float startY = 0, lastY = 0;
  double startOffset = 0, lastTime = 0, velocity = 0;
  bool moved = false, bar = false;
  double rate = 1;
};

struct SwipeStart {
  int pointer = -1;
  float x = 0, y = 0;
};

struct InputState {
  std::unordered_map<UiNode*, double> pressedAt;
  std::unordered_map<UiNode*, double> releaseAt;
  UiNode* holding = nullptr;
  double held = 0;
  UiNode* holdFired = nullptr;
  UiNode* sliding = nullptr;
  std::optional<Drag> drag;
  bool dragTookOver = false;
  bool swallowTap = false;  // a swipe ended this gesture
  std::unordered_map<UiNode*, SwipeStart> swipes;
  UiNode* pressed = nullptr;  // the node of the current press
};

struct Ui::Impl {
  Ui* self = nullptr;
  render::NodeRef container;
  std::string documentSource, sheetText;
  UiOptions o;
  Documents docs;
  css::SheetPtr sheet;
  css::Variables vars;
  SharedIds ids;
  std::unique_ptr<UiNode> root;
  std::string prefab;
  Viewport vp;
  bool vpKnown = false;
  bool reduced = false;
  double clock = 0;
  UiStats stats;

  // What the next tick has to do.
  bool restyleAll = false;
  bool contentChanged = true;  // a render or content change came in
  bool viewportChanged = false;
  std::vector<UiNode*> restyleQueue;
  std::vector<UiNode*> replayQueue;
  bool motionRunning = false;   // transitions or animations advancing
  std::set<UiNode*> moving;     // nodes whose motion isn't still
  std::set<UiNode*> scrollers;  // nodes with scroll state
  std::set<UiNode*> wakers;     // custom elements that asked to be drawn again
  bool busyMotion = false, loopingMotion = false;

  // Layout.
  YGConfig* config = nullptr;
  YGNode* viewportNode = nullptr;
  bool layoutStale = false;  // a child list changed: the layout tree is rebuilt

  // Input.
  InputState input;
  std::unordered_map<render::Node*, UiNode*> byEl;

  // ---- ui.cpp
  void compile();
  void destroyRoot();
  std::unique_ptr<UiNode> create(const Element& e, UiNode* parent);
  void reconcile(UiNode& n, const Element& e);
  void destroy(UiNode& n);
  void queueRestyle(UiNode& n);
  void placeChildren(UiNode& n);
  void log(std::vector<std::string> parts);
  bool hidden() const;

  // ---- style.cpp
  void restyle();
  void restyleNode(UiNode& n, bool first);
  // Advances transitions and animations; true when a layout property changed.
  bool advanceMotion(double dt);
  void replays();
  void restyleSubtree(UiNode& n, std::vector<css::Element>& path);
  css::MotionLog motionLog(const UiNode& n);

  // ---- layout.cpp
  void layout();
  void freeLayout();
  void setText(UiNode& n);  // the text node's style for its shown values

  // ---- paint.cpp
  void paint(bool all);
  void paintNode(UiNode& n, float parentScroll, bool all, bool insideScroll);
  void drawBackground(UiNode& n);
  void drawGlow(UiNode& n);
  void applyFilters(UiNode& n);
  void drawCustom(UiNode& n);
  void cull();

  // ---- input.cpp
  void wire(UiNode& n);
  void unwire(UiNode& n);
  bool inputTick(double dt);  // false when a hold handler hid the screen
  bool moveScrolls(double dt);
  void updateScroll(UiNode& n);
  void drawScrollBar(UiNode& n);
  void press(UiNode& n, const render::InputEvent& e);
  void release(UiNode& n);
  void setPseudo(UiNode& n, const char* pseudo, bool on);
  void forget(UiNode& n);
};

// Shown values of a node by property id.
// The pointer's look over a node with these handlers: "grab" to swipe,
// "help" to hover for an explanation, "pointer" for anything else it answers.
const char* cursorFor(const Handlers& h);

inline const css::Value& shownOf(const UiNode& n, int id) { return n.shown.values[static_cast<std::size_t>(id)]; }
double numberOr(const UiNode& n, int id, double fallback);
std::optional<std::uint32_t> colorOf(const UiNode& n, int id);

}  // namespace jamboree::decl
