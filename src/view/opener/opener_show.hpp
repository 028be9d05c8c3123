// The prize opener's show, drawn on the effects layer over whatever screen is
// up: the dark falls, the box crashes down, three taps burst it, its cards fly
// out to a fan and turn face up, and the player takes them; then the cards
// drop into the bag and the dark lifts (or the screen goes black). The show
// decides nothing: it tells its owner which cards were taken.
//
//   OpenerShow show(layer, opening, sheet, hooks, {390, 844, bleed}, calm);
//   show.frame(dt);           // every frame, until it says it has ended
//   show.key(e);              // left/right move the pick, Enter presses
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "view/opener/opener_sheet.hpp"
#include "view/opener/opening.hpp"
#include "view/render/node.hpp"
#include "view/render/texture.hpp"

namespace jamboree::view::opener {

struct ShowHooks {
  // A take applied at once (every take but the last).
  std::function<void(int index)> take;
  // The card picked (its help shows), or none.
  std::function<void(std::optional<int> index)> pick;
  std::function<void(const std::string& id, double pitch, double delay)> play;
  std::function<render::TextureRef(const std::string& picture)> picture;
  // Copies of a symbol the bag already holds (for "YOU HOLD {n}").
  std::function<int(const std::string& key)> held;
};

struct ShowScreen {
  float width = 390, height = 844;
  render::Rect visible{0, 0, 390, 844};  // the whole visible area, bleed included
};

class OpenerShow {
 public:
  // The box's numbers are read from the sheet here, once.
  OpenerShow(render::Node& layer, Opening opening, const OpenerSheet& sheet, ShowHooks hooks, ShowScreen screen, bool calm);
  ~OpenerShow();
  OpenerShow(const OpenerShow&) = delete;
  OpenerShow& operator=(const OpenerShow&) = delete;

  // One step of the show; false once it has ended (its callback has run).
  bool frame(double dt);
  void key(const platform::KeyEvent& e);
  bool ended() const;
  // How it ended: left by SKIP, or with its last take (none for a box taken whole).
  struct Outcome {
    bool left = false;
    std::optional<int> last;
  };
  Outcome outcome() const;
  const Opening& opening() const;
  // Drawn over the show's dark and under its box and cards (and under the
  // flash and the black of its end): the place's head while it opens.
  render::Node& under();
  // What the browser tests read: the stage, the cards and the tap targets (on screen).
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view::opener
