#include "view/scenes/scene_changer.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::view {

namespace {

enum class Phase { none, out, hold, in };

// Only the iris and the fade have an opening word, because readWipe() accepts no other moving
// style for the way in.
const char* phaseWord(const std::string& style, bool out) {
  if (style == "iris") return out ? "IRIS CLOSE" : "IRIS OPEN";
  if (style == "zoom") return "ZOOM CLOSE";
  if (style == "dissolve") return "DISSOLVE CLOSE";
  if (style == "slide") return "SLIDE CLOSE";
  return out ? "FADE CLOSE" : "FADE OPEN";
}

std::string upper(std::string s) {
  // toupper is undefined for negative values, so each char goes through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

struct SceneChanger::Impl {
  Client& client;
  std::string sheet;
  SceneChangerHooks hooks;
  std::shared_ptr<render::Sprite> picture;  // the old scene (for a zoom, its back layers)
  // A zoom's front layers (the signs and buttons), caught apart so they swell
  // faster than the scene behind them and fade.
  std::shared_ptr<render::Sprite> front;
  // Under the picture, the cover's colour: what a fading picture (the zoom)
  // fades into, so the stage beneath (the old screen until the cover is
  // full) never shows through it.
  std::shared_ptr<render::Graphics> backing;
  std::shared_ptr<render::Graphics> cover;
  // The iris: an inverse mask of the cover, a circle or a picture, kept for the change.
  std::shared_ptr<render::Graphics> holeCircle = std::make_shared<render::Graphics>();
  std::shared_ptr<render::Sprite> holePicture = std::make_shared<render::Sprite>();
  render::RenderTexture caught, caughtFront;
  // Leaving a fight for the map takes no picture: the fight stays on the
  // stage, still playing, while the iris closes on it.
  bool live = false;
  Wipe wipe;
  Phase phase = Phase::none;
  bool musicPaused = false;  // a dark change stopped the music
  bool arrived = true;       // the covered hook ran for this change
  double realAt = 0;         // the monotonic clock at the last step, ms
  double t = 0;
  std::string from, to;

  Impl(Client& c, std::string s, SceneChangerHooks h) : client(c), sheet(std::move(s)), hooks(std::move(h)) {
    backing = client.layer(Layer::cover).make<render::Graphics>();
    backing->visible = false;
    backing->eventMode = render::EventMode::none;
    picture = client.layer(Layer::cover).make<render::Sprite>();
    picture->visible = false;
    picture->eventMode = render::EventMode::none;
    front = client.layer(Layer::cover).make<render::Sprite>();
    front->visible = false;
    front->eventMode = render::EventMode::none;
    cover = client.layer(Layer::cover).make<render::Graphics>();
    cover->visible = false;
    cover->eventMode = render::EventMode::none;
  }

  ~Impl() {
    backing->removeFromParent();
    picture->removeFromParent();
    front->removeFromParent();
    cover->removeFromParent();
  }

  render::Rect screen() const { return client.design().visible(); }

  // Where an iris or a zoom centres: the middle, a mark's middle, or shares of the screen.
  render::Point pointAt(const std::string& at) const {
    // A leading number means shares of the screen: "0.25 0.5" on a 400 x 300 screen at the origin
    // gives (100, 150). Anything else is looked up as a mark, and the middle stands in when the
    // mark is not showing.
    const render::Rect v = screen();
    const render::Point middle{v.x + v.width / 2, v.y + v.height / 2};
    if (at == "center" || at.empty()) return middle;
    char* end = nullptr;
    const double x = std::strtod(at.c_str(), &end);
    // strtod leaves end at the start of the text when it finds no number, which tells shares from
    // names.
    if (end != at.c_str()) {
      const double y = std::strtod(end, nullptr);
      return {v.x + static_cast<float>(x) * v.width, v.y + static_cast<float>(y) * v.height};
    }
    if (hooks.mark)
      if (auto r = hooks.mark(at)) return {r->x + r->width / 2, r->y + r->height / 2};
    return middle;
  }

  // The distance to the farthest corner is the radius at which a round hole uncovers the whole
  // screen: 250 from the middle of a 400 x 300 one. It is at least 1 because aperture() divides by
  // it.
  float cornerDistance(render::Point p) const {
    const render::Rect v = screen();
    float far = 0;
    for (float x : {v.x, v.x + v.width})
      for (float y : {v.y, v.y + v.height}) far = std::max(far, std::hypot(x - p.x, y - p.y));
    return std::max(far, 1.0f);
  }

  // Null means the round hole is used, which also covers a picture that is missing or has no width
  // yet.
  render::TextureRef shapePicture(const std::string& shape) const {
    if (shape == "circle" || !hooks.picture) return nullptr;
    auto tex = hooks.picture(shape);
    return tex && tex->width > 0 ? tex : nullptr;
  }

  // The aperture an iris holds during its pause: a share, or a mark's size.
  double aperture(const WipeSide& side) const {
    // Turns the pause size into the same 0..1 measure that drawIris() takes. An 80 x 100 mark seen
    // from the middle of a 400 x 300 screen gives 80 / (2 * 250) = 0.16 for a circle. An unknown
    // mark gives 0.5.
    char* end = nullptr;
    const double n = std::strtod(side.pauseSize.c_str(), &end);
    if (end != side.pauseSize.c_str()) return std::clamp(n, 0.0, 1.0);
    const auto box = hooks.mark ? hooks.mark(side.pauseSize) : std::nullopt;
    if (!box) return 0.5;
    const float dist = cornerDistance(pointAt(side.at));
    if (auto tex = shapePicture(side.shape)) {
      // Reverses the scale worked out in drawIris(), so at the pause the shape's picture just fits
      // inside the mark's box. Change the two together.
      const double core = wipe.shapeCorePx > 0 ? wipe.shapeCorePx : std::min(tex->width, tex->height) / 2.2;
      return std::min(box->width / tex->width, box->height / tex->height) * core / dist;
    }
    return std::min(box->width, box->height) / (2.0 * dist);
  }

  // Draws the stage into a new texture at the sheet's resolution, showing
  // only the layers `shown` lets through (the cover layer never).
  render::RenderTexture catchLayers(const std::function<bool(Layer)>& shown) {
    render::Renderer& r = client.renderer();
    const float res = client.resolution() * static_cast<float>(wipe.snapshotRes);
    const float w = r.pixelWidth() / client.resolution(), h = r.pixelHeight() / client.resolution();
    if (w <= 0 || h <= 0) return {};
    std::array<bool, kLayerNames.size()> was{};
    for (std::size_t i = 0; i < was.size(); i++) {
      render::Node& l = client.layer(static_cast<Layer>(i));
      was[i] = l.visible;
      l.visible = was[i] && shown(static_cast<Layer>(i));
    }
    render::RenderTexture rt = r.createRenderTexture(w, h, res);
    r.renderTo(client.stage(), rt, render::Matrix::scale(res, res));
    for (std::size_t i = 0; i < was.size(); i++) client.layer(static_cast<Layer>(i)).visible = was[i];
    return rt;
  }

  // Catches the stage as it stands as a picture over it; a zoom catches the
  // back layers and the front layers as two.
  void catchOldScene() {
    releasePicture();
    const bool zoom = wipe.out.style == "zoom";
    caught = catchLayers([zoom](Layer l) {
      return l != Layer::cover && (!zoom || l == Layer::backdrop || l == Layer::machine);
    });
    if (!caught.texture) return;
    picture->texture = caught.texture;
    picture->visible = true;
    if (zoom) {
      caughtFront = catchLayers([](Layer l) { return l == Layer::ui || l == Layer::fx || l == Layer::top; });
      front->texture = caughtFront.texture;
      front->visible = caughtFront.texture != nullptr;
    }
    const render::Rect v = screen();
    backing->clear().rect(v.x - 1, v.y - 1, v.width + 2, v.height + 2).fill(wipe.colour, 1);
    backing->visible = wipe.out.style != "dissolve" && wipe.out.style != "slide";
    placePicture(*picture, 1, {0, 0});
    placePicture(*front, 1, {0, 0});
  }

  // A picture over the stage, scaled by k about a point (design units).
  void placePicture(render::Sprite& pic, float k, render::Point about) {
    const render::Node& stage = client.stage();
    const float s = stage.scaleX > 0 ? stage.scaleX : 1;
    const float x0 = -stage.x / s, y0 = -stage.y / s;
    pic.x = about.x + (x0 - about.x) * k;
    pic.y = about.y + (y0 - about.y) * k;
    pic.scaleX = pic.scaleY = k / s;
  }

  void releasePicture() {
    backing->visible = false;
    picture->visible = false;
    picture->texture = nullptr;
    front->visible = false;
    front->texture = nullptr;
    caught = {};
    caughtFront = {};
  }

  void drawCover(float alpha) {
    const render::Rect v = screen();
    // One unit of overlap on each side keeps rounding from leaving a gap at the screen's edge.
    cover->clear().rect(v.x - 1, v.y - 1, v.width + 2, v.height + 2).fill(wipe.colour, 1);
    cover->alpha = alpha;
    cover->visible = true;
    // While the cover is drawn it takes input everywhere, even where the iris hole shows the
    // scene.
    cover->eventMode = render::EventMode::statik;
    cover->hitArea = render::HitArea{render::HitArea::Kind::everywhere, {}};
  }

  // An iris: the cover with a hole of size z (0 shut, 1 open) at a point.
  void drawIris(const WipeSide& side, double z) {
    drawCover(1);
    const render::Point p = pointAt(side.at);
    const float radius = static_cast<float>(z) * cornerDistance(p);
    if (auto tex = shapePicture(side.shape)) {
      render::Sprite& s = *holePicture;
      s.texture = tex;
      s.anchorX = s.anchorY = 0.5f;
      s.x = p.x;
      s.y = p.y;
      // The core is the size in the picture's own pixels that counts as its radius. Without a
      // setting it is the shorter side over 2.2: radius 250 and a 220 pixel side give a scale of
      // 2.5.
      const double k = wipe.shapeCorePx > 0 ? radius / wipe.shapeCorePx : radius * 2.2 / std::min(tex->width, tex->height);
      s.scaleX = s.scaleY = static_cast<float>(k);
      cover->mask = holePicture;
    } else {
      holeCircle->clear();
      // Below half a unit the mask stays empty, and an inverse mask with nothing in it leaves the
      // cover whole.
      if (radius > 0.5f) holeCircle->circle(p.x, p.y, radius).fill(0xffffff, 1);
      cover->mask = holeCircle;
    }
    cover->maskInverse = true;
  }

  void plainCover() {
    cover->mask = nullptr;
    cover->maskInverse = false;
  }

  void log(const std::vector<std::string>& parts) { client.logScene(parts); }

  void start(const std::string& a, const std::string& b, bool calm, bool fresh) {
    from = a;
    to = b;
    wipe = readWipe(sheet, from, to);
    if (calm) wipe = calmWipe(wipe);
    log({upper(from), "TO " + upper(to), "START"});
    t = 0;
    arrived = false;
    if (hooks.now) realAt = hooks.now();
    // A dark change stops the music with the old scene; a crossfade brings back music a dark one stopped.
    if (wipe.music == "dark") {
      if (hooks.pauseMusic) hooks.pauseMusic(wipe.musicOutS);
      musicPaused = true;
    } else {
      resumeMusic();
    }
    if (wipe.out.style == "cut" && wipe.in.style == "cut" && wipe.holdS <= 0) return end();
    if (wipe.out.style != "cut") {
      releasePicture();
      live = fresh && from == "fight" && to == "map";
      if (live) log({"BATTLE", "LIVE IRIS", "SNAPSHOT SKIPPED"});
      else catchOldScene();
      phase = Phase::out;
      log({upper(from), phaseWord(wipe.out.style, true)});
      // A dissolve or a slide never covers: the new scene stands under the picture from the start.
      if (wipe.out.style == "dissolve" || wipe.out.style == "slide") {
        draw();
        return arrive();
      }
    } else {
      phase = Phase::hold;
      log({upper(from), "COVERED HOLD"});
      draw();
      return arrive();
    }
    draw();
  }

  // The cover is full: the new scene may be built under it.
  void arrive() {
    if (arrived) return;
    arrived = true;
    if (hooks.covered) hooks.covered();
  }

  void resumeMusic() {
    if (!musicPaused) return;
    musicPaused = false;
    if (hooks.resumeMusic) hooks.resumeMusic(wipe.musicInS);
  }

  void end() {
    // A change that never covered the screen (a cut, a dissolve) still brings its scene.
    arrive();
    resumeMusic();
    if (phase != Phase::none || !from.empty()) {
      log({upper(from), "TO " + upper(to), "END"});
      log({upper(to), "FULLY SHOWN"});
    }
    phase = Phase::none;
    live = false;
    releasePicture();
    plainCover();
    cover->visible = false;
    cover->eventMode = render::EventMode::none;
    from.clear();
  }

  void draw() {
    plainCover();
    const render::Rect v = screen();
    switch (phase) {
      case Phase::none: return;
      case Phase::out: {
        const WipeSide& s = wipe.out;
        const double ap = aperture(s);
        const float p = static_cast<float>(sideProgress(s, true, ap, t));
        picture->alpha = 1;
        if (s.style == "fade") {
          drawCover(p);
        } else if (s.style == "iris") {
          drawIris(s, 1 - p);
        } else if (s.style == "zoom") {
          // The scene behind grows towards the out point and darkens under
          // the cover; the front layers swell faster and fade.
          const render::Point at = pointAt(s.at);
          const float grow = static_cast<float>(wipe.zoom - 1) * p;
          placePicture(*picture, 1 + grow, at);
          placePicture(*front, 1 + grow * static_cast<float>(wipe.zoomFront), at);
          front->alpha = std::max(0.0f, 1 - 1.6f * p);
          drawCover(p);
        } else if (s.style == "dissolve") {
          picture->alpha = 1 - p;
          cover->visible = false;
          cover->eventMode = render::EventMode::none;
        } else if (s.style == "slide") {
          const float dx = wipe.slide == "left" ? -1.0f : wipe.slide == "right" ? 1.0f : 0.0f;
          const float dy = wipe.slide == "up" ? -1.0f : wipe.slide == "down" ? 1.0f : 0.0f;
          placePicture(*picture, 1, {0, 0});
          picture->x += dx * p * v.width;
          picture->y += dy * p * v.height;
          cover->visible = false;
          cover->eventMode = render::EventMode::none;
        } else {
          drawCover(1);
        }
        return;
      }
      case Phase::hold: picture->visible = front->visible = backing->visible = false; drawCover(1); return;
      case Phase::in: {
        picture->visible = front->visible = backing->visible = false;
        const WipeSide& s = wipe.in;
        const double p = sideProgress(s, false, aperture(s), t);
        if (s.style == "iris") drawIris(s, p);
        else drawCover(static_cast<float>(1 - p));
        return;
      }
    }
  }

  // A change keeps its length on the wall clock: it counts the time that
  // really passed (not only the frame step, which stops at 0.05 s), so frames
  // the browser was slow to draw, or one the new scene's build held up under
  // the cover, make it skip ahead rather than run long. Each phase starts with
  // what the last frame ran past the end of the one before.
  bool step(double dt, bool measured) {
    if (phase == Phase::none) return false;
    if (hooks.now) {
      const double at = hooks.now();
      if (measured) dt = std::max(0.0, (at - realAt) / 1000);
      realAt = at;
    }
    t += dt;
    if (phase == Phase::out && t >= sideLength(wipe.out)) {
      t -= sideLength(wipe.out);
      log({upper(from), phaseWord(wipe.out.style, true), "END"});
      if (wipe.out.style == "dissolve" || wipe.out.style == "slide") {
        end();
        return false;
      }
      phase = Phase::hold;
      log({upper(to), "COVERED HOLD"});
      draw();
      arrive();
    }
    if (phase == Phase::hold && t >= wipe.holdS) {
      t -= wipe.holdS;
      if (wipe.in.style == "cut") {
        end();
        return false;
      }
      phase = Phase::in;
      log({upper(to), phaseWord(wipe.in.style, false)});
      // The church's organ comes in with the church.
      if (to == "church") resumeMusic();
    }
    if (phase == Phase::in && t >= sideLength(wipe.in)) {
      end();
      return false;
    }
    draw();
    return true;
  }
};

SceneChanger::SceneChanger(Client& client, std::string sheet, SceneChangerHooks hooks)
    : impl_(std::make_unique<Impl>(client, std::move(sheet), std::move(hooks))) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
SceneChanger::~SceneChanger() = default;

void SceneChanger::change(const std::string& from, const std::string& to, bool calm) {
  Impl& m = *impl_;
  if (from == to) return;
  if (m.phase == Phase::out || m.phase == Phase::hold) {
    // Still going out or covered: only the way in changes.
    Wipe next = readWipe(m.sheet, m.from, to);
    if (calm) next = calmWipe(next);
    m.wipe.in = next.in;
    m.wipe.holdS = std::max(m.wipe.holdS, next.holdS);
    m.log({upper(m.from), "TO " + upper(to), "RETARGET"});
    m.to = to;
    return;
  }
  const bool fresh = m.phase == Phase::none;
  if (m.phase == Phase::in) m.log({upper(m.from), "TO " + upper(m.to), "INTERRUPTED"});
  m.start(from, to, calm, fresh);
}

bool SceneChanger::frame(double dt) { return impl_->step(dt, true); }

bool SceneChanger::advance(double seconds) { return impl_->step(seconds, false); }

void SceneChanger::finish() {
  if (impl_->phase != Phase::none) impl_->end();
}

bool SceneChanger::active() const { return impl_->phase != Phase::none; }

bool SceneChanger::covering() const { return impl_->phase == Phase::hold; }

int SceneChanger::pictures() const { return (impl_->caught.texture ? 1 : 0) + (impl_->caughtFront.texture ? 1 : 0); }

bool SceneChanger::live() const { return impl_->live && impl_->phase == Phase::out; }

}  // namespace jamboree::view
