#include "view/bonus/bonus_stage.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "decl/css/tokens.hpp"
#include "decl/engine/keys.hpp"
#include "platform/json_text.hpp"
#include "rules/flow/fight_rules.hpp"
#include "screens/hud/hud_screen.hpp"
#include "view/bonus/pinata_intro.hpp"
#include "view/bonus/rush_intro.hpp"
#include "view/bonus/win_screen.hpp"
#include "view/look.hpp"
#include "view/render/events.hpp"
#include "view/render/graphics.hpp"
#include "view/render/text.hpp"

namespace jamboree::view {

namespace {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

constexpr float kPillH = 64, kPillMaxW = 230, kPillBottom = 56, kPillText = 20;

// The intro's clock: the cut, the whip with the shade coming down, the banner
// with its voice (about a second said), and the shade lifting once the game is under way.
struct IntroTimes {
  double cut = look("BONUS_CUT_S"), whip = look("BONUS_WHIP_S"), darkIn = look("BONUS_DARK_IN_S"),
         dark = look("BONUS_DARK"), darkOut = look("BONUS_DARK_OUT_S"), voice = 1.0;
};

// The sound each game starts with.
std::string startSound(const std::string& bonus) {
  static const std::pair<const char*, const char*> sounds[] = {
      {"stampede", "stampede-gallop"}, {"buffalo-hunt", "hunt-drums"},   {"buffalo-blast", "blast-gong"},
      {"big-sky", "stargaze-harp"},    {"quick-draw", "showdown-shot"}, {"gold-rush", "rush-thud"},
      {"buffalo-jump", "jump-setup"}};
  for (const auto& [id, sound] : sounds)
    if (bonus == id) return sound;
  return {};
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Where a game's events leave the tally (none: the event changes nothing
// there). The herd's spins carry only their own coins, so `herd` sums them.
std::optional<rules::Json> progressOf(const rules::Json& e, rules::Amounts& herd) {
  using rules::Json;
  const std::string type = e.value("type", "");
  Json out = Json::object();
  if (type == "stampede-spin") {
    for (const auto& coin : e.value("landed", Json::array())) {
      herd.shoot += coin.value("damage", 0);
      herd.guard += coin.value("guard", 0);
      herd.pays += coin.value("pays", 0);
    }
    out = Json{{"attack", herd.shoot}, {"block", herd.guard}, {"coins", herd.pays}};
  } else if (type == "stampede-finish") {
    out = Json{{"attack", e.value("damage", 0)}, {"block", e.value("guard", 0)}, {"coins", e.value("coins", 0)}};
  } else if (const auto t = e.find("totals"); t != e.end() && t->is_object()) {
    out = Json{{"attack", t->value("shoot", 0)}, {"block", t->value("guard", 0)}, {"coins", t->value("pays", 0)}};
  } else {
    return std::nullopt;
  }
  if (e.contains("remaining")) out["remaining"] = e["remaining"];
  // The jump's waves say how many are left and how many wilds raised its multiplier.
  else if (e.contains("left")) out["remaining"] = e["left"];
  if (const auto x = e.find("multiplier"); x != e.end() && x->is_number()) out["multiplier"] = *x;
  else if (const auto w = e.find("extra"); w != e.end() && w->is_number_integer()) out["multiplier"] = 1 + w->get<int>();
  return out;
}

}  // namespace

struct BonusStage::Impl {
  BonusHooks hooks;
  std::vector<std::unique_ptr<BonusShow>> shows;
  BonusShow* active = nullptr;
  std::string phase;
  std::shared_ptr<render::Node> root, showsLayer, input;
  std::shared_ptr<render::Graphics> shade;
  // The intro under way: its game and how far it has gone (none once over).
  std::optional<std::string> seenMode;
  std::string introTitle;
  std::optional<double> intro;
  // A game's first events wait for the intro's banner to pass.
  std::vector<std::pair<BonusShow*, rules::Json>> waiting;

