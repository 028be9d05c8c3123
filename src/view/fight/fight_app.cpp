/*
 * Runs the fight screen: it owns the views, feeds them from the stores and turns keys and button
 * presses into fight actions. The constructor wires the views together through hooks and puts one
 * callback on the client's clock, which steps everything through tick. sync hands new store state
 * to the views, refresh rebuilds the HUD, and reveal starts the playback of the current run's
 * events. When a batch ends, batchFinished either holds a bonus result card open or returns to the
 * reveal cycle. state reports it all as JSON for the browser tests.
 */
#include "view/fight/fight_app.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "content/catalog.hpp"
#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "decl/engine/marks.hpp"
#include "platform/json_text.hpp"
#include "rules/flow/fight_actions.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/fight/fight.hpp"
#include "rules/line/path.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/machine.hpp"
#include "rules/run/run_json.hpp"
#include "rules/store/game_session.hpp"
#include "screens/hud/hud_screen.hpp"
#include "screens/shared/host.hpp"
#include "view/coach/coach_overlay.hpp"
#include "view/fight/fight_backdrop.hpp"
#include "view/fight/charm_swing.hpp"
#include "view/fight/fight_sound.hpp"
#include "view/fight/machine_view.hpp"
#include "view/fight/reveal_playback.hpp"
#include "view/bonus/bonus_stage.hpp"
#include "view/bonus/rites_show.hpp"
#include "view/bonus/tally_flight.hpp"
#include "view/look.hpp"
#include "view/wheel/wheel_view.hpp"

extern const char* const kHudSheet;

namespace jamboree::view {

using rules::UiState;

// Everything the app owns and the logic that joins it. Members are destroyed in reverse order,
// which matters here: the coach, the focus ring and the HUD are built on `screens` and the
// playback on `machine`, so both must stay declared before their users.
struct FightApp::Impl {
  Client& client;
  rules::GameSession* session;
  rules::GameFlow* flow;
  FightAppOptions options;
  rules::CatalogPtr catalog;
  decl::ScreenUis screens;
  std::unique_ptr<decl::ScreenUi> hud;
  std::unique_ptr<decl::FocusRing> focus;
  std::unique_ptr<FightBackdrop> backdrop;
  std::unique_ptr<MachineView> machine;
  std::unique_ptr<RevealPlayback> playback;
  std::unique_ptr<WheelView> wheel;
  std::unique_ptr<BonusStage> bonus;
  std::unique_ptr<RitesShow> rites;
  std::unique_ptr<TallyFlight> flight;
  std::unique_ptr<CoachOverlay> coach;  // the practice run's rodeo clown
  screens::HudActions actions;
  screens::HudMemory memory;
  screens::MachineLayout layout;
  FightSound audio;
  std::vector<std::function<void()>> removers;
  // Clock frames left until a closing history is dropped from the UI state; 0 when none is
  // closing.
  int leavingFrames = 0;
  bool clockHeld = false;
  // A bonus game's result card waits for a tap, or banks by itself (none: never).
  bool awaitingClose = false;
  // Seconds left before the result card banks itself; a value of 0 or less never triggers it.
  double autoBank = 0;
  // The charms hanging under the machine: their swings, and the styles the HUD draws them with.
  std::map<std::string, CharmSwing> swings;
  // The HUD is handed a pointer to this map, so it is refilled in place rather than replaced.
  std::map<std::string, std::string> swingStyles;
  std::uint32_t jingleSeed = 0x2545f491u;  // presentation only, not the run's dice
  std::optional<std::string> shownPrompt;  // the bonus prompt the big button last showed
  std::string shownWords = "{}";           // for the browser tests: the big button's and the rail's words

  // The end of a batch: a bonus game that just ended shows its result card
  // first; anything else goes straight back to the reveal cycle.
  void batchFinished() {
    // A bonus mode still set while the phase has already moved on is what marks a game as just
    // ended. The card then stays up until the bonusCloses listener sees the close and finishes the
    // reveal, so revealFinished is not called on this path.
    if (ui().bonusMode && run().phase != "bonus" && !rules::isBonusGamePhase(run().phase)) {
      awaitingClose = true;
      // The hunt's card waits for the player; the others bank by themselves.
      autoBank = ui().bonusMode == std::optional<std::string>("buffalo-hunt") ? -1 : look("BONUS_RECEIPT_S");
      fight().resultShown();
      return;
    }
    fight().revealFinished();
  }

  // One step of the fight's clocks.
  bool tick(double dt) {
    // The backdrop is fitted on every step, so a changed view size is picked up without a separate
    // resize path.
    backdrop->fit(client.design().visible());
    // The test for a positive autoBank comes before the subtraction, so the countdown fires
    // closeBonus once, on the step that crosses zero. The hunt's -1 never passes it, and neither
    // does a step of 0 seconds.
    if (awaitingClose && autoBank > 0 && dt > 0 && (autoBank -= dt) <= 0) fight().closeBonus();
    // A hurried bonus game plays four times as fast until its result shows.
    // Hurried last rites likewise, to the end of their show.
    const double show = (ui().bonusFast && !ui().bonusResult) || rites->hurried() ? dt * 4 : dt;
    // Each frame call stands to the left of its ||, so it runs even when something earlier was
    // already busy; swapping the sides would freeze a view whenever another one moves.
    bool busy = playback->frame(show) || leavingFrames > 0 || awaitingClose;
    // The rites get the plain dt even when hurried, while the playback and the bonus stage get the
    // quickened one.
    busy = rites->frame(dt) || busy;
    busy = backdrop->frame(dt) || busy;
    busy = swingCharms(dt) || busy;
    // The machine's own clock hurries with the game (its floats, flashes and tumbles).
    busy = machine->frame(ui().bonusFast && !ui().bonusResult ? dt * 4 : dt) || busy;
    busy = wheel->frame(dt) || busy;
    busy = bonus->frame(show) || busy;
    busy = flight->frame(dt) || busy;
    busy = coach->frame(dt) || busy;
    // The big button reads the show's prompt, which changes with the show's own clock.
    if (bonus->prompt() != shownPrompt) refreshHud();
    auto t = screens.tick(dt);
    focus->frame(client.clock().time(), dt);
    if (t.looping || busy) client.clock().markLooped();
    return busy || t.busy;
  }  // a closing history drops on the second frame after

