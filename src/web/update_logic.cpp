/*
 * Reads and writes the stored update preferences and decides what an update check reports, without
 * keeping state. checkGate can answer before the lists are read; checkOutcome then compares the
 * build ids.
 */
#include "web/update_logic.hpp"

#include <nlohmann/json.hpp>

namespace jamboree::web {

UpdatePrefs parseUpdatePrefs(const std::string& text) {
  UpdatePrefs prefs;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return prefs;
  // A field of the wrong type keeps its default without affecting the other.
  if (j.contains("dismissed") && j["dismissed"].is_string()) prefs.dismissed = j["dismissed"].get<std::string>();
  if (j.contains("paused") && j["paused"].is_boolean()) prefs.paused = j["paused"].get<bool>();
  return prefs;
}

std::string updatePrefsJson(const UpdatePrefs& prefs) {
  nlohmann::json j = nlohmann::json::object();
  if (!prefs.dismissed.empty()) j["dismissed"] = prefs.dismissed;
  j["paused"] = prefs.paused;
  return j.dump();
}

std::string checkGate(bool forced, const UpdatePrefs& prefs, bool online) {
  if (prefs.paused && !forced) return "none";
  if (!online) return "offline";
  return "";
}

CheckOutcome checkOutcome(const std::optional<UpdateStatus>& shown, const std::string& runningVersion,
                          const std::string& freshVersion, const std::string& freshGame, const UpdatePrefs& prefs,
                          bool forced) {
  if (freshVersion == runningVersion) return {"none", std::nullopt};
  // A dismissed build is offered again only by a forced check; `shown` is handed back unchanged.
  if (!forced && prefs.dismissed == freshVersion) return {"none", shown};
  // The same build keeps its current status, unless it failed: then a new "ready" offer replaces
  // it.
  if (shown && shown->build == freshVersion && shown->state != "failed") return {"found", shown};
  return {"found", UpdateStatus{"ready", freshGame, freshVersion, 0, 0}};
}

}  // namespace jamboree::web
