// Last rites on the reels, after a spin that left the board mostly dead: the
// board goes to dusk and the candles flicker, then either they snuff out, or
// a beam of light comes down and the outcome's card shows before the shots,
// the vultures or the gold change the cells, one by one, into the grid the
// rules already made. The reels land on the board before the rites; the
// show never changes a cell to anything the rules' event does not carry.
//
//   RitesShow rites(fxLayer, hooks);
//   rites.sync(run);            // on every store change
//   rites.hold(event);          // the reveal lays out its beat...
//   rites.play(event);          // ...and plays it at its moment
//   rites.frame(dt);            // every frame; true while it plays
//   rites.hurry();              // a tap: the rest plays four times as fast
//
// As they go, `told` hears what the HUD says of them: {stage ("rolling",
// "snuffed", "intro", "act" or "settling"), mode (the outcome), current,
// total}, and null once they are over.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "view/bonus/bonus_show.hpp"
#include "view/bonus/rites_plan.hpp"

namespace jamboree::view {

// The stage times from the look table.
RitesTimes ritesTimes();

class RitesShow {
 public:
  using Told = std::function<void(const rules::Json& rites)>;
  RitesShow(render::Node& layer, BonusHooks hooks, Told told = {}, RitesTimes times = ritesTimes());
  ~RitesShow();
  RitesShow(const RitesShow&) = delete;
  RitesShow& operator=(const RitesShow&) = delete;

  void sync(const rules::Run& run);
  // How long the reveal holds a rites event (0 for any other event).
  double hold(const rules::Json& event) const;
  void play(const rules::Json& event);
  bool frame(double dt);
  bool playing() const;
  // The player's tap: the rest of the show runs four times as fast.
  void hurry();
  bool hurried() const;
  // Drops the show (the reveal dropped, the run left).
  void clear();
  // For the browser tests: the stage, the outcome and how far it has gone.
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
