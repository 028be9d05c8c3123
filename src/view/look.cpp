/*
 * Builds the table of presentation constants from the text of a style sheet. Each listed name is
 * turned into a variable name, looked up among the :root variables, checked as a list of numbers
 * and stored by its first number. Reading is strict: a missing or malformed variable throws while
 * the table is built, and an unknown name throws when it is asked for. A new constant therefore
 * needs both a name in the list and a variable in the sheet.
 */
#include "view/look.hpp"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "decl/css/sheet.hpp"

namespace jamboree::view {

// The size is part of the type. Too many names fail to compile, while too few leave empty names at
// the end, which fromSheet would look up as the bare prefix "--look-".
const std::array<std::string_view, 150> kLookNames = {
    "BACKDROP_HORIZON_TOPPER", "MAX_PIXEL_RATIO", "IDLE_FPS", "REEL_CELL_W_PX",
    "REEL_CELL_H_PX", "REEL_SYMBOL_PX", "REEL_GAP_PX", "CABINET_PAD_PX",
    "CABINET_RADIUS_PX", "BULB_PX", "BULB_GAP_PX", "CORNER_PX",
    "TOPPER_PX", "TOPPER_HERD_PX", "TOPPER_HERD_OVERHANG_PX", "TOPPER_PURSE_PX",
    "TOPPER_YIELD_PX", "MACHINE_GAP_PX", "MACHINE_SPREAD_PX", "MACHINE_RISE",
    "MACHINE_TUCK_PX", "REEL_KICK_S", "REEL_KICK", "REEL_SPIN_S",
    "REEL_STAGGER_S", "REEL_SYMBOLS", "TEASE_S", "TEASE_SPEED",
    "HOLD_TAB_PX", "HEART_FILL", "HEART_VEIL", "BADGE_PX",
    "SWIPE_FADE_S", "PICK_DIM", "PICK_DIM_RATE", "LINE_SPEED",
    "PACE_SLOW", "PACE_FAST", "ACT_STEP_S", "LINE_SHOT_LAG_S",
    "OUTLAW_STEP_S", "TOTAL_HOLD_S", "HUSH_S", "CELEBRATE_S",
    "CELEBRATE_TIER_S", "CELEBRATE_RUSH_CUT", "BONUS_FINALE_S", "BONUS_RECEIPT_S",
    "BONUS_DISTRIBUTE_S", "HERD_SPIN_S", "HERD_STOP_GAP_S", "HERD_STOPS_MAX_S",
    "HERD_TEASE_S", "HERD_SETTLE_S", "HERD_MAX_S", "HERD_SPIN_SHAKE",
    "HERD_HOLD_S", "BONUS_CUT_S", "BONUS_WHIP_S", "BONUS_DARK_IN_S",
    "BONUS_DARK", "BONUS_VOICE_TAIL_S", "BONUS_DARK_OUT_S", "BONUS_MUSIC_AFTER_S",
    "BONUS_MUSIC_IN_S", "DROP_PINATA_SIZE", "DROP_PINATA_FALL_S", "DROP_PINATA_CONFETTI",
    "RUSH_PASS_S", "RUSH_PASS_2_AT_S", "RUSH_SLAM_AT_S", "RUSH_NUGGET_PX",
    "RUSH_SLAM_PX", "BUFFALO_LEAD_S", "JUMP_AFTER_LANDING_S", "MULT_CLIMB_MAX",
    "RUSH_LINE_S", "BUFFALO_CLEAR_S", "BUFFALO_ROW_HOLD_S", "BLAST_TELL_S",
    "BLAST_TELL_ALPHA", "SHATTER_GAP_S", "TUMBLE_FALL_S", "TUMBLE_GAP_S",
    "TUMBLE_S", "CHEER_S", "SHAKE_PX", "JOLT_PX",
    "IDLE_GLINT_MIN_S", "IDLE_GLINT_MAX_S", "BULB_REST_S", "LINE_SPARK_REST_S",
    "FLOAT_STAT_PX", "FLOAT_ICON_SCALE", "FLOAT_ICON_GAP_PX", "RITES_DEAD_S",
    "RITES_DUSK", "RITES_FLICKER_S", "RITES_SNUFF_S", "RITES_IGNITE_S",
    "RITES_IGNITE_SHORT_S", "RITES_CARD_S", "RITES_CARD_SHORT_S", "RITES_STEAM_X",
    "RITES_CYL_S", "RITES_AIM_S", "RITES_AIM_MIN_S", "RITES_SHOT_PAUSE_S",
    "RITES_BURN_S", "RITES_FREEZE_S", "RITES_SMOKE_S", "RITES_SHADOW_S",
    "RITES_DIVE_S", "RITES_LAND_S", "RITES_PECK_S", "RITES_TAKEOFF_S",
    "RITES_BUILD_S", "RITES_BUILD_SHORT_S", "RITES_VALUE_FIRST_S", "RITES_VALUE_GAP_S",
    "RITES_FINISH_S", "RITES_PITCH_STEP", "FLYOVER_LINGER_S", "FLYOVER_PAN_S",
    "END_TITLE_AT_S", "END_STAR_AT_S", "END_STAR_GAP_S", "END_STAR_FLY_S",
    "END_SCORE_AT_S", "END_SCORE_AFTER_S", "END_LINE_GAP_S", "END_BEST_AFTER_S",
    "END_BADGE_AT_S", "END_BADGE_GAP_S", "END_BADGE_S", "END_CHEER_AFTER_S",
    "END_MUG_AT_S", "END_MUG_GAP_S", "END_ENDER_AFTER_S", "END_FX_TITLE_SPARKS",
    "END_FX_LINE_SPARKS", "END_FX_TOTAL_SPARKS", "END_FX_BADGE_SPARKS", "END_FX_COINS",
    "END_FX_CONFETTI", "END_FX_DUST", "END_FX_FLASH", "END_FX_JOLT_PX",
    "END_FX_GLINT_S", "GAUGE_PACING_LINES",
};

// Puts the prefix in front, lowers the letters and turns underscores into hyphens, so
// "REEL_GAP_PX" becomes "--look-reel-gap-px".
std::string Look::variableFor(std::string_view name) {
  std::string v = "--look-";
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char c : name) v += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return v;
}

