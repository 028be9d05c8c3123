// Reveal playback: a batch of rule events (a spin, a fired line, the
// outlaw's turn, a kill) played as timed beats on the machine view, the HUD's
// tallies counted along in the UI store, and the reveal finished through the
// reveal cycle when the last beat has played.
//
//   RevealPlayback playback(view, hooks);
//   playback.start(run);      // the flow's onReveal
//   playback.frame(dt);       // every frame; true while it plays
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "rules/flow/listeners.hpp"
#include "rules/store/states.hpp"
#include "view/fight/beats.hpp"
#include "view/fight/damage_landing.hpp"
#include "view/fight/fight_sound.hpp"
#include "view/fight/machine_view.hpp"

namespace jamboree::view {

struct PlaybackHooks {
  // A write to the UI store (the tallies), made from a beat.
  std::function<void(const std::function<rules::UiState::Patch(const rules::UiState&)>&)> ui;
  std::function<void()> finished;  // revealFinished
  std::function<void(bool)> setSpinning;
  FightSound sound;
  std::function<bool(const std::string& kind)> desert;  // a desert symbol (its guard sounds of goo)
  std::function<std::string(const std::string& kind)> suit;  // a symbol's suit (its orbs' colour)
  std::function<double()> pace;  // 0.8 slow, 1 normal, 1.25 fast
  std::function<void(const std::vector<std::string>&)> log;
  const content::Content* content = nullptr;
  // The bonus games' shows: how long one holds an event of its own, and its moment.
  ShowHold showHold;
  std::function<void(const rules::Json& event)> show;
  // The board a spin's reels land on, when a show changes it after (last rites), or none.
  std::function<rules::RunPtr(const rules::Run& run)> landing;
};

class RevealPlayback {
 public:
  RevealPlayback(MachineView& view, PlaybackHooks hooks) : view_(view), hooks_(std::move(hooks)) {}

  void start(const rules::RunPtr& run);
  // Advances by dt seconds of real time; true while a batch plays.
  bool frame(double dt);
  // Stops the reels early and moves the queued beats earlier by the time saved.
  void slam();
  bool playing() const { return run_ != nullptr; }
  // Drops the batch without finishing it (leaving the run).
  void drop();

 private:
  void run(const Beat& beat);
  void tally(const std::function<void(rules::UiState::Patch&, const rules::UiState&)>& change);
  void sound(const std::string& id, double pitch = 1, double delay = 0) const;
  void sounds(const std::vector<SoundCue>& cues) const;
  void spinExtras(const rules::Run& run, const rules::Json& spun);
  void stopPayout(double fade);
  // Lands `amount` more shots of the hit event `event` belongs to (none: the hit settles).
  void landDamage(int event, std::optional<int> amount);
  void breakGuard(render::Point at, bool gone);

  MachineView& view_;
  PlaybackHooks hooks_;
  rules::RunPtr run_;
  std::vector<Beat> beats_;
  std::size_t next_ = 0;
  double clock_ = 0, scale_ = 1;
  bool spinShown_ = false;
  std::vector<int> path_;
  int steps_ = 0, damage_ = 0;
  int startHp_ = 0, maxHp_ = 1;  // the outlaw's health as the batch began, and its maximum
  bool ticked_ = false;  // the tally's "tick" plays once a batch
  LandingPlan landing_;   // each hit's damage, landing as its shots arrive
  // The bounty's coin bed, looping until the last coin lands.
  std::function<void(double)> payoutLoop_;
  double payoutEnds_ = -1;
};

}  // namespace jamboree::view
