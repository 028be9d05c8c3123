// The quick draw's and the Drop's numbers and sounds, from the `.duel`
// block of duel.css and the `.drop` block of drop.css (sizes in design
// pixels, times in seconds). A missing or bad number throws, naming the
// sheet and the variable; the shipped sheets are read whole when first asked
// for, so a bad number stops the client at start rather than mid-game.
#pragma once
#include <string>
#include <string_view>

namespace jamboree::view {

struct DuelLook {
  double dark = 0, fadeS = 0;
  float marginPx = 0, insetPx = 0, radiusPx = 0, markerWPx = 0, callPx = 0, facePx = 0, resultPx = 0;
  double callPop = 1, resultHoldS = 0, zoneEase = 0, refusedS = 0;
  std::string aimSound, bounceSound, cleanSound, slowSound;
};

struct DropLook {
  double dark = 0, fadeS = 0;
  float marginPx = 0, insetPx = 0, bucketHPx = 0, labelPx = 0, iconPx = 0, capPx = 0;
  float legendHPx = 0, legendPx = 0, legendIconPx = 0, legendPadPx = 0, legendGapPx = 0, legendGapYPx = 0,
        legendSidePx = 0;
  float popPx = 0, popRisePx = 0;
  double popS = 0, glowS = 0, restS = 0, cooldownS = 0, tickGapS = 0, resultHoldS = 0, aimStep = 0;
  std::string aimSound, dropSound, pegSound, landSound, multSound, reduceSound, emptySound;
};

DuelLook readDuelLook(std::string_view css);
DropLook readDropLook(std::string_view css);
// The sheets compiled into the client.
const DuelLook& shippedDuelLook();
const DropLook& shippedDropLook();

}  // namespace jamboree::view
