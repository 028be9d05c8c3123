// The end card's show: the moments it plays after a run ends (the title, the
// stars flying onto the kit, the score lines and the badges of a win, the
// struck mugs and the ender's ring of a loss, the cheer), each with its
// sounds, and how far the show has come at any time.
#pragma once
#include <string>
#include <vector>

namespace jamboree::screens {

// The moments' timing, in seconds (the look table's end numbers).
struct EndTiming {
  double titleAt = 0.3, starAt = 0.4, starGap = 0.35, starFly = 0.4, scoreAt = 0.8, scoreAfter = 0.5;
  double lineGap = 0.3, bestAfter = 0.25, badgeAt = 0.4, badgeGap = 0.35, badgeS = 0.4, cheerAfter = 0.35;
  double mugAt = 0.7, mugGap = 0.16, enderAfter = 0.35;
};

struct EndShowInput {
  bool won = false;
  int stars = 0;       // starred kit items
  int badges = 0;      // badges earned (a win)
  bool stamp = false;  // a first win or a new best to stamp (a win)
  int mugs = 0;        // outlaws brought down (a loss)
};

struct EndSound {
  std::string id;
  double pitch = 1;
  bool operator==(const EndSound&) const = default;
};

// `what`: title, star, line, stamp, badge, missed, cheer, mug, ender, done;
// `index` counts stars, lines (0..2, the third the total), badges and mugs.
struct EndMoment {
  double at = 0;
  std::string what;
  int index = 0;
  std::vector<EndSound> sounds;
};

// Every moment in time order, the last one `done`.
std::vector<EndMoment> endMoments(const EndShowInput& in, const EndTiming& timing);

// How far the show has come.
struct EndProgress {
  bool title = false;
  int stars = 0, lines = 0, badges = 0, mugs = 0;
  bool stamp = false, missed = false, ender = false, cheer = false, done = false;
  bool operator==(const EndProgress&) const = default;
};

EndProgress progressAt(const std::vector<EndMoment>& moments, double t);
// The whole show seen.
EndProgress finishedProgress(const std::vector<EndMoment>& moments);

}  // namespace jamboree::screens