  Impl(Client& c, rules::GameSession& s, rules::GameFlow& f, FightAppOptions o)
      : client(c), session(&s), flow(&f), options(std::move(o)) {}

  // Dereferences the stored pointer unchecked, so the game store must hold a run for as long as
  // this app is in use.
  const rules::Run& run() const { return *session->game().getState()->run; }
  const UiState& ui() const { return *session->ui().getState(); }
  rules::FightActions& fight() { return flow->fight(); }

  void sound(const std::string& id, double pitch = 1, double delay = 0) const { audio(id, pitch, delay); }

  // The run with a grid the rules' events carry (its stored JSON), or none when it does not fit.
  rules::RunPtr withGrid(const rules::Run& base, const rules::Json& grid) const {
    // Works on a copy of the base run, whose other fields carry over. A value that is not an
    // array, or one of a different length from the run's grid, gives null, and callers then leave
    // the machine as it is.
    if (!grid.is_array()) return nullptr;
    auto shown = std::make_shared<rules::Run>(base);
    if (grid.size() != shown->grid.size()) return nullptr;
    for (std::size_t i = 0; i < grid.size(); ++i) {
      try {
        shown->grid[i] = grid[i].is_null() ? rules::Cell{} : rules::Cell{rules::symbolFromJson(grid[i], *catalog, "grid")};
      } catch (const std::exception&) {
        // A symbol that cannot be read leaves its own cell empty instead of losing the whole grid.
        shown->grid[i].reset();
      }
    }
    return shown;
  }


  // Stands between the views and the art so that a failed lookup gives a texture of zero size
  // instead of an exception in the middle of building a view.
  render::TextureRef picture(const std::string& name) {
    try {
      return client.art().picture(name);
    } catch (const std::exception& e) {
      // A picture the atlas lacks is a build fault: say so once, draw nothing.
      static std::set<std::string> warned;
      // insert reports true only for a new name, so each missing picture is logged once; the set
      // is static and so shared by every FightApp.
      if (warned.insert(name).second) client.logScene({"FIGHT", "MISSING PICTURE", name}, "UI");
      return std::make_shared<render::Texture>(0.0f, 0.0f);
    }
  }

  // ---- The charms' swing ----------------------------------------------------

  // A tapped charm swings and jingles (the trophy on its mount does not).
  void tapCharm(const std::string& target) {
    // Drops the six characters of "charm:", so the caller must have checked for that prefix, as
    // togglePick does. A target that is not among the run's charms is ignored below.
    const std::string id = target.substr(6);
    const auto& charms = run().charms;
    if (std::find(charms.begin(), charms.end(), id) == charms.end()) return;
    swings[id].tap();
    // Steps a small generator whose unsigned overflow wraps by definition. Its top 24 bits,
    // divided by 2 to the 24th, give a fraction from 0 to just under 1, so the jingle's pitch lies
    // between 0.95 and 1.05 and repeated taps do not all sound alike.
    jingleSeed = jingleSeed * 1664525u + 1013904223u;
    sound("charm-jingle", 0.95 + 0.1 * static_cast<double>(jingleSeed >> 8) / static_cast<double>(1u << 24));
  }

  // One step of every swinging charm; the HUD redraws them while any moves.
  bool swingCharms(double dt) {
    if (swings.empty()) return false;
    // erase returns the next element, so the iterator moves on by exactly one of the two branches.
    for (auto it = swings.begin(); it != swings.end();)
      if (it->second.step(dt)) ++it;
      else it = swings.erase(it);
    swingStyles.clear();
    for (const auto& [id, swing] : swings) swingStyles[id] = swing.style(kCharmHangHalf);
    // Also asked for on the step where the last charm settles: the styles are empty by then, and
    // without this redraw the HUD would keep the charm's last tilt.
    client.screens().request();
    return !swings.empty();
  }
  static constexpr float kCharmHangHalf = 37;  // the hanging tag is 74 design pixels tall

  // ---- The go button and the side button ----------------------------------

  void go() {
    // The first match wins, so the order is the rule. An open history and running rites come
    // before anything of the fight, and a result card before the games themselves. The stages that
    // wait for the player are tested before the general bonus check, which would otherwise take
    // the press as a wish to hurry. What is left fires in the line phase and spins in any other.
    const UiState& u = ui();
    if (u.history) return actions.closeHistory();
    if (rites->playing()) return rites->hurry();
    const std::string& phase = run().phase;
    if (phase == "big-sky" && u.skyReady && !u.bonusResult) return fight().skySpinAction();
    if (u.bonusResult) return fight().closeBonus();
    if (u.spinning) return fight().slamAction();
    if (u.bonusMode == "buffalo-blast" && u.blastStage == "ready") return fight().blastConfirm();
    if (u.bonusMode == "buffalo-blast" && u.blastStage == "reveal") return fight().blastContinue();
    if (u.bonusMode == "buffalo-hunt" && u.huntStage == "reveal") return fight().huntContinue();
    if (phase == "buffalo-hunt" && u.huntStage == "ready") return fight().bankAction();
    if (rules::isBonusGamePhase(phase)) return fight().hurryAction();
    if (run().phase == "line") return fight().fireAction();
    fight().spinAction();
  }

