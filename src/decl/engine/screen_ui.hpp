// Screen UIs: each screen owns one, opened once at start over a fresh
// container in its layer (`ui`, over the machine, or `top`, over everything).
// The list of all of them gathers focus targets, offers page scrolls, hides
// everything at once and ticks the visible ones every frame.
//
//   ScreenUis screens;
//   ScreenUi hud(screens, "hud", "kdl:src\\screens\\hud.kdl", hudCss, uiLayer, options);
//   hud.show(use("hud", {...}));   // renders only when the data changed
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decl/engine/ui.hpp"

namespace jamboree::decl {

class ScreenUis;

struct ScreenUiOptions {
  UiOptions ui;                 // pictures, taps, reduced motion, design space, bitmap fonts...
  std::string sharedDocument;   // the shared document's key, laid before the screen's own
  std::string sharedSheet;      // shared.css, laid before the screen's sheet
  bool top = false;             // layer `top` (the settings menus) rather than `ui`
};

class ScreenUi {
 public:
  ScreenUi(ScreenUis& list, std::string name, const std::string& documentKey, const std::string& sheet,
           render::Node& layer, ScreenUiOptions options);
  ~ScreenUi();
  ScreenUi(const ScreenUi&) = delete;
  ScreenUi& operator=(const ScreenUi&) = delete;

  // Shows a tree, rendering only when its data (handlers left out) differs
  // from the last one shown; none hides and frees the screen's nodes.
  void show(const std::optional<Use>& u);
  // Hides the container and keeps the tree: showing the same data again costs nothing.
  void park();
  // Stops the clock and input: a frozen UI ticks only for a new viewport size.
  void freeze(bool on);
  void reload(const std::string& documentKey, const std::string& sheet);
  std::vector<Spill> spills() const;
  std::vector<TinyText> tiny(float size) const;

  bool visible() const;
  bool frozen() const { return frozen_; }
  bool top() const { return top_; }
  const std::string& name() const { return name_; }
  Ui& ui() { return *ui_; }
  int renders() const { return renders_; }

 private:
  friend class ScreenUis;
  ScreenUis& list_;
  std::string name_;
  std::string sharedDocument_, sharedSheet_;
  bool top_ = false, frozen_ = false;
  std::shared_ptr<render::Node> container_;
  std::unique_ptr<Ui> ui_;
  std::optional<std::string> last_;  // the serialised tree last rendered
  Viewport frozenViewport_;
  std::function<Viewport()> viewport_;
  int renders_ = 0;
};

class ScreenUis {
 public:
  // Focus targets of every visible, unfrozen screen UI, ids prefixed by the UI's index.
  std::vector<Target> targets();
  // Offers a page scroll to `top` UIs first, then `ui`, newest first; true when one scrolled.
  bool scrollPage(int direction);
  void hideAll();
  struct Tick {
    bool busy = false, looping = false;
  };
  // Ticks every visible, unfrozen UI (a frozen one only for a new viewport size).
  Tick tick(double dt);
  const std::vector<ScreenUi*>& all() const { return list_; }

 private:
  friend class ScreenUi;
  std::vector<ScreenUi*> list_;
};

}  // namespace jamboree::decl
