/*
 * Shows a stop on the trail, first as a timed arrival show and then as buttons, or hands the
 * screen to the trade view while a trade is on. A new visit is noticed in arrive(), frame() moves
 * the clocks and stores how far the show has come, and refresh() builds the tree from that same
 * progress. The stored progress is what rules::arrivalShown reads, so the prize opener waits on
 * it. Buttons reach the run through the flow, a growth only after its own short show.
 */
#include "view/place/place_view.hpp"

#include <algorithm>
#include <functional>

#include "content/catalog.hpp"
#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "rules/places/places.hpp"
#include "screens/place/arrival_show.hpp"
#include "screens/place/place_screen.hpp"
#include "screens/shared/host.hpp"
#include "view/fight/fight_backdrop.hpp"
#include "view/game/screen_parts.hpp"
#include "view/place/trade_view.hpp"

extern const char* const kPlaceSheet;

namespace jamboree::view {

using rules::UiState;

// Each button must carry key, label and state bindings, as at() throws for a missing one. A node
// is written before what its slots hold.
std::string buttonsJson(const decl::Use& tree) {
  std::string out;
  auto add = [&out](const decl::Use& b) {
    if (b.prefab != "btn") return;
    out += (out.empty() ? "" : ",") + std::string("{\"key\":") + jsonText(b.bindings.at("key").str()) +
           ",\"label\":" + jsonText(b.bindings.at("label").str()) + ",\"state\":" + jsonText(b.bindings.at("state").str()) + "}";
  };
  // A std::function rather than auto, because the walk calls itself.
  std::function<void(const decl::Use&)> walk = [&](const decl::Use& u) {
    add(u);
    for (const auto& [name, items] : u.slots)
      for (const auto& item : items) walk(item);
  };
  walk(tree);
  return "[" + out + "]";
}

// The trade view keeps references to c and to the document's screen list, and the actions capture
// this object. They are declared first and so destroyed last, and the object stays at one address
// behind its pointer.
struct PlaceView::Impl {
  ScreenContext c;
  ScreenDocument doc;
  std::unique_ptr<FightBackdrop> backdrop;
  std::unique_ptr<TradeView> trade;
  screens::PlaceActions actions;

  // The arrival show: its visit, its beats and its clock.
  std::string visit;
  screens::ArrivalPlan plan;
  double showTime = 0;
  screens::ArrivalProgress progress{.done = true};
  // False while progress holds something the store has not been given yet.
  bool progressStored = true;
  // The Wheelwright's chosen growth while its slots light.
  std::optional<std::string> grew;
  double grewTime = 0;
  int grewLit = 0;
  // The choice stays in grew after it is taken, so this flag stops a second take and grew itself
  // refuses a second choice until the next visit.
  bool grewTaken = false;
  std::string shown;  // the buttons on show, for the browser tests: [{"key","label","state"}]

  explicit Impl(const ScreenContext& context) : c(context), doc(c, "place", "kdl:src\\screens\\place.kdl", kPlaceSheet, false) {}

  bool calm() const { return c.session.game().getState()->settings->calm; }
  // The run may have no trade left while the last act still plays, so a held act counts as trading
  // too.
  bool trading() const { return rules::tradeView(c.run(), *c.catalog).has_value() || (trade && trade->holding()); }

  // A new arrival starts its show, unless calm is on, a trade takes the
  // screen, or it was shown before.
  void arrive() {
    const std::string v = rules::arrivalVisit(c.run());
    // sync() comes here again and again during one visit; the early return keeps the show from
    // restarting.
    if (v == visit) return;
    visit = v;
    showTime = 0;
    grew.reset();
    grewTaken = false;
    plan = {};
    progress = {.done = true};
    // A show that is skipped for calm or a trade still has to be stored as done, so the next frame
    // writes it. A visit already seen needs no second write.
    progressStored = false;
    if (v.empty()) return;
    const bool seen = rules::arrivalShown(c.run(), c.ui().arrivalShow);
    if (seen) progressStored = true;
    if (seen || calm() || trading()) return;
    const rules::Run& r = c.run();
    const content::Content& content = content::gameContent();
    screens::ShowInput in;
    in.rows = screens::ledgerRows(*r.arrival, content);
    in.throughDoor = !screens::throughText(r, content).empty();
    if (const auto growth = screens::arrivalGrowth(r, content)) in.grownSlots = screens::newSlots(growth->first, growth->second);
    plan = screens::arrivalPlan(in);
    progress = screens::progressAt(plan, 0);
  }

  void storeProgress() {
    if (progressStored || visit.empty()) return;
    // Raised before the write, so a call that came back here during setState would return at once.
    progressStored = true;
    rules::Json j{{"visit", visit},   {"rows", progress.rows}, {"slots", progress.slots}, {"coins", progress.coins},
                  {"ticks", progress.ticks}, {"jams", progress.jams}, {"done", progress.done}};
    c.session.ui().setState(UiState::Patch{.arrivalShow = std::optional<rules::Json>(std::move(j))});
  }

  // The show's beats between the last frame and this one.
  void playShow(double dt) {
    if (progress.done) return;
    const double from = showTime;
    showTime += dt;
    // Beats count after the last time and up to the new one. With frames ending at 0.10 and 0.12,
    // a beat at 0.12 sounds in the second and not again in the third, and a long frame skips none.
    for (const screens::Beat& b : plan.beats)
      if (b.at > from && b.at <= showTime && !b.sound.empty()) c.play(b.sound, b.pitch);
    const screens::ArrivalProgress next = screens::progressAt(plan, showTime);
    // Frames that change nothing visible leave the store alone.
    if (next != progress) {
      progress = next;
      progressStored = false;
    }
  }

