// The acts' shows on the card picker as stages with their lengths and sounds:
// the Blacksmith's slam, bellows and blows, the burial's shudder and drop,
// the Wishing Well's twin, the tonic's trembling burst, and the Fortune
// Teller's sinking, dealing and shuffling before she asks for a card. Every
// act that gains a card ends by showing it off and dropping it into the bag.
#pragma once
#include <string>
#include <vector>

namespace jamboree::screens {

struct ActSound {
  double at = 0;  // seconds into the stage
  std::string id;
  double pitch = 1;
  bool operator==(const ActSound&) const = default;
};

struct ActStage {
  std::string name;
  double seconds = 0;  // 0: waits for the player (the Fortune Teller's pick)
  std::vector<ActSound> sounds;
  bool operator==(const ActStage&) const = default;
};

// The stages of an act (upgrade, cut, double, transmute, forge); the reveal
// of the card gained sounds by its rarity. Empty for a kind without a show.
std::vector<ActStage> actStages(const std::string& kind, const std::string& gainedRarity);

// The stage at which the rule is applied before the show ends: a burial's
// "drop"; "" when the rule waits for the show's end.
std::string applyStage(const std::string& kind);

// How long an act that ended the visit holds before RETURN TO MAP lights, and
// before it is taken by itself.
constexpr double kHoldReady = 0.6;
constexpr double kHoldLeave = 5.0;

}  // namespace jamboree::screens