  void side() {
    // The button changes the bet only while the spin phase is at rest; during a reveal, or in
    // another phase, it asks for a respin.
    if (run().phase == "spin" && !ui().revealing) return fight().cycleBet();
    fight().respinAction();
  }

  // ---- Stores -> screen -----------------------------------------------------

  void storesChanged() {
    // Every view reads the same store state here, and the playback is left alone because reveal
    // starts it. The HUD is not rebuilt here either; refreshHud does that.
    machine->sync(session->game().getState()->run, ui());
    wheel->sync(run(), ui().revealing);
    bonus->sync(run(), ui());
    rites->sync(run());
    flight->sync(ui().bonusTally, ui().bonusResult);
  }

  void refreshHud() {
    screens::HudInput in{run(), ui(), *catalog, content::gameContent(), layout, client.design().height,
                         client.design().width, &swingStyles, std::nullopt};
    // The prompt is remembered as it is handed over, since tick compares it with the stage's
    // current one to know when the big button is out of date.
    in.bonusPrompt = shownPrompt = bonus->prompt();
    auto tree = screens::hudTree(in, actions, memory);
    // The words must be read before the next line moves the tree away.
    shownWords = tree ? hudWords(*tree) : "{}";
    hud->show(std::move(tree));
  }

  static std::string hudWords(const decl::Use& tree) {
    auto word = [&](const char* name) {
      // A binding that is missing or falsy is written as an empty string, so all four keys are
      // present whenever there is a tree.
      const auto at = tree.bindings.find(name);
      return platform::jsonString(at != tree.bindings.end() && decl::truthy(tree.bindings, name) ? at->second.str() : "");
    };
    return std::string("{\"label\":") + word("spinLabel") + ",\"sub\":" + word("spinSub") + ",\"state\":" + word("spinState") +
           ",\"rail\":" + word("rail") + "}";
  }

  // ---- Keys -----------------------------------------------------------------

