/*
 * Turns store state into scene names, scene keys and music moods through ordered checks in which
 * the first match wins.
 */
#include "view/client/scene_policy.hpp"

namespace jamboree::view {

std::string sceneOf(const SceneState& s) {
  if (s.screen == "title") return "title";
  // These come before the phase checks, so the history opened in the map phase still gives the
  // fight scene.
  if (s.reveal || s.bonusResult || s.history) return "fight";
  // Must precede the won and lost check below, which would give "end" for a finished run under
  // review.
  if (s.reviewing && (s.phase == "lost" || s.phase == "won")) return "map";
  if (s.phase == "gunslinger") return "gunslinger";
  if (s.phase == "church") return "church";
  if (s.phase == "booster" || s.phase == "draft" || s.phase == "vault" || s.phase == "potion") return "prizes";
  if (s.phase == "map") return "map";
  if (s.phase == "place") return "place";
  if (s.phase == "won" || s.phase == "lost") return "end";
  return "fight";
}

std::string sceneKey(const std::string& scene, bool wide, bool overlay) {
  return scene + ":" + (wide ? "true" : "false") + ":" + (overlay ? "true" : "false");
}

Mood moodOf(const MoodState& s) {
  auto is = [&](std::initializer_list<const char*> phases) {
    for (auto* p : phases)
      if (s.phase == p) return true;
    return false;
  };
  if (s.screen == "title") return {true, "title"};
  if (s.herd) return {true, "herd"};
  // A reveal keeps the mood that plays, but the title screen and a herd still win over it.
  if (s.revealing) return {false, ""};
  if (is({"lost", "won"})) return {true, "title"};
  if (s.practice) return {true, "practice"};
  if (s.phase == "gunslinger") return {true, "title"};
  if (is({"church", "booster", "draft", "vault", "potion"})) return {true, "church"};
  if (is({"map", "place"})) {
    // On the map phase, quiet is false only while no outlaw is beaten and the route is empty.
    bool quiet = s.outlawsBeaten > 0 || !s.routeEmpty || s.phase == "place";
    return {true, "map", quiet, s.phase == "place"};
  }
  if (s.fury) return {true, "devil", false, false, s.furious};
  return {true, "fight"};
}

}  // namespace jamboree::view
