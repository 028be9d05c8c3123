// Which scene the current state shows (for its art and its scene change),
// the scene key, and the music mood: pure functions of what the stores hold.
#pragma once
#include <string>

namespace jamboree::view {

struct SceneState {
  std::string screen;        // the UI store's screen
  bool reveal = false;       // the UI store shows the reveal
  bool bonusResult = false;  // ... a bonus result
  bool history = false;      // ... the fight history
  bool reviewing = false;    // ... a review of a finished run
  std::string phase;         // the run's phase
};

std::string sceneOf(const SceneState& s);

// "{scene}:{wide}:{overlay}"
std::string sceneKey(const std::string& scene, bool wide, bool overlay);

struct MoodState {
  std::string screen;
  bool herd = false;       // the UI store shows a stampede
  bool revealing = false;  // a reveal is playing
  std::string phase;
  bool practice = false;
  int outlawsBeaten = 0;
  bool routeEmpty = true;
  bool fury = false;    // the fight's rules have fury
  bool furious = false;  // and it is on
};

struct Mood {
  bool change = true;  // false: keep the mood that plays
  std::string name;
  bool quiet = false, inside = false, furious = false;
  bool operator==(const Mood&) const = default;
};

Mood moodOf(const MoodState& s);

}  // namespace jamboree::view
