// The update offer's decisions, apart from the browser: what a check finds,
// and the watchdog that fails an update that stopped moving.
#pragma once
#include <optional>
#include <string>

#include "web/web_status.hpp"

namespace jamboree::web {

// The stored answer to past offers (local storage "cinderwick-updates").
struct UpdatePrefs {
  std::string dismissed;  // a build id
  bool paused = false;    // no more update prompts
  bool operator==(const UpdatePrefs&) const = default;
};
UpdatePrefs parseUpdatePrefs(const std::string& text);  // bad or empty text: no prefs
std::string updatePrefsJson(const UpdatePrefs& prefs);

// Before the lists are read: "" to go on reading them, else the answer.
std::string checkGate(bool forced, const UpdatePrefs& prefs, bool online);

struct CheckOutcome {
  std::string result;                  // "none" or "found"
  std::optional<UpdateStatus> update;  // the offer to show afterwards
};

// With both lists read: the running build's version (the list as cached) and
// the server's (fresh).
CheckOutcome checkOutcome(const std::optional<UpdateStatus>& shown, const std::string& runningVersion,
                          const std::string& freshVersion, const std::string& freshGame, const UpdatePrefs& prefs,
                          bool forced);

// Fails an update that made no progress for 30 s; looked at every 5 s.
class UpdateWatchdog {
 public:
  static constexpr double kStallMs = 30000, kLookMs = 5000;
  void start(double now) { last_ = now, running_ = true; }
  void progress(double now) { last_ = now; }
  void stop() { running_ = false; }
  bool running() const { return running_; }
  // True once, when the update has stalled.
  bool stalled(double now) {
    if (!running_ || now - last_ < kStallMs) return false;
    running_ = false;
    return true;
  }

 private:
  double last_ = 0;
  bool running_ = false;
};

// Progress messages are passed on every 250 ms, or at once at the end.
class Throttle {
 public:
  explicit Throttle(double everyMs) : every_(everyMs) {}
  bool due(double now, bool final) {
    if (!final && now - last_ < every_ && started_) return false;
    last_ = now, started_ = true;
    return true;
  }

 private:
  double every_, last_ = 0;
  bool started_ = false;
};

}  // namespace jamboree::web
