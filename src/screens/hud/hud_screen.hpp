// The fight HUD's update function: reads the run and the UI store and gives
// the `hud` tree to show (or none when the HUD is hidden). It never writes a
// store: every tap calls one of the actions it is given.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/catalog.hpp"
#include "rules/store/states.hpp"

namespace jamboree::screens {

// Where the machine view put the cabinet, in design pixels (the HUD places
// the hold tabs under its reels).
struct MachineLayout {
  float x = 10.5f, y = 156.5f, w = 357, h = 357;
  std::vector<float> holdX;  // each reel's tab centre
  float holdY = 0, holdW = 80;
  // The row under the reels where the bag, the charms and the trophy hang.
  float kitX = 0, kitY = 0, kitW = 0;
  float shakeX = 0, shakeY = 0;
  bool operator==(const MachineLayout&) const = default;
};

struct HudActions {
  std::function<void()> go, side, openSettings, openBag, continueBonus;
  // The right column: take a Wild Card in hand (or put it back), fire every row with the gauge.
  std::function<void()> armWild, shootAllLines;
  std::function<void(int reel)> hold;
  std::function<void(const std::string& target)> togglePick;
  // The history.
  std::function<void()> openHistory, closeHistory, historyTable;
  std::function<void(int step)> historyStep;
  std::function<void(int turn)> chooseTurn;
  std::function<void(int play)> choosePlay;
};

// What the HUD keeps between refreshes.
struct HudMemory {
  std::optional<std::string> firedNotes;  // the forecast made when the last line was fired
  std::optional<int> lastSpinAt;          // the spin count at which LAST SPIN was announced
  std::string lastCheer;
};

struct HudInput {
  const rules::Run& run;
  const rules::UiState& ui;
  const rules::Catalog& catalog;
  const content::Content& content;
  MachineLayout layout;
  float screenHeight = 844;
  float screenWidth = 390;  // design pixels: a wide screen sets the machine beside the HUD's column
  // The hanging charms' swing, as inline styles by charm id (none: all at rest).
  const std::map<std::string, std::string>* swing = nullptr;
  // What the bonus game on show asks the player to do ("TAP A BUFFALO"), if anything.
  std::optional<std::string> bonusPrompt;
};

std::optional<decl::Use> hudTree(const HudInput& in, const HudActions& act, HudMemory& memory);

// Numbers on screen: comma thousands separators.
std::string withCommas(long n);
// A bonus game's title ("SHOWDOWN" for the quick draw), "BONUS" for none.
std::string bonusTitle(const std::optional<std::string>& bonus);
// A signed change: "+5", "−3" or "±0".
std::string signedText(long n);

}  // namespace jamboree::screens
