// The bonus stage: every bonus game's show over the fight, the one being
// played chosen by the run's phase, with what the shows share: the intro as a
// bonus begins (the whip and fanfare, a dark shade over the street, the
// "{TITLE}!" banner and its voice), the prompt pill under the machine, and one input
// sheet over the screen that hands taps, pointer moves and keys to the show
// while it waits for the player.
//
//   BonusStage stage(fxLayer, hooks);
//   stage.sync(run, ui);   // on every store change
//   stage.frame(dt);       // every frame; true while anything moves
//   if (stage.takesInput()) stage.key(e);
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

// Makes the shows in the layer they draw in.
using BonusShowMaker = std::function<std::vector<std::unique_ptr<BonusShow>>(render::Node& layer, const BonusHooks& hooks)>;

// One show for each bonus game that has its own.
std::vector<std::unique_ptr<BonusShow>> makeBonusShows(render::Node& layer, const BonusHooks& hooks);

class BonusStage {
 public:
  BonusStage(render::Node& fx, BonusHooks hooks, const BonusShowMaker& make = makeBonusShows);
  ~BonusStage();
  BonusStage(const BonusStage&) = delete;
  BonusStage& operator=(const BonusStage&) = delete;

  void sync(const rules::Run& run, const rules::UiState& ui);
  bool frame(double dt);
  // The reveal's beats for the games' own events: how long a show holds one (0
  // when no show plays it) and its moment.
  double hold(const rules::Json& event) const;
  void play(const rules::Json& event);
  // Whether the show being played waits for the player's taps and keys.
  bool takesInput() const;
  // What the waiting show asks for ("TAP A BUFFALO"), if anything.
  std::optional<std::string> prompt() const;
  // A key for the show; true when it took it.
  bool key(const platform::KeyEvent& e);
  // For the browser tests: the game being played and its show's state, as JSON.
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