  IntroTimes times;
  std::string introBonus;
  std::unique_ptr<RushIntro> rush;
  std::unique_ptr<PinataIntro> pinata;
  // The music is held down from the whip until the game is under way.
  bool hushed = false;
  // The banner has passed: the rush's nuggets fly in, or the piñata comes down, from here.
  double bannerEnd() const { return times.cut + times.whip + times.voice; }
  double introEnd() const {
    if (introBonus == "gold-rush") return bannerEnd() + RushIntro::landing();
    if (introBonus == "drop") return bannerEnd() + PinataIntro::fall();
    return bannerEnd();
  }
  // When the shade lifts: with the game's first events, or once the piñata breaks.
  std::optional<double> shadeOut() const {
    if (introBonus != "drop") return introEnd();
    if (const auto since = pinata->sinceBroken(); since && intro) return *intro - *since;
    return std::nullopt;
  }
  // When the music comes back: a while after the shade lifts (at once for the rush).
  std::optional<double> musicBack() const {
    const auto out = shadeOut();
    if (!out) return std::nullopt;
    return *out + (introBonus == "gold-rush" ? 0 : look("BONUS_MUSIC_AFTER_S"));
  }
  void hush(bool raised) {
    if (hushed == raised) return;
    hushed = raised;
    if (hooks.hush) hooks.hush("bonus-intro", raised, raised ? look("BONUS_CUT_S") : look("BONUS_MUSIC_IN_S"));
  }
  double introLeft() const { return intro ? std::max(0.0, introEnd() - *intro) : 0; }
  std::shared_ptr<render::Graphics> pill;
  std::shared_ptr<render::Text> pillText;
  std::string pillShown;
  double time = 0;
  // The finale a game's end event brings, once its show has played its own end.
  std::unique_ptr<WinScreen> win;
  std::optional<std::pair<double, BonusFinale>> finale;
  // The tally moves on as each event's amounts land, most of the way through its show.
  std::vector<std::pair<double, rules::Json>> progress;
  rules::Amounts herd;
  double finaleShown() const { return look("BONUS_FINALE_S") * pace(); }
  double finaleLength() const { return finaleShown() + 0.25; }
  double pace() const { return hooks.pace ? hooks.pace() : 1.0; }

  Impl(render::Node& fx, BonusHooks h, const BonusShowMaker& make) : hooks(std::move(h)) {
    // The shade lies under the shows, the pill and the input sheet over them.
    shade = fx.make<render::Graphics>();
    shade->visible = false;
    showsLayer = fx.make<render::Node>();
    shows = make(*showsLayer, hooks);
    root = fx.make<render::Node>();
    rush = std::make_unique<RushIntro>(*root, hooks);
    pinata = std::make_unique<PinataIntro>(*root, hooks);
    win = std::make_unique<WinScreen>(*root, hooks);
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
      if (pinata->waiting()) {
        pinata->whack();
      } else if (active && active->showing()) {
        const auto p = e.local(*root);
        active->press(p.x, p.y);
      }
    });
    input->on("pointermove", [this](render::InputEvent& e) {
      if (!pinata->waiting() && active && active->showing()) {
        const auto p = e.local(*root);
        active->aim(p.x, p.y);
      }
    });
  }

  // A game's own show takes the player's input once its intro is over (and,
  // for the Drop, once the piñata hanging over the board has broken); the
  // piñata takes the taps while it hangs there.
  bool showWaits() const {
    if (!active || !active->showing() || introLeft() > 0) return false;
    return introBonus != "drop" || !intro || pinata->broken();
  }
  bool waits() const { return pinata->waiting() || showWaits(); }
  std::optional<std::string> waitingPrompt() const {
    if (pinata->waiting()) return pinata->prompt();
    return showWaits() ? active->prompt() : std::nullopt;
  }

  void say(const std::string& id, double delay = 0) {
    if (hooks.sound && !id.empty()) hooks.sound(id, 1, delay);
  }

