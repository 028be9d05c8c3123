// The scene changer: when the game moves to another scene, the old scene is
// caught as a picture in the cover layer and played out (a fade, an iris on a
// mark, a zoom towards it, a dissolve or a slide). A zoom catches the back
// layers and the front layers as two pictures; leaving a fight for the map
// catches none: the fight plays on under the closing iris. The screen stays
// covered a moment while the new scene is built underneath (the `covered`
// hook, once the cover is full), and the new scene is played in (a fade or an
// iris). The cover takes every tap while it stands. Panels are not scenes:
// they never start a change.
//
//   SceneChanger changer(client, kScenesSheet, {mark, picture});
//   changer.change("map", "fight", calm);   // just before the screens swap
//   changer.frame(dt);                      // every frame; true while it plays
//   changer.advance(seconds);               // the screens' clock moved on by hand
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "view/client/client.hpp"
#include "view/scenes/wipe.hpp"

namespace jamboree::view {

struct SceneChangerHooks {
  // A mark's box in the stage's design space; none when it is not showing.
  std::function<std::optional<render::Rect>(const std::string&)> mark;
  std::function<render::TextureRef(const std::string&)> picture;
  // A dark change stops the music under the cover (fading out over its
  // seconds) and brings it back as the new scene shows (fading in).
  std::function<void(double fadeOut)> pauseMusic;
  std::function<void(double fadeIn)> resumeMusic;
  // The cover is full for the first time in this change: the new scene can be
  // built underneath without showing early. Called once per change (at the
  // latest when it ends).
  std::function<void()> covered;
  // A monotonic clock in milliseconds: the change counts the time that really
  // passed, so slow frames, and the new scene's build under the cover, take
  // from its length rather than adding to it. Without it, the frame steps.
  std::function<double()> now;
};

class SceneChanger {
 public:
  SceneChanger(Client& client, std::string sheet, SceneChangerHooks hooks);
  ~SceneChanger();
  SceneChanger(const SceneChanger&) = delete;
  SceneChanger& operator=(const SceneChanger&) = delete;

  // The screens are about to swap from one scene to another. With `calm` every
  // change is a plain short fade. A change still going out or holding takes
  // the new scene's way in; one already coming in starts again from a new picture.
  void change(const std::string& from, const std::string& to, bool calm);
  // One frame of the change (dt: the frame step, used when there is no
  // `now` clock); true while it plays.
  bool frame(double dt);
  // Moves the change on by exactly `seconds` (the screens' clock moved by hand).
  bool advance(double seconds);
  // Ends any change at once (the screens' clock is held for a still picture).
  void finish();
  bool active() const;
  // The cover is full (the hold): what is under it does not show.
  bool covering() const;
  // The old scene's pictures the change holds: one, two for a zoom (its back
  // and front layers), none for a cut or a live change.
  int pictures() const;
  // Going out with the old scene still on the stage, playing under the
  // closing iris (leaving a fight for the map).
  bool live() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
