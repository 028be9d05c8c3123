// The practice coach over the fight: the rodeo clown's card on the top layer
// (typed out by the frame clock), and on the effects layer the dimming with
// its hole and the pulsing gold ring round what a step is about, and for a
// step that waits for a line the swipe guide with its finger and comet trail.
// The fight app owns it, refreshes it after the HUD and gives it the frames
// and the confirm keys.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "decl/engine/screen_ui.hpp"
#include "platform/platform.hpp"
#include "rules/catalog.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/store/game_session.hpp"
#include "view/client/client.hpp"
#include "view/render/math.hpp"
#include "view/render/texture.hpp"

namespace jamboree::view {

struct CoachHooks {
  std::function<render::TextureRef(const std::string& picture)> picture;
  // A slot's centre in design pixels (none while the machine is hidden).
  std::function<std::optional<render::Point>(int cell)> slot;
  // The charge lamps' box in design pixels.
  std::function<std::optional<render::Rect>()> chargeBox;
};

class CoachOverlay {
 public:
  CoachOverlay(Client& client, rules::GameSession& session, rules::GameFlow& flow, rules::CatalogPtr catalog,
               decl::ScreenUis& screens, CoachHooks hooks);
  ~CoachOverlay();
  CoachOverlay(const CoachOverlay&) = delete;
  CoachOverlay& operator=(const CoachOverlay&) = delete;

  // The coach's part of a screen refresh (after the HUD's).
  void refresh();
  // One frame: the typing and the marks on the effects layer; true while anything moves.
  bool frame(double dt);
  // A confirm key while the coach waits for a tap; true when taken.
  bool key(const platform::KeyEvent& e);
  // What the browser tests read.
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
