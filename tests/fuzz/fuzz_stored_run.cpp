// Feeds mutated stored runs to the loader. Whatever it accepts must be a
// valid run that stores and loads again to the same text, and every rule of
// the machine and the line must take it without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../rules/fixture_catalog.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/machine.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace jamboree::rules;
  static const auto catalog = testing::fixtureCatalog();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return 0;
  auto loaded = loadStoredRun(value, *catalog);
  if (!loaded) return 0;
  if (!brokenInvariant(*loaded, *catalog).empty()) std::abort();
  std::string stored = runToJson(*loaded).dump();
  auto again = loadStoredRun(Json::parse(stored), *catalog);
  if (!again || runToJson(*again).dump() != stored) std::abort();

  RunPtr run = std::make_shared<const Run>(std::move(*loaded));
  for (int reel = -1; reel <= run->reels; ++reel) {
    toggleHold(run, reel, *catalog);
    nudge(run, reel, *catalog);
    reroll(run, reel, *catalog);
  }
  placeToken(run, 0, *catalog);
  cellRanges(*run, *catalog);
  drawOdds(*run, *catalog);
  for (const Path& line : allLines({run->reels, run->rows})) {
    linePreview(*run, line, *catalog);
    linkStates(*run, line, *catalog);
  }
  for (RunPtr next : {spin(run, *catalog), respin(run, *catalog), gaugeFire(run, *catalog)})
    if (next != run && !brokenInvariant(*next, *catalog).empty()) std::abort();
  return 0;
}
