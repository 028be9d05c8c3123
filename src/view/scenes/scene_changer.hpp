// The scene changer: when the game moves to another scene, the old scene is
// caught as a picture in the cover layer and played out (a fade, an iris on a
// mark, a zoom towards it, a dissolve or a slide), the screen stays covered a
// moment while the new scene is built underneath, and the new scene is played
// in (a fade or an iris). The cover takes every tap while it stands. Panels
// are not scenes: they never start a change.
//
//   SceneChanger changer(client, kScenesSheet, {mark, picture});
//   changer.change("map", "fight", calm);   // just before the screens swap
//   changer.frame(dt);                      // every frame; true while it plays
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
  // One step of the change; true while it plays.
  bool frame(double dt);
  // Ends any change at once (the screens' clock is held for a still picture).
  void finish();
  bool active() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
