// What a bonus game banked, carried to the fight: when its result card is
// taken, tokens in each amount's suit colour fly from the card's figures to
// the HUD's yield boxes (attack, then block, then coins), and the last of
// each kind lands with its "+{n}".
//
//   TallyFlight flight(fxLayer, hooks);
//   flight.sync(ui.bonusTally, ui.bonusResult);   // on every store change
//   flight.frame(dt);                             // every frame; true while tokens fly
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/run/records.hpp"
#include "view/render/node.hpp"

namespace jamboree::view {

// One token of the flight: which amount it carries, when it leaves, and
// whether it is its kind's last (the one that shows the figure).
struct TallyToken {
  std::string kind;  // "attack", "block" or "coins"
  double leaves = 0;
  bool last = false;
  int amount = 0;  // the kind's whole amount
};

// The tokens for a bonus tally ({attack, block, coins}): min(10, 3 + n / 5)
// of each kind that banked anything, 0.06 s apart, in that order.
std::vector<TallyToken> tallyTokens(const rules::Json& tally);

struct TallyFlightHooks {
  // A HUD mark's rectangle in design pixels, or none while it is not shown.
  std::function<std::optional<render::Rect>(const std::string& name)> mark;
  std::function<void(const std::string& id, double pitch, double delay)> sound;
};

class TallyFlight {
 public:
  TallyFlight(render::Node& layer, TallyFlightHooks hooks);
  ~TallyFlight();
  TallyFlight(const TallyFlight&) = delete;
  TallyFlight& operator=(const TallyFlight&) = delete;

  // Remembers the tally while its card shows; the card going launches the flight.
  void sync(const std::optional<rules::Json>& tally, bool cardShown);
  bool frame(double dt);
  // For the browser tests: {"flying", "landed": {"attack", "block", "coins"}}.
  std::string state() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
