/*
 * Turns the `.sky` block of a style sheet into a SkyLook, the plain struct of sizes, seconds,
 * alphas and sound names that tunes the sky show. The shipped sheet is parsed on the first request
 * and later requests get the same object, while a caller with other CSS text gets a fresh look
 * each time. Variables are looked up by exact name, so a renamed one must change in the sheet and
 * here together.
 */
#include "view/bonus/sky_sheet.hpp"

#include <cmath>

#include "decl/css/tokens.hpp"

// Without extern a const pointer at this scope has internal linkage and would not link to its
// definition elsewhere.
extern const char* const kSkySheet;

namespace jamboree::view {

SkyLook readSkyLook(std::string_view css) {
  const auto b = css::TuningBlock::read("sky.css", css, ".sky");
  auto n = [&](std::string_view name) { return b.number(name); };
  auto f = [&](std::string_view name) { return static_cast<float>(b.number(name)); };
  // Rounds rather than truncates, so 2.6 gives 3; halves go away from zero.
  auto i = [&](std::string_view name) { return static_cast<int>(std::lround(b.number(name))); };
  SkyLook l;
  l.symbolFill = n("--symbol-fill");
  l.towerFill = n("--tower-fill");
  l.towerAlpha = n("--tower-alpha");
  l.suitWash = n("--suit-wash");
  l.stars = i("--stars");
  l.introS = n("--intro-s");
  l.nightAlpha = n("--night-alpha");
  l.nightOutS = n("--night-out-s");
  l.topPlaquePx = f("--top-plaque-px");
  l.topInsetPx = f("--top-inset-px");
  l.bottomPlaquePx = f("--bottom-plaque-px");
  l.bottomInsetPx = f("--bottom-inset-px");
  l.suitPx = f("--suit-px");
  l.wildsPx = f("--wilds-px");
  l.labelPx = f("--label-px");
  l.payPx = f("--pay-px");
  l.stampPx = f("--stamp-px");
  l.pickS = n("--pick-s");
  l.pickFlicks = i("--pick-flicks");
  l.raceMin = n("--race-min");
  l.raceMax = n("--race-max");
  l.spinS = n("--spin-s");
  l.stopGapS = n("--stop-gap-s");
  l.stopTailS = n("--stop-tail-s");
  l.dropS = n("--drop-s");
  l.bouncePx = f("--bounce-px");
  l.stopStep = i("--stop-step");
  l.tallRows = i("--tall-rows");
  l.fireGapS = n("--fire-gap-s");
  l.fireMaxS = n("--fire-max-s");
  l.firePop = n("--fire-pop");
  l.fireSemitones = i("--fire-semitones");
  l.dimAlpha = n("--dim-alpha");
  l.multS = n("--mult-s");
  l.totalHoldS = n("--total-hold-s");
  l.bigHits = i("--big-hits");
  l.hugeHits = i("--huge-hits");
  l.autoFirstS = n("--auto-first-s");
  l.autoS = n("--auto-s");
  l.summaryS = n("--summary-s");
  l.multClimbMax = i("--mult-climb-max");
  l.pickSound = b.word("--pick-sound");
  l.suitSound = b.word("--suit-sound");
  l.stretchSound = b.word("--stretch-sound");
  l.stopSound = b.word("--stop-sound");
  l.tickSound = b.word("--tick-sound");
  l.fireSound = b.word("--fire-sound");
  l.multSound = b.word("--mult-sound");
  l.rollupSound = b.word("--rollup-sound");
  l.bigSound = b.word("--big-sound");
  l.hugeSound = b.word("--huge-sound");
  l.noneSound = b.word("--none-sound");
  l.finalSound = b.word("--final-sound");
  l.summarySound = b.word("--summary-sound");
  return l;
}

const SkyLook& shippedSkyLook() {
  // Initialised once, even with several threads; if reading throws, nothing is kept and the next
  // call tries again.
  static const SkyLook look = readSkyLook(kSkySheet);
  return look;
}

}  // namespace jamboree::view
