// Feeds mutated stored runs to the loader. Whatever it accepts must be a
// valid run that stores and loads again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../rules/fixture_catalog.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace jamboree::rules;
  static const auto catalog = testing::fixtureCatalog();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return 0;
  auto run = loadStoredRun(value, *catalog);
  if (!run) return 0;
  if (!brokenInvariant(*run, *catalog).empty()) std::abort();
  std::string stored = runToJson(*run).dump();
  auto again = loadStoredRun(Json::parse(stored), *catalog);
  if (!again || runToJson(*again).dump() != stored) std::abort();
  return 0;
}
