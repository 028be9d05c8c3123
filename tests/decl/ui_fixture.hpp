// A UI over a scene container on the headless platform, with documents and
// sheets given as text.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "content/registry.hpp"
#include "decl/engine/ui.hpp"
#include "platform/headless/headless.hpp"
#include "view/render/events.hpp"

namespace jamboree::decl::test {

// Registers KDL text under a fresh key and gives the key.
inline std::string document(const std::string& kdlText) {
  static int n = 0;
  const std::string key = "kdl:test\\doc" + std::to_string(++n) + ".kdl";
  kdl::Document d = kdl::parse(kdlText);
  content::registerDocument(key, content::DocumentEntry{d.output, d.errors});
  return key;
}

struct UiFixture {
  platform::headless::HeadlessPlatform platform;
  std::shared_ptr<render::Node> stage = std::make_shared<render::Node>();
  std::shared_ptr<render::Node> layer = std::make_shared<render::Node>();
  render::EventSystem events{stage};
  Viewport viewport;
  bool reduced = false;
  bool mouse = false;
  std::vector<std::string> sounds, logs;
  std::vector<std::string> baked;  // silhouettes asked for, "name#rrggbb"
  std::unique_ptr<Ui> ui;

  UiFixture(const std::string& kdlText, const std::string& css) {
    stage->addChild(layer);
    UiOptions o;
    o.raster = &platform.text();
    o.viewport = [this] { return viewport; };
    o.reducedMotion = [this] { return reduced; };
    o.mouse = [this] { return mouse; };
    o.onTap = [this](const std::string& s) { sounds.push_back(s); };
    o.texture = [](const std::string& name) {
      // Every picture is 20 x 10 design units, unloaded.
      return std::make_shared<render::Texture>(20.0f, 10.0f);
    };
    o.silhouette = [this](const std::string& name, std::uint32_t colour) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06x", colour);
      baked.push_back(name + "#" + hex);
      return std::make_shared<render::Texture>(20.0f, 10.0f);
    };
    o.log = [this](const std::vector<std::string>& parts) {
      std::string line;
      for (const auto& p : parts) line += (line.empty() ? "" : " - ") + p;
      logs.push_back(line);
    };
    ui = std::make_unique<Ui>(layer, document(kdlText), css, o);
  }
  // Pointer in design units (the stage is unscaled).
  void down(float x, float y, int id = 1) { events.pointerDown(id, x, y); }
  void move(float x, float y, int id = 1) { events.pointerMove(id, x, y); }
  void up(float x, float y, int id = 1) { events.pointerUp(id, x, y); }
  void tick(double dt) { ui->tick(dt); }
  UiNode& node(const std::string& cls) {
    UiNode* n = ui->find({cls});
    if (!n) throw std::runtime_error("no node ." + cls);
    return *n;
  }
};

}  // namespace jamboree::decl::test