  void hurry() {
    if (progress.done) return;
    // Jumping the clock passes over the remaining beats, so their sounds are not played.
    showTime = plan.end;
    progress = screens::progressAt(plan, showTime);
    progressStored = false;
  }

  // The chosen growth lights its new slots, a ratchet tick each, then a
  // mallet's knock, and only then is it taken.
  void playGrowth(double dt) {
    if (!grew || grewTaken) return;
    const rules::Run& r = c.run();
    // The growth is not applied yet, so the run still has the old size and the new slots are
    // counted against it.
    const screens::MachineSize now{r.reels, r.rows};
    const int slots = screens::newSlots(now, screens::grownBy(now, *grew));
    grewTime += dt;
    // Three new slots light at 0.12, 0.24 and 0.36 s, and the offer is taken at 0.36 + 0.45 = 0.81
    // s. After a long frame several may light at once, each with its tick, rising in pitch from 1
    // to 1.06 to 1.12.
    const int lit = std::min(slots, static_cast<int>(grewTime / 0.12));
    for (int k = grewLit; k < lit; ++k) c.play("tick", 1 + 0.06 * k);
    // True only in the frame that lights the last slot, so the knock sounds once.
    if (lit == slots && grewLit < slots) c.play("clank", 0.8);
    grewLit = lit;
    if (grewTime >= slots * 0.12 + 0.45) {
      grewTaken = true;
      c.flow.takeOffer(*grew);
    }
  }
};

PlaceView::PlaceView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  m.backdrop = std::make_unique<FightBackdrop>(m.c.client.layer(Layer::backdrop));
  m.trade = std::make_unique<TradeView>(m.c, m.doc.screens);
  m.actions.leave = [&m] { m.c.flow.leavePlace(); };
  m.actions.hurry = [&m] { m.hurry(); };
  m.actions.grow = [&m](const std::string& key) {
    // One growth a visit, and none before the arrival show is done.
    if (m.grew || !m.progress.done) return;
    m.grew = key;
    m.grewTime = 0;
    m.grewLit = 0;
    m.c.client.screens().request();
  };
  m.actions.take = [&m](const std::string& key) { m.c.flow.takeOffer(key); };
  m.arrive();
}

PlaceView::~PlaceView() = default;

void PlaceView::sync() {
  Impl& m = *impl_;
  // Runs before the trade view follows the run, so an act still on screen counts as trading when a
  // new arrival decides whether to play.
  m.arrive();
  m.trade->sync();
}

bool PlaceView::frame(double dt) {
  Impl& m = *impl_;
  Client& cl = m.c.client;
  const screens::ArrivalProgress before = m.progress;
  const int litBefore = m.grewLit;
  m.playShow(dt);
  m.playGrowth(dt);
  m.storeProgress();
  // A new tree is asked for only when a row, slot or lit growth changed; the clocks alone do not
  // rebuild the screen.
  if (!(before == m.progress) || litBefore != m.grewLit) cl.screens().request();
  const bool acting = m.trade->frame(dt);
  auto t = m.doc.tick(m.c, dt);
  if (t.looping) cl.clock().markLooped();
  return t.busy || !m.progress.done || (m.grew && !m.grewTaken) || acting;
}

void PlaceView::refresh() {
  Impl& m = *impl_;
  m.backdrop->fit(m.c.client.design().visible());
  const rules::Run& r = m.c.run();
  const UiState& u = m.c.ui();
  // The prize opener has the screen while a box is open; a panel covers it.
  const bool away = r.phase != "place" || u.unboxing.has_value() || u.panel != "none";
  // The place and the trade each have their own document, so whichever is not in use is emptied
  // before the other is drawn.
  if (!away && m.trading()) {
    m.doc.ui->show(std::nullopt);
    m.trade->refresh();
    return;
  }
  m.trade->hide();
  if (away) {
    m.doc.ui->show(std::nullopt);
    return;
  }
  screens::PlaceInput in{r, content::gameContent(), *m.c.catalog};
  in.calm = m.calm();
  in.show = m.progress;
  in.grew = m.grew;
  in.grewLit = m.grewLit;
  in.screenWidth = m.c.client.design().width;
  decl::Use tree = screens::placeTree(in, m.actions);
  // Read before the tree is moved into the document on the next line.
  m.shown = buttonsJson(tree);
  m.doc.ui->show(std::move(tree));
}

void PlaceView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (e.ctrl || e.meta || e.alt) return;
  if (m.trading()) {
    m.trade->key(e, *m.doc.focus);
    return;
  }
  // While the show runs, Enter or Escape hurries it instead of pressing the focused button. Other
  // keys still move the focus.
  if (!m.progress.done && (decl::isConfirmKey(e) || e.key == "Escape")) {
    m.hurry();
    return;
  }
  decl::handleScreenKey({*m.doc.focus, m.doc.screens, {}}, e);
}

std::string PlaceView::state() const {
  Impl& m = *impl_;
  const rules::Run& r = m.c.run();
  std::string out = "{\"place\":" + jsonText(r.place.value_or("")) + ",\"trading\":" + (m.trading() ? "true" : "false") +
                    ",\"showing\":" + (m.progress.done ? "false" : "true");
  out += ",\"sub\":" + jsonText(r.place ? screens::placeSubText(r, content::gameContent(), *m.c.catalog, m.grew) : "");
  out += ",\"buttons\":" + (m.shown.empty() ? std::string("[]") : m.shown);
  // This is the stored progress, not the view's own, so a test sees what the rest of the game
  // sees.
  const auto& show = m.c.ui().arrivalShow;
  out += ",\"show\":" + (show ? show->dump() : std::string("null"));
  out += ",\"trade\":" + m.trade->state();
  return out + "," + m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
