// Charm modifiers: the run's charms and its trophy folded into one record
// that every rule reads. Each field holds its value when no charm sets it.
// A suit map is keyed by suit id (`brittle` by symbol id).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace jamboree::content {

using SuitMap = std::map<std::string, double>;

struct CharmModifiers {
  double chainBonus = 0, sharpen = 0, turnCoins = 0, luckX = 1, rarityLuckPct = 0;
  bool sureEpic = false;
  double respins = 0, freeSpins = 0, steady = 0, extraDust = 0, extraChoice = 0, discount = 0;
  SuitMap suitBoost;
  bool armor = false;
  SuitMap armorShot, firstAim, lastAim, bullion, boneyard;
  std::vector<std::pair<std::string, std::string>> links;
  double sparePaysPct = 0, rearguardPct = 0, bountyX = 1, blankShot = 0;
  bool bridge = false;
  double bullet = 0, lineX = 1, spinCostX = 1, saw = 0;
  bool straight = false, pierce = false;
  std::vector<std::string> volleys;
  double guardPct = 100, thornsPct = 0, sandstorm = 0;
  SuitMap wideKin, suitPosse, centerX;
  double interestPct = 0, interestCap = 0;
  SuitMap gilded, rebate;
  double fuseX = 1;
  SuitMap gang;
  double wagon = 0;
  bool sureAll = false, ghost = false;
  SuitMap brittle;  // keyed by symbol id
  double fragileX = 1, fragileBreakPct = 0, mirrorPct = 0, mirrorShatterPct = 0, deadSwitch = 0;
  double idolShot = 0, curseX = 1;
  bool midas = false;
  double outlawHpPct = 100, stealX = 1, outlawX = 1, spinTax = 0, echoPct = 0, flushX = 0;
  bool flatChains = false;
  double bellPct = 0, worthX = 1;
  bool clockwork = false;
  SuitMap herald, prime, suitRespin, suitGrows;
  double posseAll = 0;
  SuitMap suitBankroll, suitMimic, suitSure, suitRally, luckyX;
  double confess = 0, titheCoins = 0, deepPockets = 0;
  bool upgradedBags = false;
  double lockpick = 0, trailBossPct = 0, ledgerPct = 0;
  bool fullBounty = false;
  double buff = 0, stickyWilds = 0;
  bool walkingWilds = false;
  double brittleWilds = 0;
  SuitMap misfire, partner;
  bool houseSpins = false;
  double fightDue = 0;

  bool operator==(const CharmModifiers&) const = default;
};

}  // namespace jamboree::content