  void key(const platform::KeyEvent& e) {
    // Keys go to the first taker in a fixed order: coach, history, wheel, bonus game, last rites,
    // and only then the fight's own controls. Chords with Ctrl, Meta or Alt are passed over
    // entirely, which leaves them to the platform.
    if (e.ctrl || e.meta || e.alt) return;
    // The coach's tap steps take the confirm keys.
    if (coach->key(e)) return;
    const UiState& u = ui();
    if (u.history) {
      // While the history is open or sliding away it swallows every key, so nothing underneath
      // reacts to one meant for it.
      if (e.repeat || u.history->leaving) return;
      if (auto dir = decl::keyDirection(e)) {
        // Left and up step back, right and down step forward.
        actions.historyStep(*dir == decl::Direction::left || *dir == decl::Direction::up ? -1 : 1);
        return;
      }
      if (decl::isConfirmKey(e) || e.key == "Escape") actions.closeHistory();
      return;
    }
    // The wheel takes every key while it is up; Space or Enter spins it.
    if (wheel->showing()) {
      // A held key must not spin again, so repeats are swallowed without a press.
      if (decl::isConfirmKey(e) && !e.repeat) wheel->press();
      return;
    }
    // A bonus game waiting for the player takes the keys it knows.
    if (bonus->takesInput() && bonus->key(e)) return;
    // Space or Enter hurries last rites.
    if (rites->playing() && decl::isConfirmKey(e)) {
      // Repeats are swallowed too; falling through would let a held Space reach go() once the
      // checks below are passed.
      if (!e.repeat) rites->hurry();
      return;
    }
    if (e.code == "KeyI") {
      if (!e.repeat) flow->toggleBag();
      return;
    }
    if (auto dir = decl::keyDirection(e)) {
      // Moving along the cells gives up the focused button; otherwise the next Space or Enter
      // would press that button instead of acting on the line.
      focus->clear();
      // Indexed by the numeric value of decl::Direction, so these words have to stay in the order
      // of that enum.
      static const char* steps[] = {"back", "on", "up", "down"};
      machine->stepLine(steps[static_cast<int>(*dir)]);
      return;
    }
    // Placed after the arrows on purpose: a held arrow keeps stepping the line, while everything
    // below acts once per press.
    if (e.repeat) return;
    if (decl::isConfirmKey(e)) {
      // A focused target takes the confirm key before the big button does.
      if (!focus->focused().empty()) {
        focus->activate();
        return;
      }
      const bool enter = e.key == "Enter" || e.code == "NumpadEnter";
      if (enter) {
        // Enter does nothing but fire a line that is ready; the other confirm keys go through go()
        // and can also spin, slam or hurry.
        if (run().phase == "line" && !u.revealing) fight().fireAction();
        return;
      }
      go();
      return;
    }
    if (e.key == "Escape") {
      focus->clear();
      // Escape always drops the focus, but takes back the line only while no reveal is running,
      // since the reveal is still showing it.
      if (!u.line.empty() && !u.revealing) fight().setLine({});
      return;
    }
    // What no rule above has taken goes to the shared screen keys, which work on the focus ring
    // and the registered screens.
    decl::handleScreenKey({*focus, screens, {}}, e);
  }
};

// Builds the views in the order they depend on each other: the sound first, then the machine, then
// the playback that drives it, then the bonus shows. The hooks capture the Impl by reference and
// look up its members when called, so they may name views made further down, but must not be used
// once the Impl is gone.
FightApp::FightApp(Client& client, rules::GameSession& session, rules::GameFlow& flow, FightAppOptions options)
    : impl_(std::make_unique<Impl>(client, session, flow, std::move(options))) {
  Impl& m = *impl_;
  m.catalog = m.options.catalog;

  // The sound: the game's audio (pitched steps, pans, cheers and the hush),
  // or the caller's plain sound call, or none.
  if (client.hasSound()) {
    // The client's own audio wins over a sound call given in the options; with neither, the
    // default FightSound stays.
    m.audio = fightSoundOf(client.sound());
  } else if (m.options.sound) {
    rules::SoundCall call = m.options.sound;
    // The plain call knows only an id, a pitch and a delay, so a scale step is turned into pitch:
    // step 3 gives 1 + 0.06 × 3 = 1.18. Without a scale the cue's own pitch is used.
    m.audio.play = [call](const SoundCue& c) { call(c.id, c.scale ? 1 + 0.06 * *c.scale : c.pitch, c.delay); };
  }

  // The machine, its playback and the HUD.
  MachineHooks mh;
  mh.picture = [&m](const std::string& name) { return m.picture(name); };
  mh.sound = [&m](const SoundCue& c) { m.audio(c); };
  mh.mark = [&m](const std::string& name) { return decl::markRect(name, m.client.stage()); };
  // The layout is kept because the HUD is built from it, and a redraw is asked for so that the HUD
  // follows the machine's new place.
  mh.placed = [&m](const screens::MachineLayout& l) {
    m.layout = l;
    m.client.screens().request();
  };
  mh.setLine = [&m](std::vector<int> line) {
    const std::size_t before = m.ui().line.size();
    m.fight().setLine(line);
    // Sounds only when the line grew and the store now holds exactly the line that was asked for;
    // a shortened or altered line stays silent here.
    if (line.size() <= before || m.ui().line != line) return;
    // A grown line clicks up the scale, higher for every link that carries its chain; a broken link thuds.
    const auto links = rules::linkStates(m.run(), line, *m.catalog);
    const long carrying = std::count_if(links.begin(), links.end(), [](const rules::LinkState& l) { return l.state == "carries"; });
    // Only the newest link can thud, though every carrying link raises the pitch. A line of three
    // cells with two carrying links plays at 1 + 2 × 0.08 + 2 × 0.16 = 1.48.
    if (!links.empty() && links.back().state == "breaks") m.sound("tap", 0.55);
    else m.sound("select", 1 + (static_cast<double>(line.size()) - 1) * 0.08 + 0.16 * static_cast<double>(carrying));
  };
  mh.calm = [&m] { return m.session->game().getState()->settings->calm; };
  mh.peek = [&m](std::optional<std::string> target) { m.session->ui().setState(UiState::Patch{.peek = std::move(target)}); };
  mh.pulse = [&m](double strength) { m.backdrop->pulse(strength); };
  mh.wild = [&m](int cell) { m.fight().wildAction(cell); };
  mh.suitTile = [](const std::string& suit) {
    // A suit the content does not know gives an empty name instead of failing; suitPaint does the
    // same.
    const auto* s = content::gameContent().suits.find(suit);
    return s ? s->tile : std::string();
  };
  mh.suitPaint = [](const std::string& suit) {
    const auto* s = content::gameContent().suits.find(suit);
    return s ? s->paint : std::string();
  };
  m.backdrop = std::make_unique<FightBackdrop>(client.layer(Layer::backdrop));
  m.machine = std::make_unique<MachineView>(client.layer(Layer::machine), client.layer(Layer::fx), *m.catalog, mh);
  PlaybackHooks ph;
  ph.ui = [&m](const std::function<UiState::Patch(const UiState&)>& change) { m.session->ui().setState(change); };
  ph.finished = [&m] { m.batchFinished(); };
  ph.setSpinning = [&m](bool on) { m.fight().setSpinning(on); };
  // Takes the sound as it stands now, which is why it has to be chosen before the hooks are filled
  // in.
  ph.sound = m.audio;
  ph.desert = [&m](const std::string& kind) {
    const auto* d = m.catalog->symbol(kind);
    return d && d->suit == "desert";
  };
  ph.suit = [&m](const std::string& kind) {
    const auto* d = m.catalog->symbol(kind);
    return d ? d->suit : std::string();
  };
  ph.pace = [&m] {
    const std::string& speed = m.session->game().getState()->settings->speed;
    // Any speed other than "slow" or "fast" counts as normal, a pace of 1.
    return speed == "slow" ? look("PACE_SLOW") : speed == "fast" ? look("PACE_FAST") : 1.0;
  };
  ph.log = [&m](const std::vector<std::string>& parts) { m.client.logScene(parts); };
  ph.content = &content::gameContent();
  ph.showHold = [&m](const rules::Json& e) {
    // The rites answer first and the bonus stage only when they hold nothing. ph.show below asks
    // in the same order, so the view that gave an event its time is the one that plays it. Both
    // are tested for null because they are created after the playback.
    if (m.rites)
      if (const double h = m.rites->hold(e); h > 0) return h;
    return m.bonus ? m.bonus->hold(e) : 0.0;
  };
  ph.show = [&m](const rules::Json& e) {
    if (m.rites && m.rites->hold(e) > 0) return m.rites->play(e);
    if (m.bonus) m.bonus->play(e);
  };
  // Last rites change the board after the reels land: they land on the board before.
  ph.landing = [&m](const rules::Run& r) -> rules::RunPtr {
    // The first last-rites event carrying a "before" grid decides the board the reels land on;
    // null means the run's own grid is used.
    for (const rules::Json& e : r.events)
      if (e.value("type", "") == "last-rites" && e.contains("before")) return m.withGrid(r, e["before"]);
    return nullptr;
  };
  m.playback = std::make_unique<RevealPlayback>(*m.machine, ph);
  WheelHooks wh;
  wh.picture = [&m](const std::string& name) { return m.picture(name); };
  wh.sound = [&m](const std::string& id, double pitch, double delay) { m.sound(id, pitch, delay); };
  wh.spin = [&m] { m.fight().wheelSpinAction(); };
  wh.collect = [&m] { m.fight().wheelDoneAction(); };
  wh.calm = [&m] { return m.session->game().getState()->settings->calm; };
  wh.visible = [&m] { return m.client.design().visible(); };
  wh.mark = [&m](const std::string& name) { return decl::markRect(name, m.client.stage()); };
  m.wheel = std::make_unique<WheelView>(client.layer(Layer::fx), wh);
  BonusHooks bh;
  bh.picture = [&m](const std::string& name) { return m.picture(name); };
  bh.symbolPicture = [](const std::string& kind) { return kind.empty() ? std::string() : "symbol-" + kind; };
  bh.sound = [&m](const std::string& id, double pitch, double delay) { m.sound(id, pitch, delay); };
  bh.calm = [&m] { return m.session->game().getState()->settings->calm; };
  if (client.hasSound()) {
    // A plain pointer is captured by the hooks below, so the client's audio has to outlive the
    // bonus views. Without sound these hooks stay empty.
    audio::GameAudio* sound = &client.sound();
    bh.loop = [sound](const std::string& id) -> std::function<void(double)> { return sound->loop(id, 120); };
    bh.saidLength = [sound](const std::string& id) { return sound->saidLength(id); };
    bh.hush = [sound](const std::string& flag, bool raised, double fade) {
      if (raised) sound->hush(flag, true, 0, fade);
      else sound->hush(flag, false, fade);
    };
  }
  // The shows take the speed as a factor on their times: shorter when fast.
  bh.pace = [speed = ph.pace] { return 1.0 / std::max(0.1, speed()); };
  bh.visible = [&m] { return m.client.design().visible(); };
  bh.stage = [&m] {
    // The stage is as wide as the machine's mark but as tall as the visible area; until the mark
    // can be found, it is the whole visible area.
    const render::Rect v = m.client.design().visible();
    const auto box = decl::markRect("machine", m.client.stage());
    return box ? render::Rect{box->x, v.y, box->width, v.height} : v;
  };
  bh.reels = [&m] { return m.machine->reelWindow(); };
  bh.cell = [&m](int cell) { return m.machine->slotPoint(cell); };
  bh.cellSize = [&m] { return m.machine->cellSize(); };
  bh.cellAt = [&m](float x, float y) { return m.machine->cellUnder(x, y); };
  bh.fight = [&m]() -> rules::FightActions& { return m.fight(); };
  bh.floatText = [&m](const std::string& text, float x, float y, std::uint32_t c, float size) {
    m.machine->floatText(text, x, y, c, size);
  };
  bh.banner = [&m](const std::string& text, std::uint32_t c, double seconds) { m.machine->banner(text, c, seconds); };
  bh.shake = [&m](double strength) { m.machine->shake(strength); };
  bh.jolt = [&m](double strength) { m.machine->jolt(strength); };
  bh.pulse = [&m](double strength) { m.backdrop->pulse(strength); };
  bh.mark = [&m](const std::string& name) { return decl::markRect(name, m.client.stage()); };
  bh.showGrid = [&m](const rules::Json& grid) {
    // A grid that does not fit the run is dropped and the machine keeps what it shows.
    if (auto shown = m.withGrid(m.run(), grid)) m.machine->showGrid(*shown);
  };
  bh.tumbleGrid = [&m](const rules::Json& grid, const std::vector<int>& gone) {
    if (auto shown = m.withGrid(m.run(), grid)) m.machine->tumbleGrid(*shown, gone);
  };
  bh.crumbleCells = [&m](const std::vector<int>& cells) { m.machine->crumbleCells(cells); };
  bh.lightLine = [&m](const std::vector<int>& path) {
    // The second argument is the index of the path's last cell, so the whole line lights; -1 goes
    // with an empty path.
    m.machine->lightLine(path, path.empty() ? -1 : static_cast<int>(path.size()) - 1);
  };
  bh.flashCell = [&m](int cell, std::uint32_t c) { m.machine->flashCell(cell, c); };
  bh.badges = [&m](const rules::Run& r, const rules::Grid& grid) { return boardBadges(r, grid, *m.catalog); };
  bh.log = [&m](const std::vector<std::string>& parts) { m.client.logScene(parts); };
  m.bonus = std::make_unique<BonusStage>(client.layer(Layer::fx), bh);
  if (client.hasSound()) {
    audio::GameAudio* sound = &client.sound();
    bh.duck = [sound](double depth, double seconds) { sound->duckMusic(depth, seconds); };
  }
  m.rites = std::make_unique<RitesShow>(client.layer(Layer::fx), bh, [&m](const rules::Json& rites) {
    // A JSON null becomes an empty optional, so the field ends up unset rather than holding a null
    // value.
    m.session->ui().setState(UiState::Patch{.lastRites = rites.is_null() ? std::optional<rules::Json>{} : std::optional<rules::Json>(rites)});
  });
  TallyFlightHooks th;
  th.mark = [&m](const std::string& name) { return decl::markRect(name, m.client.stage()); };
  th.sound = [&m](const std::string& id, double pitch, double delay) { m.sound(id, pitch, delay); };
  m.flight = std::make_unique<TallyFlight>(client.layer(Layer::fx), th);

  decl::ScreenUiOptions uo = screens::screenUiOptions(client);
  // Routes the HUD's textures through the same lookup as the other views, so a missing picture is
  // logged and left blank there too.
  uo.ui.texture = [&m](const std::string& name) { return m.picture(name); };
  m.hud = std::make_unique<decl::ScreenUi>(m.screens, "hud", "kdl:src\\screens\\hud.kdl", kHudSheet,
                                           client.layer(Layer::ui), uo);
  decl::FocusOptions fo;
  Client* c = &client;
  fo.hitTest = [c](float x, float y) { return c->events().hitTest(x, y); };
  fo.screen = [c] { return c->stage().worldTransform().applyRect(c->design().visible()); };
  CoachHooks ch;
  ch.picture = [&m](const std::string& name) { return m.picture(name); };
  ch.slot = [&m](int cell) { return m.machine->slotPoint(cell); };
  ch.chargeBox = [&m] { return m.machine->chargeBox(); };
  m.coach = std::make_unique<CoachOverlay>(client, *m.session, *m.flow, m.catalog, m.screens, ch);
  m.focus = std::make_unique<decl::FocusRing>(m.screens, client.layer(Layer::top), fo);

  m.actions.go = [&m] { m.go(); };
  m.actions.openBag = [&m] { m.flow->openBag(); };
  m.actions.openSettings = [&m] { m.flow->openSettings(); };
  m.actions.side = [&m] { m.side(); };
  m.actions.armWild = [&m] { m.fight().armAction(); };
  m.actions.shootAllLines = [&m] { m.fight().gaugeAction(); };
  m.actions.hold = [&m](int reel) { m.fight().holdTabAction(reel); };
  m.actions.continueBonus = [&m] { m.fight().closeBonus(); };
  m.actions.togglePick = [&m](const std::string& target) {
    // Compared before anything changes the state: picking the target already picked clears it. A
    // charm swings on either tap.
    const bool same = m.ui().pick == target;
    if (target.rfind("charm:", 0) == 0) m.tapCharm(target);
    m.sound("tap");
    m.session->ui().setState(UiState::Patch{.pick = same ? std::optional<std::string>{} : std::optional<std::string>(target)});
  };
  m.actions.closeHistory = [&m] {
    // A history already on its way out is left alone, so a second press cannot restart the
    // countdown.
    if (!m.ui().history || m.ui().history->leaving) return;
    m.sound("bag");
    rules::HistoryView h = *m.ui().history;
    // The view is first marked as leaving and stays in the state for two more clock frames, so the
    // HUD can still draw it going.
    h.leaving = true;
    m.session->ui().setState(UiState::Patch{.history = h});
    m.leavingFrames = 2;
  };
  m.actions.historyStep = [&m](int by) {
    if (!m.ui().history || m.ui().history->leaving) return;
    const int turns = static_cast<int>(m.run().fight.log.size());
    rules::HistoryView h = *m.ui().history;
    // Positions: the table (0), then each turn.
    const int at = h.all ? 0 : h.turn + 1;
    // Wraps both ways; the added turns + 1 is needed because % keeps the sign of a negative
    // number. With 3 turns there are 4 positions, so a step back from the table gives -1, which
    // becomes 3, the last turn.
    const int next = ((at + by) % (turns + 1) + turns + 1) % (turns + 1);
    h.all = next == 0;
    if (!h.all) {
      // The play within a turn starts over only when the turn really changes; going to the table
      // and back to the same turn keeps it.
      if (h.turn != next - 1) h.play = 0;
      h.turn = next - 1;
    }
    m.sound("tap");
    m.session->ui().setState(UiState::Patch{.history = h, .peek = std::optional<std::string>{}, .pick = std::optional<std::string>{}});
  };
  m.actions.chooseTurn = [&m](int turn) {
    if (!m.ui().history || m.ui().history->leaving) return;
    rules::HistoryView h = *m.ui().history;
    // Choosing the turn already shown keeps its play position but still leaves the table.
    if (h.turn != turn) h.play = 0;
    h.turn = turn;
    h.all = false;
    m.sound("tap");
    m.session->ui().setState(UiState::Patch{.history = h, .peek = std::optional<std::string>{}, .pick = std::optional<std::string>{}});
  };
  m.actions.openHistory = [&m] {
    // There is nothing to open before the first logged turn, and a reveal must finish first.
    // Opening also clears the line, the armed wild, the peek and the pick, so none of them lingers
    // beneath the history.
    if (m.run().fight.log.empty() || m.ui().revealing) return;
    m.sound("bag");
    m.session->ui().setState(UiState::Patch{.line = std::vector<int>{},
                                            .arming = false,
                                            .history = rules::HistoryView{std::nullopt, 0, 0, true, false},
                                            .peek = std::optional<std::string>{},
                                            .pick = std::optional<std::string>{}});
  };

  // The fight's own news from the flow.
  m.removers.push_back(m.fight().slams().join([&m] { m.playback->slam(); }));
  m.removers.push_back(m.fight().bonusCloses().join([&m] {
    // Only a close that answers a waiting card may finish the reveal. The flag is cleared before
    // the deferred call, so a second close in the meantime does not finish it twice.
    if (!m.awaitingClose) return;
    m.awaitingClose = false;
    // After the store has taken the close, on the next frame.
    m.client.platform().scheduler().microtask([&m] { m.fight().revealFinished(); });
  }));

  m.removers.push_back(client.clock().add([&m](double dt) {
    // Set to 2 by closeHistory, the count reaches 1 on the first frame and 0 on the second, when
    // the history is dropped. It runs even while the clock is held, because it counts frames and
    // not seconds.
    if (m.leavingFrames > 0 && --m.leavingFrames == 0 && m.ui().history && m.ui().history->leaving)
      m.session->ui().setState(UiState::Patch{.history = std::optional<rules::HistoryView>{}});
    // A held clock still ticks, with a step of 0, so the views keep being called without moving
    // on.
    return m.tick(m.clockHeld ? 0 : dt);
  }));
  // A first sync, so that the views hold the run's state before any frame is drawn.
  m.storesChanged();
}

FightApp::~FightApp() {
  Impl& m = *impl_;
  // The listeners and the clock callback refer to the Impl, so they are taken off before it is
  // destroyed, the newest first.
  for (auto it = m.removers.rbegin(); it != m.removers.rend(); ++it) (*it)();
}

void FightApp::sync() { impl_->storesChanged(); }

void FightApp::refresh() {
  impl_->refreshHud();
  impl_->coach->refresh();
}

void FightApp::key(const platform::KeyEvent& e) { impl_->key(e); }

void FightApp::reveal() { impl_->playback->start(impl_->session->game().getState()->run); }

// Holding stops time for the clock callback only; advance steps the views directly and works while
// the clock is held.
void FightApp::holdClock(bool held) { impl_->clockHeld = held; }

void FightApp::advance(double seconds) {
  Impl& m = *impl_;
  // Steps in sixtieths of a second with a shorter last step, so long spans play out as they would
  // live. The small margin keeps rounding in the sum from adding an almost empty step: 0.05
  // seconds makes 3 steps.
  for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) m.tick(std::min(1.0 / 60, seconds - t));
  // Pending screen rebuilds are flushed before drawing, so the picture and the state read
  // afterwards match the time just played.
  m.client.screens().flush();
  m.client.draw();
}

