#include "view/bonus/bonus_stage.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"
#include "platform/json_text.hpp"
#include "rules/flow/fight_rules.hpp"
#include "view/render/events.hpp"
#include "view/render/graphics.hpp"
#include "view/render/text.hpp"

namespace jamboree::view {

namespace {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

constexpr float kPillH = 64, kPillMaxW = 230, kPillBottom = 56, kPillText = 20;

}  // namespace

struct BonusStage::Impl {
  BonusHooks hooks;
  std::vector<std::unique_ptr<BonusShow>> shows;
  BonusShow* active = nullptr;
  std::string phase;
  std::shared_ptr<render::Node> root, input;
  std::shared_ptr<render::Graphics> pill;
  std::shared_ptr<render::Text> pillText;
  std::string pillShown;
  double time = 0;

  Impl(render::Node& fx, BonusHooks h, std::vector<std::unique_ptr<BonusShow>> s)
      : hooks(std::move(h)), shows(std::move(s)) {
    root = fx.make<render::Node>();
    pill = root->make<render::Graphics>();
    render::TextStyle st;
    st.fontFamily = "Bungee, Impact, sans-serif";
    st.fontSize = kPillText;
    st.fill = colour("--gold");
    st.stroke = colour("--ink");
    st.strokeWidth = 4;
    pillText = root->make<render::Text>("", st);
    pillText->anchorX = pillText->anchorY = 0.5f;
    pill->visible = pillText->visible = false;
    // One sheet over the whole screen hands the pointer to the show that waits for it.
    input = fx.make<render::Node>();
    input->hitArea.kind = render::HitArea::Kind::everywhere;
    input->eventMode = render::EventMode::none;
    input->cursor = "pointer";
    input->on("tap", [this](render::InputEvent& e) {
      if (active && active->showing()) {
        const auto p = e.local(*root);
        active->press(p.x, p.y);
      }
    });
    input->on("pointermove", [this](render::InputEvent& e) {
      if (active && active->showing()) {
        const auto p = e.local(*root);
        active->aim(p.x, p.y);
      }
    });
  }

  bool waits() const { return active && active->showing(); }

  void drawPill() {
    const auto words = waits() ? active->prompt() : std::nullopt;
    pill->visible = pillText->visible = words.has_value();
    if (!words) {
      pillShown.clear();
      return;
    }
    const render::Rect v = hooks.visible();
    const float w = std::min(kPillMaxW, v.width - 32);
    const float cx = v.x + v.width / 2, cy = v.y + v.height - kPillBottom - kPillH / 2;
    const bool calm = hooks.calm && hooks.calm();
    const float breathe = calm ? 1.0f : static_cast<float>(1 + 0.02 * (1 - std::cos(M_PI * time / 1.2)));
    if (pillShown != *words) {
      pillShown = *words;
      pillText->setText(*words);
    }
    pill->clear();
    pill->roundRect(-w / 2, -kPillH / 2, w, kPillH, kPillH / 2).fill(colour("--cabinet"), 0.92f);
    pill->roundRect(-w / 2, -kPillH / 2, w, kPillH, kPillH / 2).stroke({3, colour("--frame-gold-dark"), 1});
    pill->x = pillText->x = cx;
    pill->y = pillText->y = cy;
    pill->scaleX = pill->scaleY = breathe;
    // The words shrink to fit the pill.
    pillText->scaleX = pillText->scaleY = breathe;
    if (const float tw = pillText->style().fontSize * static_cast<float>(words->size()) * 0.72f; tw > w - 24)
      pillText->scaleX = pillText->scaleY = breathe * (w - 24) / tw;
  }
};

BonusStage::BonusStage(render::Node& fx, BonusHooks hooks, std::vector<std::unique_ptr<BonusShow>> shows)
    : impl_(std::make_unique<Impl>(fx, std::move(hooks), std::move(shows))) {}

BonusStage::~BonusStage() = default;

void BonusStage::sync(const rules::Run& run, const rules::UiState& ui) {
  Impl& m = *impl_;
  m.phase = run.phase;
  m.active = nullptr;
  const std::string game = rules::isBonusGamePhase(run.phase) ? run.phase : ui.bonusMode.value_or("");
  for (auto& show : m.shows) {
    show->sync(run, ui);
    if (!game.empty() && show->bonus() == game) m.active = show.get();
  }
  m.input->eventMode = m.waits() ? render::EventMode::statik : render::EventMode::none;
}

bool BonusStage::frame(double dt) {
  Impl& m = *impl_;
  m.time += dt;
  bool busy = false;
  for (auto& show : m.shows) busy = show->frame(dt) || busy;
  m.input->eventMode = m.waits() ? render::EventMode::statik : render::EventMode::none;
  const auto area = m.waits() ? m.active->tapArea() : std::nullopt;
  if (area) {
    m.input->hitArea = render::HitArea::ofRect(*area);
  } else {
    m.input->hitArea = {};
    m.input->hitArea.kind = render::HitArea::Kind::everywhere;
  }
  m.drawPill();
  return busy || m.pill->visible;
}

bool BonusStage::takesInput() const { return impl_->waits(); }

bool BonusStage::key(const platform::KeyEvent& e) { return impl_->waits() && impl_->active->key(e); }

std::string BonusStage::state() const {
  const Impl& m = *impl_;
  std::string out = "{\"game\":" + (m.active ? platform::jsonString(m.active->bonus()) : std::string("null"));
  out += ",\"waits\":" + std::string(m.waits() ? "true" : "false");
  out += ",\"prompt\":" + platform::jsonString(m.pillShown);
  out += ",\"show\":" + (m.active ? m.active->state() : std::string("null"));
  return out + "}";
}

}  // namespace jamboree::view
