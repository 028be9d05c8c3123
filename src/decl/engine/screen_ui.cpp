/*
 * Puts a Ui inside a container node of its own, so that a whole screen can be shown, parked or
 * frozen, and drives all such screens through one list. Each ScreenUi enters its raw pointer in
 * the ScreenUis at construction and takes it out at destruction, so the list must outlive its
 * screens. List order is construction order, which decides target ids and who is offered a page
 * scroll first.
 */
#include "decl/engine/screen_ui.hpp"

#include <algorithm>

namespace jamboree::decl {

ScreenUi::ScreenUi(ScreenUis& list, std::string name, const std::string& documentKey, const std::string& sheet,
                   render::Node& layer, ScreenUiOptions options)
    : list_(list),
      name_(std::move(name)),
      sharedDocument_(options.sharedDocument),
      sharedSheet_(options.sharedSheet),
      top_(options.top),
      container_(std::make_shared<render::Node>()),
      viewport_(options.ui.viewport) {
  container_->label = "screen " + name_;
  container_->visible = false;
  layer.addChild(container_);
  ui_ = std::make_unique<Ui>(container_, sharedDocument_ + documentKey, sharedSheet_ + "\n" + sheet, options.ui);
  list_.list_.push_back(this);
}

ScreenUi::~ScreenUi() {
  std::erase(list_.list_, this);
  // The Ui takes down its own nodes first, while its container is still attached to the layer.
  ui_.reset();
  container_->removeFromParent();
}

bool ScreenUi::visible() const { return container_->visible; }

void ScreenUi::show(const std::optional<Use>& u) {
  if (!u) {
    container_->visible = false;
    // The tree is about to be destroyed, so the next show must render even if its data is the
    // same.
    last_.reset();
    ui_->render(std::nullopt);
    return;
  }
  std::string data = serialise(*u);
  container_->visible = true;
  if (last_ && *last_ == data) return;
  ui_->render(u);
  // Stored only after render returns: if render throws, showing the same data again makes another
  // attempt.
  last_ = std::move(data);
  ++renders_;
}

void ScreenUi::park() { container_->visible = false; }

void ScreenUi::freeze(bool on) {
  frozen_ = on;
  container_->eventMode = on ? render::EventMode::none : render::EventMode::passive;
  if (on && viewport_) frozenViewport_ = viewport_();
}

void ScreenUi::reload(const std::string& documentKey, const std::string& sheet) {
  ui_->reload(sharedDocument_ + documentKey, sharedSheet_ + "\n" + sheet);
}

std::vector<Spill> ScreenUi::spills() const { return visible() ? ui_->spills() : std::vector<Spill>{}; }
std::vector<TinyText> ScreenUi::tiny(float size) const {
  return visible() ? ui_->tiny(size) : std::vector<TinyText>{};
}

std::vector<Target> ScreenUis::targets() {
  std::vector<Target> out;
  for (std::size_t i = 0; i < list_.size(); ++i) {
    ScreenUi& s = *list_[i];
    if (!s.visible() || s.frozen()) continue;
    for (Target& t : s.ui().targets()) {
      // Id "a" in the third screen becomes "2a". The number is a list position, so it shifts when
      // an earlier screen is destroyed.
      t.id = std::to_string(i) + t.id;
      out.push_back(std::move(t));
    }
  }
  return out;
}

bool ScreenUis::scrollPage(int direction) {
  for (bool top : {true, false})
    for (auto it = list_.rbegin(); it != list_.rend(); ++it)
      if ((*it)->top() == top && (*it)->visible() && !(*it)->frozen() && (*it)->ui().scrollPage(direction))
        return true;
  return false;
}

void ScreenUis::hideAll() {
  for (ScreenUi* s : list_) s->show(std::nullopt);
}

ScreenUis::Tick ScreenUis::tick(double dt) {
  Tick t;
  for (ScreenUi* s : list_) {
    if (!s->visible()) continue;
    if (s->frozen()) {
      if (s->viewport_) {
        const Viewport v = s->viewport_();
        // A tick of zero lays the frozen screen out for the new size without moving its clock.
        // Storing the size makes this happen once per change.
        if (!(v == s->frozenViewport_)) {
          s->frozenViewport_ = v;
          s->ui().tick(0);
        }
      }
      continue;
    }
    s->ui().tick(dt);
    t.busy = t.busy || s->ui().busy();
    t.looping = t.looping || s->ui().looping();
  }
  return t;
}

}  // namespace jamboree::decl