// Builds one JSON object by hand from the run, the UI state and what the views actually show, so
// that a test can compare the rules' values with the screen's. Free text goes through jsonString
// for its quoting, and the views' own state() strings are put in as ready JSON.
std::string FightApp::state() const {
  const Impl& m = *impl_;
  const rules::Run& r = m.run();
  const UiState& u = m.ui();
  std::string out = "{";
  out += "\"phase\":" + platform::jsonString(r.phase);
  out += ",\"coins\":" + std::to_string(r.coins);
  out += ",\"hp\":" + std::to_string(r.fight.hp);
  out += ",\"spins\":" + std::to_string(r.spins);
  out += ",\"respins\":" + std::to_string(r.fight.respins);
  out += ",\"tokens\":" + std::to_string(r.tokens);
  out += ",\"arming\":" + std::string(u.arming ? "true" : "false");
  out += ",\"gaugeRound\":" + std::string(r.gaugeRound ? "true" : "false");
  out += ",\"revealing\":" + std::string(u.revealing ? "true" : "false");
  out += ",\"spinning\":" + std::string(u.spinning ? "true" : "false");
  // A nudge's or reroll's scroll plays on the machine like a batch: the turn is not the player's till it rests.
  out += ",\"playing\":" + std::string(m.playback->playing() || m.machine->scrolling() ? "true" : "false");
  out += ",\"history\":" + std::string(u.history ? "true" : "false");
  out += ",\"hitShown\":" + std::string(u.tallyExtra && u.tallyExtra->contains("hitTally") && u.revealing ? "true" : "false");
  out += ",\"bonusResult\":" + std::string(u.bonusResult ? "true" : "false");
  out += ",\"bonusFast\":" + std::string(u.bonusFast ? "true" : "false");
  out += ",\"bonusTally\":" + (u.bonusTally ? u.bonusTally->dump() : std::string("null"));
  out += ",\"charge\":" + std::to_string(r.charge);
  out += ",\"lampsLit\":" + std::to_string(m.machine->chargeShown());
  out += ",\"lamps\":" + std::to_string(m.machine->chargeLamps());
  out += ",\"fury\":" + std::string(m.machine->furyFrameOn() ? "true" : "false");
  out += ",\"pick\":" + (u.pick ? platform::jsonString(*u.pick) : std::string("null"));
  out += ",\"curses\":" + m.machine->cursesState();
  out += ",\"orbs\":" + std::to_string(m.machine->orbsFlying());
  out += ",\"tallyShots\":" + std::to_string(u.tallyExtra ? u.tallyExtra->value("shots", 0) : 0);
  out += ",\"reelTops\":[";
  const auto tops = m.machine->reelTops();
  for (std::size_t i = 0; i < tops.size(); ++i) {
    char b[24];
    std::snprintf(b, sizeof b, "%s%.3f", i ? "," : "", tops[i]);
    out += b;
  }
  out += "]";
  out += ",\"tallyHp\":" + std::to_string(u.tally.hp) + ",\"tallyHits\":" + std::to_string(u.tally.hits);
  out += ",\"peek\":" + (u.peek ? platform::jsonString(*u.peek) : std::string("null"));
  // Each cell's badges as "kind:value" ("*" when it may make more, "~" when faded).
  out += ",\"badges\":[";
  const auto& badges = m.machine->badgesShown();
  for (std::size_t c = 0; c < badges.size(); ++c) {
    out += c ? ",[" : "[";
    const std::vector<std::string> words = badgeWords(badges[c]);
    for (std::size_t i = 0; i < words.size(); ++i) out += (i ? "," : "") + platform::jsonString(words[i]);
    out += "]";
  }
  out += "]";
  // Each cell's word tags as their texts.
  out += ",\"wordTags\":[";
  const auto& tags = m.machine->wordTagsShown();
  for (std::size_t c = 0; c < tags.size(); ++c) {
    out += c ? ",[" : "[";
    for (std::size_t i = 0; i < tags[c].size(); ++i) out += (i ? "," : "") + platform::jsonString(tags[c][i].text);
    out += "]";
  }
  out += "]";
  out += ",\"chips\":" + std::to_string(m.machine->chipsFlying());
  out += ",\"shards\":" + std::to_string(m.machine->shardsFlying());
  out += ",\"charms\":[";
  for (std::size_t i = 0; i < r.charms.size(); ++i) out += (i ? "," : "") + platform::jsonString(r.charms[i]);
  out += "]";
  out += ",\"line\":[";
  for (std::size_t i = 0; i < u.line.size(); ++i) out += (i ? "," : "") + std::to_string(u.line[i]);
  out += "],\"held\":[";
  for (std::size_t i = 0; i < r.held.size(); ++i) out += (i ? "," : "") + std::to_string(r.held[i]);
  out += "],\"grid\":[";
  for (std::size_t i = 0; i < r.grid.size(); ++i)
    out += (i ? "," : "") + (r.grid[i] ? platform::jsonString(r.grid[i]->kind) : std::string("null"));
  // The line a greedy player would fire (the most damage, then the most coins),
  // and the one a player throwing the fight would (the least damage, then the
  // fewest coins left): for the tests' scripted players.
  std::optional<rules::Path> best, worst;
  // Lines are weighed only while the player could pick one; at other times both arrays come out
  // empty. The modifiers are worked out once and reused for every path.
  if (r.phase == "line" && !u.revealing) {
    long most = -1, least = 0;
    const rules::Modifiers mods = rules::modifiersOf(r, *m.catalog);
    for (const rules::Path& path : rules::allLines({r.reels, r.rows})) {
      if (!rules::isValidLine(r, path, *m.catalog, mods)) continue;
      const auto o = rules::turnPreview(r, path, *m.catalog);
      if (!o) continue;
      // Damage outweighs coins as long as the coins stay under 10000: 12 damage and 30 coins score
      // 120030, above 11 damage and 9999 coins at 119999.
      const long score = static_cast<long>(o->damage) * 10000 + std::max(0, o->coins);
      // Starting from -1 lets a line that scores 0 become the best, and the strict comparison
      // keeps the first of equal lines.
      if (score > most) {
        most = score;
        best = path;
      }
      // `least` means nothing until a first line is stored, so the empty `worst` is tested before
      // it.
      if (!worst || score < least) {
        least = score;
        worst = path;
      }
    }
  }
  auto pathJson = [](const std::optional<rules::Path>& p) {
    std::string s;
    if (p)
      for (std::size_t i = 0; i < p->size(); ++i) s += (i ? "," : "") + std::to_string((*p)[i]);
    return s;
  };
  out += "],\"best\":[" + pathJson(best) + "],\"worst\":[" + pathJson(worst);
  out += "],\"cells\":[";
  const int cells = r.reels * r.rows;
  for (int c = 0; c < cells; ++c) {
    auto p = m.machine->slotPoint(c);
    // The machine's point is carried through the stage's transform into screen units, where a test
    // can click it; a cell without a point reads -1, -1.
    auto w = p ? m.client.stage().worldTransform().apply(p->x, p->y) : render::Point{-1, -1};
    out += (c ? "," : "") + std::string("{\"x\":") + std::to_string(w.x) + ",\"y\":" + std::to_string(w.y) + "}";
  }
  // A cell is 106 units across, scaled by the machine and then by the design, giving its size on
  // the screen.
  out += "],\"cell\":" + std::to_string(m.machine->scale() * 106 * m.client.design().scale);
  out += ",\"wheel\":" + m.wheel->state();
  out += ",\"bonus\":" + m.bonus->state();
  out += ",\"rites\":" + m.rites->state();
  out += ",\"lastRites\":" + (u.lastRites ? u.lastRites->dump() : std::string("null"));
  out += ",\"hud\":" + m.shownWords;
  out += ",\"backdropPulse\":" + std::to_string(m.backdrop->glowAlpha());
  out += ",\"jolt\":" + std::to_string(m.machine->jolted());
  out += ",\"flight\":" + m.flight->state();
  out += ",\"bonusMode\":" + (u.bonusMode ? platform::jsonString(*u.bonusMode) : std::string("null"));
  out += ",\"coach\":" + m.coach->state();
  out += ",\"focus\":" + platform::jsonString(m.focus->focused());
  out += ",\"targets\":[";
  bool first = true;
  // The cast is there because targets() cannot be called on the const Impl this method sees.
  for (const decl::Target& t : const_cast<decl::ScreenUis&>(m.screens).targets()) {
    out += first ? "" : ",";
    first = false;
    const render::Rect& b = t.box;  // already on screen
    out += "{\"id\":" + platform::jsonString(t.id) + ",\"x\":" + std::to_string(b.x) + ",\"y\":" + std::to_string(b.y) +
           ",\"w\":" + std::to_string(b.width) + ",\"h\":" + std::to_string(b.height) + "}";
  }
  out += "]}";
  return out;
}

}  // namespace jamboree::view