  // A bonus game begins: its sounds are laid out on the intro's clock.
  void startIntro(const std::string& bonus) {
    introTitle = screens::bonusTitle(bonus);
    introBonus = bonus;
    intro = 0;
    if (hooks.log) hooks.log({"BATTLE", "BONUS", "INTRO", introTitle});
    say(startSound(bonus));
    say("bonus-whip", times.cut);
    say("bonus-fanfare", times.cut);
    say("voice-" + lower(introTitle), times.cut + times.whip);
    if (bonus == "quick-draw") say("showdown-wail", times.cut + times.whip);
    // The herd's whip cracks after its gallop (the herd's own start is the show's).
    if (bonus == "stampede") say("stampede-whip", 1.7);
    pinata->stop();
    hush(true);
  }

  // The bonus is over or cleared: its intro pieces go and the music comes back.
  void endIntro() {
    intro.reset();
    shade->visible = false;
    pinata->stop();
    hush(false);
  }

  // One step of the intro: the shade, the shake with the whip, the banner.
  bool stepIntro(double dt) {
    if (!intro) return false;
    const double before = *intro, t = *intro += dt;
    const bool calm = hooks.calm && hooks.calm();
    // The whip kicks the machine: a jolt and a shake, and the street behind brightens for a moment.
    if (before < times.cut && t >= times.cut) {
      if (hooks.jolt && !calm) hooks.jolt(0.5);
      if (hooks.shake && !calm) hooks.shake(0.3);
      if (hooks.pulse) hooks.pulse(0.3);
    }
    if (before < times.cut + times.whip && t >= times.cut + times.whip && hooks.banner)
      hooks.banner(introTitle + "!", colour("--gold"), 1.4);
    if (before < bannerEnd() && t >= bannerEnd()) {
      if (introBonus == "gold-rush") rush->start();
      if (introBonus == "drop") pinata->start();
    }
    const double eventsAt = introEnd();
    const auto outAt = shadeOut();
    double a = 0;
    if (t >= times.cut) a = times.dark * std::min(1.0, (t - times.cut) / times.darkIn);
    if (outAt && t >= *outAt) a = times.dark * std::max(0.0, 1 - (t - *outAt) / times.darkOut);
    const render::Rect v = hooks.visible();
    shade->clear();
    shade->visible = a > 0;
    if (a > 0) shade->rect(v.x, v.y, v.width, v.height).fill(colour("--ink"), static_cast<float>(a));
    if (before < eventsAt && t >= eventsAt) {
      for (auto& [show, event] : waiting) show->play(event);
      waiting.clear();
    }
    if (const auto back = musicBack(); back && t >= *back) hush(false);
    if (outAt && t >= *outAt + times.darkOut && !hushed) {
      intro.reset();
      shade->visible = false;
    }
    return true;
  }

  // The win screen with what the game banked, or a plain banner when it won nothing.
  bool stepFinale() {
    if (!finale || time < finale->first) return false;
    const BonusFinale f = finale->second;
    finale.reset();
    if (f.win) {
      win->show(*f.win, finaleShown());
    } else {
      say("bonus-complete");
      if (hooks.banner) hooks.banner(f.nothingWon, colour("--parchment"), finaleShown());
    }
    return true;
  }

  void stepProgress() {
    while (!progress.empty() && time >= progress.front().first) {
      // Taken off first: the store change it makes comes back through sync.
      const rules::Json figures = std::move(progress.front().second);
      progress.erase(progress.begin());
      if (hooks.fight) hooks.fight().showBonusProgress(figures);
    }
  }

