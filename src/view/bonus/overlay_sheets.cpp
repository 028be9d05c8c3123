/*
 * Turns the two style sheets into plain structs of numbers and sound names that the overlay games
 * can read without touching CSS again. Each reader opens one block and copies it variable by
 * variable, and the shipped accessors run those readers once over the built-in sheets and hand out
 * the kept result.
 */
#include "view/bonus/overlay_sheets.hpp"

#include "decl/css/tokens.hpp"

// Declared outside the namespace because the definitions are global; inside it these lines would
// name different symbols.
extern const char* const kDuelSheet;
extern const char* const kDropSheet;

namespace jamboree::view {

DuelLook readDuelLook(std::string_view css) {
  const auto b = css::TuningBlock::read("duel.css", css, ".duel");
  auto n = [&](std::string_view name) { return b.number(name); };
  // Sizes are narrowed to float for drawing, while times and ratios stay double through `n`.
  auto f = [&](std::string_view name) { return static_cast<float>(b.number(name)); };
  DuelLook l;
  l.dark = n("--dark");
  l.fadeS = n("--fade-s");
  l.marginPx = f("--margin-px");
  l.insetPx = f("--inset-px");
  l.radiusPx = f("--radius-px");
  l.markerWPx = f("--marker-w-px");
  l.callPx = f("--call-px");
  l.facePx = f("--face-px");
  l.resultPx = f("--result-px");
  l.callPop = n("--call-pop");
  l.resultHoldS = n("--result-hold-s");
  l.zoneEase = n("--zone-ease");
  l.refusedS = n("--refused-s");
  l.aimSound = b.word("--aim-sound");
  l.bounceSound = b.word("--bounce-sound");
  l.cleanSound = b.word("--clean-sound");
  l.slowSound = b.word("--slow-sound");
  return l;
}

DropLook readDropLook(std::string_view css) {
  const auto b = css::TuningBlock::read("drop.css", css, ".drop");
  auto n = [&](std::string_view name) { return b.number(name); };
  auto f = [&](std::string_view name) { return static_cast<float>(b.number(name)); };
  // The struct's initial values don't act as fallbacks: every field is assigned below, so a new
  // field needs its own line here.
  DropLook l;
  l.dark = n("--dark");
  l.fadeS = n("--fade-s");
  l.marginPx = f("--margin-px");
  l.insetPx = f("--inset-px");
  l.bucketHPx = f("--bucket-h-px");
  l.labelPx = f("--label-px");
  l.iconPx = f("--icon-px");
  l.capPx = f("--cap-px");
  l.legendHPx = f("--legend-h-px");
  l.legendPx = f("--legend-px");
  l.legendIconPx = f("--legend-icon-px");
  l.legendPadPx = f("--legend-pad-px");
  l.legendGapPx = f("--legend-gap-px");
  l.legendGapYPx = f("--legend-gap-y-px");
  l.legendSidePx = f("--legend-side-px");
  l.popPx = f("--pop-px");
  l.popRisePx = f("--pop-rise-px");
  l.popS = n("--pop-s");
  l.glowS = n("--glow-s");
  l.restS = n("--rest-s");
  l.cooldownS = n("--cooldown-s");
  l.tickGapS = n("--tick-gap-s");
  l.resultHoldS = n("--result-hold-s");
  l.aimStep = n("--aim-step");
  l.aimSound = b.word("--aim-sound");
  l.dropSound = b.word("--drop-sound");
  l.pegSound = b.word("--peg-sound");
  l.landSound = b.word("--land-sound");
  l.multSound = b.word("--mult-sound");
  l.reduceSound = b.word("--reduce-sound");
  l.emptySound = b.word("--empty-sound");
  return l;
}

const DuelLook& shippedDuelLook() {
  // Parsed on the first call and kept until the program ends, so the reference stays good. If the
  // reader throws, nothing is stored and the next call parses again.
  static const DuelLook look = readDuelLook(kDuelSheet);
  return look;
}

const DropLook& shippedDropLook() {
  static const DropLook look = readDropLook(kDropSheet);
  return look;
}

}  // namespace jamboree::view
