// The gunslinger choice's update function: the fan of posters (the riders in
// content order and the mystery rider), the chosen rider's bonus and profile,
// the heat strip and the ride button, from the content, the lifetime record
// and the UI store. Every tap calls one of the actions it is given.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/run/records.hpp"
#include "rules/store/states.hpp"

namespace jamboree::screens {

// One poster of the fan.
struct Rider {
  std::string id, name, bonus, title, portrait, description;
};

// The riders in content order, then the mystery rider ("random").
std::vector<Rider> riders(const content::Content& content);

// The five bonus metrics of a bonus (volatility, attack, block, coins,
// scalability), each divided by the largest over all bonuses; none for an unknown bonus.
std::optional<std::array<double, 5>> bonusProfile(const content::Content& content, const std::string& bonus);

// A poster's place in the fan: its offset from the front card (-5..4).
int fanOffset(int index, int selected, int count);

struct GunslingerInput {
  const content::Content& content;
  const rules::Meta& meta;
  const rules::UiState& ui;
  int heatInForce = 0;
  float screenWidth = 390, screenHeight = 844;
  bool calm = false;
};

struct GunslingerActions {
  std::function<void(int step, bool swiped)> cycle;
  std::function<void(const std::string& id)> select, choose;
  std::function<void()> rideAtRandom;
  std::function<void(int step)> heat;
  std::function<void(const std::string& metric)> help;
};

decl::Use gunslingerTree(const GunslingerInput& in, const GunslingerActions& act);

}  // namespace jamboree::screens
