// A UI: compiled documents and sheet over a scene container. Screens hand it
// `use` trees; it instantiates them, reconciles its node tree, styles what
// changed, lays out with Yoga, draws through the renderer and answers input.
//
//   Ui ui(container, "kdl:src\\screens\\shared.kdl", sharedCss, options);
//   ui.render(use("btn", {{"label", "RIDE"}, {"tap", handler(ride)}, {"state", ""}}));
//   ui.tick(dt);  // every frame
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decl/css/sheet.hpp"
#include "decl/engine/node.hpp"
#include "decl/engine/use.hpp"
#include "platform/platform.hpp"

namespace jamboree::decl {

struct Viewport {
  float width = 390, height = 844;
  float touch = 0;          // 0: none given
  platform::Insets bleed;   // design pixels
  bool operator==(const Viewport& o) const {
    return width == o.width && height == o.height && touch == o.touch && bleed.top == o.bleed.top &&
           bleed.right == o.bleed.right && bleed.bottom == o.bleed.bottom && bleed.left == o.bleed.left;
  }
};

// What a text asks of the bitmap digit font service.
struct BitmapRequest {
  std::string family;
  float size = 16;
  int weight = 500;
  std::uint32_t fill = 0xffffff;
  float strokeWidth = 0;
  std::uint32_t stroke = 0;
  float shadowBlur = 0;
  std::uint32_t shadow = 0;
  std::optional<std::uint32_t> fade;  // a gradient from fill to this
};
struct BitmapChoice {
  std::shared_ptr<render::BitmapFont> font;
  bool tinted = true;  // white glyphs coloured at draw time
};

struct UiOptions {
  platform::TextRaster* raster = nullptr;  // measures and lays out canvas text (required)
  std::function<render::TextureRef(const std::string& name)> texture;
  std::function<void(const std::string& sound)> onTap;
  std::function<bool()> reducedMotion;
  std::function<Viewport()> viewport;
  std::function<css::Variables()> variables;
  std::function<std::optional<BitmapChoice>(const BitmapRequest&)> bitmapFont;
  // A picture baked in one flat colour (sprites with `silhouette-bake`).
  std::function<render::TextureRef(const std::string& name, std::uint32_t colour)> silhouette;
  // The debug log ("UI", "{PREFAB}", "SHOW", ...): parts already upper-cased.
  std::function<void(const std::vector<std::string>& parts)> log;
  // Whether the pointer in use is a mouse (the scroll track jumps for a mouse).
  std::function<bool()> mouse;
  // Where errors of a reload go.
  std::function<void(const std::string&)> error;
};

// A tappable or hoverable node, for the focus ring.
struct Target {
  std::string id;
  UiNode* node = nullptr;
  render::Rect box;                  // on screen (the container's parent space)
  std::optional<render::Rect> port;  // the innermost overflowing scroll ancestor's box
  UiNode* owner = nullptr;
  std::function<void(bool on)> hover;
  std::function<void()> activate;
  std::function<void()> reveal;
};

struct Spill {
  std::string path, text;
  int by = 0;
};
struct TinyText {
  std::string path, text;
  float size = 0;
};

struct UiStats {
  int renders = 0, restyled = 0, layouts = 0, painted = 0, measured = 0, earlyReturns = 0;
};

class Ui {
 public:
  Ui(render::NodeRef container, std::string documentSource, std::string sheetText, UiOptions options);
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // Shows a `use` tree; none hides and frees everything.
  void render(const std::optional<Use>& u);
  // Advances by dt seconds and brings the scene up to date.
  void tick(double dt);
  std::vector<Target> targets();
  // Scrolls the target's scroll ancestors (innermost first) to show it with a 12-pixel margin.
  void reveal(UiNode& target);
  // Pages the largest overflowing scroll container (-1 up, +1 down).
  bool scrollPage(int direction);
  bool busy() const;
  bool looping() const;
  std::vector<Spill> spills() const;
  std::vector<TinyText> tiny(float size) const;
  // Recompiles from new sources; on error the old ones stay and the error is reported.
  void reload(std::string documentSource, std::string sheetText);

  render::Node& container();
  UiNode* root();
  const std::string& prefab() const;
  // The first node (depth first) with all these classes, for tests and views.
  UiNode* find(const std::vector<std::string>& classes);
  const UiStats& stats() const;
  double clock() const;
  // A path "/type.class.class" per level from the root.
  static std::string pathOf(const UiNode& n);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::decl