  void drawPill() {
    const auto words = waitingPrompt();
    pill->visible = pillText->visible = words.has_value();
    if (!words) {
      pillShown.clear();
      return;
    }
    const render::Rect v = stageOf(hooks);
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

BonusStage::BonusStage(render::Node& fx, BonusHooks hooks, const BonusShowMaker& make)
    : impl_(std::make_unique<Impl>(fx, std::move(hooks), make)) {}

BonusStage::~BonusStage() = default;

void BonusStage::sync(const rules::Run& run, const rules::UiState& ui) {
  Impl& m = *impl_;
  m.phase = run.phase;
  m.active = nullptr;
  if (ui.bonusMode != m.seenMode) {
    m.seenMode = ui.bonusMode;
    m.herd = {};
    m.progress.clear();
    m.endIntro();
    if (ui.bonusMode) m.startIntro(*ui.bonusMode);
  }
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
  bool busy = m.stepIntro(dt);
  for (auto& show : m.shows) busy = show->frame(dt) || busy;
  busy = m.stepFinale() || m.finale.has_value() || busy;
  m.stepProgress();
  busy = !m.progress.empty() || busy;
  busy = m.win->frame(dt) || busy;
  busy = m.rush->frame(dt) || busy;
  busy = m.pinata->frame(dt) || busy;
  m.input->eventMode = m.waits() ? render::EventMode::statik : render::EventMode::none;
  const auto area = m.waits() && !m.pinata->waiting() ? m.active->tapArea() : std::nullopt;
  if (area) {
    m.input->hitArea = render::HitArea::ofRect(*area);
  } else {
    m.input->hitArea = {};
    m.input->hitArea.kind = render::HitArea::Kind::everywhere;
  }
  m.drawPill();
  return busy || m.pill->visible;
}

namespace {

double showHold(const std::vector<std::unique_ptr<BonusShow>>& shows, const rules::Json& event) {
  for (const auto& show : shows)
    if (const double h = show->hold(event); h > 0) return h;
  return 0;
}

// When the tally takes an event's figures: where its show says, else 70% into its hold.
double tallyAt(const std::vector<std::unique_ptr<BonusShow>>& shows, const rules::Json& event, double own) {
  for (const auto& show : shows)
    if (show->hold(event) > 0) return show->tallyAt(event).value_or(0.7 * own);
  return 0.7 * own;
}

}  // namespace

double BonusStage::hold(const rules::Json& event) const {
  const Impl& m = *impl_;
  const double own = showHold(m.shows, event);
  const bool ends = bonusFinale(event).has_value();
  if (own <= 0 && !ends) return 0;
  return own + (ends ? m.finaleLength() : 0) + m.introLeft();
}

void BonusStage::play(const rules::Json& event) {
  Impl& m = *impl_;
  const double own = showHold(m.shows, event);
  if (auto f = bonusFinale(event)) m.finale.emplace(m.time + own + m.introLeft(), std::move(*f));
  if (auto p = progressOf(event, m.herd))
    m.progress.emplace_back(m.time + tallyAt(m.shows, event, own) + m.introLeft(), std::move(*p));
  for (auto& show : m.shows) {
    if (show->hold(event) <= 0) continue;
    if (m.introLeft() > 0) m.waiting.emplace_back(show.get(), event);
    else show->play(event);
    return;
  }
}

bool BonusStage::takesInput() const { return impl_->waits(); }

std::optional<std::string> BonusStage::prompt() const {
  return impl_->waitingPrompt();
}

bool BonusStage::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (m.pinata->waiting()) {
    // Only a confirm key swings the stick; the board under it waits its turn.
    if (!decl::isConfirmKey(e)) return false;
    if (!e.repeat) m.pinata->whack();
    return true;
  }
  return m.waits() && m.active->key(e);
}

std::string BonusStage::state() const {
  const Impl& m = *impl_;
  std::string out = "{\"game\":" + (m.active ? platform::jsonString(m.active->bonus()) : std::string("null"));
  out += ",\"waits\":" + std::string(m.waits() ? "true" : "false");
  out += ",\"prompt\":" + platform::jsonString(m.pillShown);
  out += ",\"intro\":" + std::string(m.intro ? "true" : "false");
  out += ",\"introAt\":" + std::to_string(m.intro.value_or(-1));
  out += ",\"pinata\":" + m.pinata->state();
  out += ",\"win\":" + m.win->state();
  out += ",\"show\":" + (m.active ? m.active->state() : std::string("null"));
  return out + "}";
}

}  // namespace jamboree::view