// Stops at the first bad variable, so the error names one variable at a time in the order of the
// list. Variables in the sheet that no name asks for are ignored.
Look Look::fromSheet(std::string_view css) {
  // The one sheet reader's view of :root (comments removed, later wins).
  auto vars = css::rootVariables(css);
  Look look;
  for (auto name : kLookNames) {
    std::string var = variableFor(name);
    auto it = vars.find(var);
    if (it == vars.end()) throw std::runtime_error("look: `" + var + "` in shared.css :root is missing");
    // A list of numbers separated by blanks; the first is the constant.
    const std::string& value = it->second;
    // `first` stays true until a number has been read, so a blank value is told apart from a real
    // 0 and is rejected below.
    bool ok = true, first = true;
    double constant = 0;
    std::size_t i = 0;
    // Walks the value one token at a time. "0.5 0.7 1" stores 0.5, yet the other two must still
    // parse: a bad token anywhere rejects the whole variable.
    while (i < value.size()) {
      while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) i++;
      if (i >= value.size()) break;
      auto end = value.find_first_of(" \t\n\r", i);
      std::string token = value.substr(i, end == std::string::npos ? std::string::npos : end - i);
      char* stop = nullptr;
      double n = std::strtod(token.c_str(), &stop);
      // strtod must use up the whole token, so "12px" fails at the p. It would also accept
      // hexadecimal, "nan" and "inf"; the search for x and n shuts those out.
      if (token.empty() || *stop != '\0' || token.find_first_of("xXnN") != std::string::npos) {
        ok = false;
        break;
      }
      if (first) constant = n;
      first = false;
      i = end == std::string::npos ? value.size() : end;
    }
    if (!ok || first)
      throw std::runtime_error("look: `" + var + "` in shared.css :root is \"" + value + "\", not numbers");
    look.values_.emplace(std::string(name), constant);
  }
  return look;
}

// The map's transparent comparison finds a string_view without building a string. A name outside
// the list throws even if the sheet holds its variable, because only listed names are stored.
double Look::operator()(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end())
    throw std::runtime_error("look: no constant " + std::string(name) + "; add `" + variableFor(name) +
                             "` to shared.css :root and to the look names");
  return it->second;
}

}  // namespace jamboree::view
