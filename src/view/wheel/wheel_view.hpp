// The Wheel of Second Chances on screen, drawn over the fight in the effects
// layer: the screen falls dark, a beam of light opens and the wheel comes
// down it, the busted purse's coins fly onto the lucky wedges, a tap (a click,
// Space or Enter) spins it, it slows tick by tick onto the wedge the rules
// chose (teasing at an edge when the hash says so), the headline says saved
// or busted, and the wheel leaves; then the rules collect. The show decides
// nothing: the landed wedge is in the run once the spin is called.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rules/run/records.hpp"
#include "view/render/node.hpp"
#include "view/render/texture.hpp"

namespace jamboree::view {

struct WheelHooks {
  std::function<render::TextureRef(const std::string& name)> picture;
  std::function<void(const std::string& id, double pitch, double delay)> sound;
  std::function<void()> spin;     // the rules fix the landed wedge
  std::function<void()> collect;  // the stop has been shown
  std::function<bool()> calm;
  std::function<render::Rect()> visible;                            // design pixels
  std::function<std::optional<render::Rect>(const std::string&)> mark;  // the purse and the spin button
};

class WheelView {
 public:
  WheelView(render::Node& fx, WheelHooks hooks);
  ~WheelView();
  WheelView(const WheelView&) = delete;
  WheelView& operator=(const WheelView&) = delete;

  // The stores changed: a wheel in the run (once no reveal plays) starts the
  // show; the landed wedge, once the spin is called, starts the spin.
  void sync(const rules::Run& run, bool revealing);
  // One step of the show; true while it runs.
  bool frame(double dt);
  // A tap, a click or the confirm key: spins a waiting wheel. True while the show takes the input.
  bool press();
  bool showing() const;
  // For the browser tests: the show's stage and figures, as JSON.
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
