// Which sounds are baked into which sheet, at which pitch steps: the
// heaviest jingles and bonus sounds, and the sets of sounds a show plays
// together, grouped by the moods they are heard in.
#pragma once
#include <string>
#include <vector>

namespace jamboree::sound {

struct PlannedSound {
  std::string id;
  std::vector<int> steps{0};  // pitch steps in semitones, the key's semitones included
};

struct PlannedSheet {
  std::string name;
  std::string keyMood;  // the mood whose music key keyed sounds are baked in
  std::vector<std::string> moods;
  bool preload = false;
  std::vector<PlannedSound> sounds;
};

const std::vector<PlannedSheet>& sheetPlan();

}  // namespace jamboree::sound
