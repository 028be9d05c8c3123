// The settings menu as the game app shows it, over every screen: the corner
// (cog and sound toggle) and the open panel, two screen UIs on the top layer
// with their own focus ring. It takes the keys while one of its panels is
// open, gathers the diagnostics report when that panel opens, and carries the
// save file out to the page and back.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "view/game/game_screen.hpp"
#include "view/settings/web_extras.hpp"

namespace jamboree::view {

struct SettingsOverlayOptions {
  bool desktop = false;  // inside the desktop host: no save files and no web extras
  WebExtrasActions web;
  std::function<std::string()> scene;  // the scene on show ("title", "place", "fight"...)
  std::function<std::int64_t()> now;   // milliseconds since 1970 (the backup's date)
};

class SettingsOverlay {
 public:
  SettingsOverlay(const ScreenContext& context, SettingsOverlayOptions options);
  ~SettingsOverlay();
  // Its part of a screen refresh (after the screen and any panel).
  void refresh();
  bool frame(double dt);
  // A key while one of its panels is open; true when it took it.
  bool key(const platform::KeyEvent& e);
  // The browser tests' view: the panel shown, the corner, and the tap targets.
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
