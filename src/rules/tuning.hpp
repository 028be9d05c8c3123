// The rules' fixed numbers, in one read-only table. A team that changes a
// value changes it here only. Lists are indexed from 0; `atOrLast` reads a
// list whose last value repeats, `atOr` one that falls to a default.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace jamboree::rules {

// A worth by rarity; rarities other than the three named take the epic value.
struct RarityWorth {
  int common, rare, epic;
  constexpr int of(std::string_view rarity) const {
    return rarity == "common" ? common : rarity == "rare" ? rare : epic;
  }
};

struct Tuning {
  // Machine and coins.
  int START_REELS = 3;
  int MAX_REELS = 5;
  int START_ROWS = 3;
  int MAX_ROWS = 5;
  int START_COINS = 100;
  int MAX_COINS = 999;
  int SPIN_COST_COINS = 6;
  std::array<int, 1> BETS{1};
  int MAX_CHARMS = 3;
  int CHARGE_MAX = 5;
  std::array<std::string_view, 2> TIERS{"Plain", "Upgraded"};
  std::array<double, 2> TIER_X{1, 2};

  // The line and the fight.
  double CHAIN_X = 2;
  std::array<double, 3> CASCADE_X{1.5, 2, 3};
  int TRIPS = 3;
  int GUARD_MAX = 99;
  int OPEN_PCT = 50;
  std::array<int, 3> BOUNTY_BY_SPIN_PCT{100, 67, 33};

  // Bonuses.
  RarityWorth BONUS_WORTH{3, 5, 10};
  RarityWorth BONUS_PAYS_WORTH{1, 3, 5};
  double RUSH_PAYS_X = 2;
  int BUFFALO_MIN_GROUP = 3;
  std::array<int, 5> DUEL_ZONE_PCT{68, 50, 36, 26, 18};
  std::array<double, 5> DUEL_SPEED{0.8, 1.1, 1.5, 2, 2.6};
  int DUEL_RAMP_PCT = 20;
  int DUEL_CENTRE_PCT = 15;
  double DUEL_CENTRE_X = 2;
  int DROP_ROWS = 10;
  int DROP_COLUMNS = 12;
  std::array<std::array<std::string_view, 3>, 3> DROP_THIRDS{{
      {"coins", "empty", "attack"},
      {"reducer", "multiplier", "reducer"},
      {"guard", "empty", "coins"},
  }};
  double DROP_ROW_GAP = 0.9;
  double DROP_BALL_R = 0.28;
  double DROP_PEG_R = 0.12;
  double DROP_BUMPER_R = 0.45;
  double DROP_BUMPER_BOUNCE = 1.5;
  double DROP_GRAVITY = 55;
  double DROP_BOUNCE = 0.4;
  double DROP_MAX_SPEED = 16;
  std::array<double, 2> DROP_LAUNCH_SPEED{1, 4};
  double DROP_LAUNCH_DEG = 8;

  // Last rites (a trophy's rig word).
  int LAST_RITES_BLANK_PCT = 50;
  int LAST_RITES_TRIGGER_PCT = 33;
  int LAST_RITES_VULTURE_MIN_REELS = 1;
  int LAST_RITES_VULTURE_PCT = 66;
  int LAST_RITES_SHOTS_MIN_REEL_OFFSET = -1;
  int LAST_RITES_SHOTS_MAX_REEL_OFFSET = 0;
  int LAST_RITES_GOLD_MIN = 1;
  int LAST_RITES_GOLD_MAX = 5;

  // The run, the trail and prizes.
  int FORK_SIZE = 2;
  int OFFER_SIZE = 3;
  int WHEEL_MAX_WEDGES = 24;
  int BOOSTER_SIZE = 3;
  std::array<int, 2> BOOSTER_TIER_WEIGHTS{14, 1};
  int BOOSTER_MAX_TOP = 2;
  int BOOSTER_MIN_FOR_COMMON = 3;
  int DRAFT_OFFER = 3;
  int DRAFT_PICKS = 3;
  int VAULT_OFFER = 3;
  int SCORE_SPIN_PAR = 100;
  std::array<int, 2> SCORE_BADGES{5000, 10000};
};

inline constexpr Tuning tuning{};

// The value at index i, the last value repeating past the end (a negative
// index reads the first).
template <class T, std::size_t N>
constexpr T atOrLast(const std::array<T, N>& list, long i) {
  if (i < 0) return list[0];
  return list[static_cast<std::size_t>(i) < N ? static_cast<std::size_t>(i) : N - 1];
}

// The value at index i, or `fallback` past either end.
template <class T, std::size_t N>
constexpr T atOr(const std::array<T, N>& list, long i, T fallback) {
  return (i >= 0 && static_cast<std::size_t>(i) < N) ? list[static_cast<std::size_t>(i)] : fallback;
}

// A copy's output multiplier by tier; a tier past the list counts 1.
constexpr double tierMultiplier(long tier) { return atOr(tuning.TIER_X, tier, 1.0); }

// The line multiplier of cascade step n (1 = the first step); past the list the last repeats.
constexpr double cascadeMultiplier(long step) { return atOrLast(tuning.CASCADE_X, step - 1); }

// Share of the bounty for a kill on spin n of the fight (1 = the first); nothing past the list.
constexpr int bountyShareForSpin(long spin) { return atOr(tuning.BOUNTY_BY_SPIN_PCT, spin - 1, 0); }

// Coins after any change the rules make stay within 0..MAX_COINS.
constexpr int clampCoins(long coins) {
  return coins < 0 ? 0 : coins > tuning.MAX_COINS ? tuning.MAX_COINS : static_cast<int>(coins);
}

}  // namespace jamboree::rules
