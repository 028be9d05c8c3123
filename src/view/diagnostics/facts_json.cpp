/*
 * Turns loosely typed JSON into a Facts record. The small readers look up one member each and give
 * a fallback when it is missing or of the wrong type, so a partial document still yields a full
 * record instead of an exception. factsFromJson applies them section by section, and thisBuild
 * supplies the build facts from compile-time macros.
 */
#include "facts_json.hpp"

namespace jamboree::diagnostics {
namespace {

using nlohmann::json;

// Gives a shared null value for a missing member or a parent that is no object, so lookups chain:
// without "screen", each number read from it takes its fallback. Otherwise the reference points
// into the object and lives no longer than it does.
const json& field(const json& object, const char* name) {
  static const json none;
  if (!object.is_object()) return none;
  const auto it = object.find(name);
  return it == object.end() ? none : *it;
}

std::string text(const json& object, const char* name, std::string fallback = {}) {
  const json& value = field(object, name);
  return value.is_string() ? value.get<std::string>() : fallback;
}

bool flag(const json& object, const char* name, bool fallback = false) {
  const json& value = field(object, name);
  return value.is_boolean() ? value.get<bool>() : fallback;
}

double number(const json& object, const char* name, double fallback = 0) {
  const json& value = field(object, name);
  return value.is_number() ? value.get<double>() : fallback;
}

// Keeps "not reported" apart from a real 0, which number with its default fallback cannot do.
std::optional<double> optionalNumber(const json& object, const char* name) {
  const json& value = field(object, name);
  if (value.is_number()) return value.get<double>();
  return std::nullopt;
}

// Keeps only arrays of exactly two elements and skips other entries without a word.
Rows rows(const json& list) {
  Rows out;
  if (!list.is_array()) return out;
  for (const auto& row : list)
    if (row.is_array() && row.size() == 2) {
      // Values that are not strings are written as JSON text, so ["cores", 8] becomes "cores" and
      // "8".
      const auto part = [](const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); };
      out.emplace_back(part(row[0]), part(row[1]));
    }
  return out;
}

}  // namespace

Facts factsFromJson(const json& gathered, BuildFacts build) {
  Facts facts;
  facts.build = std::move(build);
  facts.desktop = flag(gathered, "desktop");
  facts.standalone = flag(gathered, "standalone");
  facts.appleDevice = flag(gathered, "appleDevice");
  facts.smallTouch = flag(gathered, "smallTouch");
  facts.coarsePointer = flag(gathered, "coarsePointer");
  facts.maxTouchPoints = static_cast<int>(number(gathered, "maxTouchPoints"));
  facts.userAgent = text(gathered, "userAgent");
  facts.language = text(gathered, "language");
  // The hints stay unset unless an object was gathered; an empty object sets them with empty texts
  // and no brands.
  if (const json& hints = field(gathered, "hints"); hints.is_object()) {
    ClientHints parsed;
    if (const json& brands = field(hints, "fullVersionList"); brands.is_array())
      for (const auto& brand : brands) parsed.fullVersionList.push_back({text(brand, "brand"), text(brand, "version")});
    parsed.platform = text(hints, "platform");
    parsed.platformVersion = text(hints, "platformVersion");
    parsed.model = text(hints, "model");
    facts.hints = std::move(parsed);
  }
  facts.hostRows = rows(field(gathered, "hostRows"));
  facts.graphicsProbe = rows(field(gathered, "graphics"));
  const json& screen = field(gathered, "screen");
  facts.innerWidth = static_cast<int>(number(screen, "innerWidth"));
  facts.innerHeight = static_cast<int>(number(screen, "innerHeight"));
  // The ratio falls back to 1, not 0, so an unknown screen reads as unscaled.
  facts.devicePixelRatio = number(screen, "devicePixelRatio", 1);
  facts.screenWidth = static_cast<int>(number(screen, "width"));
  facts.screenHeight = static_cast<int>(number(screen, "height"));
  facts.displayMode = text(screen, "displayMode", "unknown");
  // Set as a whole or not at all: once the object exists, a missing usage or quota reads as 0.
  if (const json& storage = field(gathered, "storage"); storage.is_object())
    facts.storage = StorageEstimate{number(storage, "usage"), number(storage, "quota"), flag(storage, "persisted")};
  const json& offline = field(gathered, "offline");
  facts.offline.copyState = text(offline, "copyState", "off");
  facts.offline.copyPercent = static_cast<int>(number(offline, "copyPercent"));
  // These two stay empty when no number came, unlike copyPercent, which becomes 0.
  facts.offline.copyDone = optionalNumber(offline, "copyDone");
  facts.offline.copyTotal = optionalNumber(offline, "copyTotal");
  facts.offline.serviceWorker = text(offline, "serviceWorker", "not in this browser");
  if (const json& kept = field(offline, "keptBuilds"); kept.is_array())
    for (const auto& build : kept)
      if (build.is_string()) facts.offline.keptBuilds.push_back(build.get<std::string>());
  // Without a report the device counts as online.
  facts.offline.online = flag(offline, "online", true);
  return facts;
}

BuildFacts thisBuild() {
  BuildFacts build;
#ifdef JAMBOREE_GAME_VERSION
  // A macro that is defined but empty counts as unset and leaves the field's default; the commit
  // and date below work the same way.
  if (*JAMBOREE_GAME_VERSION) build.version = JAMBOREE_GAME_VERSION;
#endif
#ifdef JAMBOREE_BUILD_COMMIT
  if (*JAMBOREE_BUILD_COMMIT) build.commit = JAMBOREE_BUILD_COMMIT;
#endif
#ifdef JAMBOREE_BUILD_DATE
  if (*JAMBOREE_BUILD_DATE) build.built = JAMBOREE_BUILD_DATE;
#endif
#ifdef NDEBUG
  // NDEBUG also switches off the standard assert, so a build marked as release is one without
  // those checks.
  build.release = true;
#else
  build.release = false;
#endif
  return build;
}

}  // namespace jamboree::diagnostics
