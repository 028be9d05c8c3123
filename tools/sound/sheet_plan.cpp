/*
 * Holds the fixed table that soundbake walks to decide which sheets to render and in what order
 * the takes lie in each. The helpers build the repeated parts: mood lists, evenly spaced steps,
 * and the jingle set that three sheets share at different steps. soundbake looks up each id in the
 * sound records and stops if one is missing, or if a sound without a key has an odd step, so edits
 * here must agree with those records.
 */
#include "sheet_plan.hpp"

namespace jamboree::sound {
namespace {

// Both ends are included when the stride lands on them: range(0, 8, 2) gives 0, 2, 4, 6, 8. The
// stride must be positive, or the loop would not move towards its end.
std::vector<int> range(int from, int to, int by) {
  std::vector<int> out;
  for (int s = from; s <= to; s += by) out.push_back(s);
  return out;
}

// These lists are copied into the plan on its first use, so sheetPlan must not be called from
// another file's static initialiser, which could run before they are built.
const std::vector<std::string> kFightMoods{"fight", "devil", "herd", "practice"};
const std::vector<std::string> kTownMoods{"title", "church", "map"};

// Only the entries given keyedStep move with it; the rest name just an id and keep the default
// single step 0. So jingles(2, false) bakes the fanfare and the win at step 2 and everything else
// at 0.
std::vector<PlannedSound> jingles(int keyedStep, bool withPractice) {
  std::vector<PlannedSound> out{{"big"},         {"bonus-end"},  {"bonus-fanfare", {keyedStep}},
                                {"bonus-reset"}, {"cheer-big"},  {"cheer-huge"},
                                {"rollup-end"},  {"won", {keyedStep}}};
  // Position 6 lies between cheer-huge and rollup-end, so adding or removing an entry ahead of it
  // shifts where this one lands. The order matters only for the layout of the sheet.
  if (withPractice) out.insert(out.begin() + 6, {"practice-bonus", {keyedStep}});
  return out;
}

}  // namespace

const std::vector<PlannedSheet>& sheetPlan() {
  // Built once, on the first call, and returned by reference afterwards. Each row reads name, key
  // mood, moods, preload, then sounds, and each step listed for a sound becomes its own entry in
  // the baked sheet.
  static const std::vector<PlannedSheet> plan{
      {"bonus-big-sky", "fight", kFightMoods, false, {{"stargaze-harp", {2}}}},
      {"bonus-buffalo-hunt", "fight", kFightMoods, false, {{"hunt-drums"}}},
      {"bonus-buffalo-jump", "fight", kFightMoods, false, {{"jump-setup"}}},
      {"bonus-drop", "fight", kFightMoods, false,
       {{"drop-mariachi", {2}}, {"drop-mariachi-end"}, {"drop-pinata-burst"}, {"drop-pinata-hit"}}},
      {"bonus-gold-rush", "fight", kFightMoods, false, {{"rush-thud"}}},
      {"bonus-stampede", "fight", kFightMoods, false, {{"stampede-gallop"}}},
      {"boxes", "church", kTownMoods, false,
       {{"prize-collect"}, {"prize-epic"}, {"prize-flip", range(0, 16, 2)}, {"prize-tease"}}},
      {"jingles-c", "practice", {"practice", "title"}, true, jingles(0, true)},
      {"jingles-d", "fight", {"fight"}, true, jingles(2, false)},
      {"jingles-g", "herd", {"herd", "devil"}, true, jingles(-5, false)},
      {"potion", "church", kTownMoods, false,
       {{"potion-burst"},
        {"potion-cork"},
        {"potion-drop", {-6, -2, 0}},
        {"potion-fall"},
        {"potion-land"},
        {"potion-sizzle"},
        {"potion-swig", {-2, 0}},
        {"potion-swig-last"},
        {"potion-take"}}},
      {"rites", "fight", kFightMoods, true,
       {{"rites-dead"},          {"rites-flicker"},   {"rites-snuff"},        {"rites-ignite"},
        {"rites-card-shots"},    {"rites-card-vultures"}, {"rites-card-gold"}, {"rites-cyl-spin"},
        {"rites-cyl-stop"},      {"rites-bang"},      {"rites-ricochet"},     {"rites-burn"},
        {"rites-shadow"},        {"rites-screech"},   {"rites-grip"},         {"rites-reel-done", range(0, 8, 2)},
        {"rites-takeoff"},       {"rites-rumble"},    {"rites-boom"},         {"rites-tick", range(0, 8, 2)},
        {"rites-value", range(0, 8, 2)}, {"rites-value-big"}, {"rites-saved", {2}}, {"rites-flap"}}},
      {"saddlebag", "church", kTownMoods, false,
       {{"saddlebag-buckle"},
        {"saddlebag-burst"},
        {"saddlebag-chime", {0, 4, 8}},
        {"saddlebag-fall"},
        {"saddlebag-hold"},
        {"saddlebag-land"},
        {"saddlebag-tap-last"}}},
      {"safe", "church", kTownMoods, false,
       {{"safe-bolts"},
        {"safe-burst"},
        {"safe-chime", {0, 2, 4}},
        {"safe-fall"},
        {"safe-land"},
        {"safe-spin", {-2, 0}},
        {"safe-spin-last"}}},
      {"strongbox", "church", kTownMoods, false,
       {{"strongbox-burst"},
        {"strongbox-chime"},
        {"strongbox-fall"},
        {"strongbox-hold"},
        {"strongbox-knock"},
        {"strongbox-knock-hard"},
        {"strongbox-knock-off"},
        {"strongbox-land"},
        {"strongbox-lock-land"},
        {"strongbox-shackle"},
        {"strongbox-tap-last"}}},
      {"wheel", "fight", kFightMoods, false,
       {{"bonus-mult", range(2, 12, 2)},
        {"wheel-choir", {2}},
        {"wheel-land", range(0, 10, 2)},
        {"wheel-lose"},
        {"wheel-peg", range(-6, 0, 2)},
        {"wheel-spin"},
        {"wheel-stop"},
        {"wheel-win"}}},
  };
  return plan;
}

}  // namespace jamboree::sound
