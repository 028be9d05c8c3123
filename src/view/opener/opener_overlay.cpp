/*
 * Runs the box opener over the other screens. On a store change sync works out which box the run
 * calls for and starts, keeps or drops a show to match. frame advances the show and, once it has
 * ended, passes its outcome to done or leave, which clear the UI store's fields, call the flow and
 * sync again so that another box can follow. The run and use of the last ended show are
 * remembered, so the same run does not open it twice. Store writes made while a show starts or a
 * card is picked wait for a microtask; those at a show's end are made directly.
 */
#include "view/opener/opener_overlay.hpp"

#include <set>

#include "content/content.hpp"
#include "content/catalog.hpp"
#include "decl/engine/screen_ui.hpp"
#include "screens/place/place_words.hpp"
#include "screens/shared/host.hpp"
#include "screens/unbox/unbox_screen.hpp"
#include "view/game/screen_parts.hpp"
#include "view/opener/opener_show.hpp"

extern const char* const kOpenerSheet;
extern const char* const kUnboxSheet;

namespace jamboree::view {

using rules::UiState;

struct OpenerOverlay::Impl {
  ScreenContext c;
  opener::OpenerSheet sheet{kOpenerSheet};
  // The unbox screen: the place's head, laid into each show over its dark.
  std::shared_ptr<render::Node> unboxLayer = std::make_shared<render::Node>();
  decl::ScreenUis screens;
  std::unique_ptr<decl::ScreenUi> unbox;
  std::unique_ptr<opener::OpenerShow> show;
  // Set at a show's end and compared by pointer: once the store holds another run object, the same
  // use may open again.
  rules::RunPtr finishedOn;  // the run a show ended on: no second show of it
  std::string finishedUse;
  std::set<std::string> shownCurses;  // a place's curses already shown, by visit and kind
  bool dropQueued = false;
  // Queued microtasks keep a weak_ptr to this and do nothing once it has expired, so they never
  // touch a destroyed Impl.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  explicit Impl(const ScreenContext& context) : c(context) {
    unboxLayer->label = "unbox";
    decl::ScreenUiOptions uo = screens::screenUiOptions(c.client);
    uo.ui.texture = [this](const std::string& picture) { return screenPicture(c, picture); };
    unbox = std::make_unique<decl::ScreenUi>(screens, "unbox", "kdl:src\\screens\\unbox.kdl", kUnboxSheet, *unboxLayer, uo);
  }
  ~Impl() { dropShow(); }

  // The show goes; the head it carried is kept for the next.
  void dropShow() {
    unboxLayer->removeFromParent();
    show.reset();
  }

  void refresh() {
    const auto& u = c.ui();
    const bool picked = u.pick && u.pick->starts_with("prize:");
    const bool calm = c.session.game().getState()->settings && c.session.game().getState()->settings->calm;
    // The store's unboxing is passed on only while a show exists, so a value not yet cleared
    // brings up no head by itself.
    screens::UnboxInput in{c.run(), content::gameContent(), show ? u.unboxing : std::nullopt, picked, calm,
                           c.client.design().width};
    const auto tree = screens::unboxTree(in);
    head.clear();
    if (tree) {
      const decl::Use& h = tree->slots.at("head").at(0);
      head = h.bindings.at("title").str();
      for (const decl::Use& r : h.slots.at("ledger")) head += " | " + r.bindings.at("name").str();
    }
    unbox->show(tree);
  }
  std::string head;  // the head on show, for the browser tests: "OUTLAW HIDEOUT | STEALS A TURN"

  rules::RunPtr runPtr() const { return c.session.game().getState()->run; }

  std::string curseKey(const rules::Run& r, const std::string& kind) const {
    // The route's length tells visits apart: kind "k" at place "p" with three route entries gives
    // "p@3:k", and a later visit with a longer route shows its curses afresh.
    return r.place.value_or("") + "@" + std::to_string(r.route.size()) + ":" + kind;
  }

  std::vector<rules::AddedSymbols> unshownCurses(const rules::Run& r) const {
    std::vector<rules::AddedSymbols> out;
    if (r.phase != "place" || !r.arrival) return out;
    for (const auto& a : r.arrival->added) {
      const rules::SymbolDef* def = c.catalog->symbol(a.kind);
      if (def && def->rarity == "cursed" && a.count > 0 && !shownCurses.contains(curseKey(r, a.kind))) out.push_back(a);
    }
    return out;
  }

  opener::OpenerInput input() const {
    const rules::Run& r = c.run();
    return {r, c.ui(), *c.catalog, content::gameContent(), unshownCurses(r)};
  }

  void setUi(UiState::Patch patch) {
    std::weak_ptr<bool> live = alive;
    // Runs after the current task, since this is called from sync during a store change and from
    // the show's own input handling.
    c.client.platform().scheduler().microtask([this, live, patch] {
      if (live.expired()) return;
      c.session.ui().setState(patch);
    });
  }

  void sync() {
    const auto use = opener::openingUse(input());
    if (show && (!use || *use != show->opening().use)) {
      // The box no longer applies (the run moved on): its show goes, once
      // the task that changed the stores is over (it may be the show's own).
      if (dropQueued) return;
      dropQueued = true;
      std::weak_ptr<bool> live = alive;
      c.client.platform().scheduler().microtask([this, live] {
        if (live.expired()) return;
        dropQueued = false;
        // Asked again, as the stores may have changed since: the drop is called off if the box
        // applies once more. The store's unboxing is cleared only when no box follows, because
        // start writes the next one's use.
        const auto now = opener::openingUse(input());
        if (!show || (now && *now == show->opening().use)) return;
        dropShow();
        if (!now) c.session.ui().setState(UiState::Patch{.unboxing = std::optional<std::string>{}});
        sync();
      });
      return;
    }
    if (show || !use) return;
    if (finishedOn == runPtr() && finishedUse == *use) return;
    start(*use);
  }

  void start(const std::string& use) {
    const auto in = input();
    opener::Opening o = opener::openingFor(use, in);
    const bool calm = c.session.game().getState()->settings && c.session.game().getState()->settings->calm;
    opener::ShowHooks h;
    h.take = [this](int i) { take(i); };
    h.pick = [this](std::optional<int> i) {
      std::optional<std::string> key;
      if (i && show) key = "prize:" + show->opening().prizes[static_cast<std::size_t>(*i)].key;
      setUi(UiState::Patch{.pick = key});
    };
    h.play = [this](const std::string& id, double pitch, double delay) { c.play(id, pitch, delay); };
    h.picture = [this](const std::string& name) { return screenPicture(c, name); };
    // The symbol kind is the key up to its first colon: "a:b" gives "a", and a key with no colon
    // is used whole.
    h.held = [this](const std::string& key) { return screens::kindCount(c.run(), key.substr(0, key.find(':'))); };
    const DesignSpace& d = c.client.design();
    show = std::make_unique<opener::OpenerShow>(c.client.layer(Layer::fx), std::move(o), sheet, std::move(h),
                                                opener::ShowScreen{d.width, d.height, d.visible()}, calm);
    show->under().addChild(unboxLayer);
    setUi(UiState::Patch{.unboxing = std::optional<std::string>(use)});
    c.client.logScene({"OPENER", use, "OPEN"}, "UI");
  }

  // Every take but the last applies at once.
  void take(int i) {
    if (show) takeBy(show->opening(), i);
  }

  // One card taken, by what the box is for.
  void takeBy(const opener::Opening& o, int i) {
    const std::string key = o.prizes[static_cast<std::size_t>(i)].key;
    if (o.use == "draft") c.flow.draftPick(key);
    else if (o.use == "vault") c.flow.vaultPick(key);
    else if (o.use == "loot" || o.use == "grave") c.flow.takeOffer(key);
    else if (o.use == "gift") c.flow.takePracticeGift(key);
  }

  // The show has ended: the last take, then what the box does at its end.
  void done(std::optional<int> last) {
    if (!show) return;
    const opener::Opening o = show->opening();
    // Noted before the store changes below: a sync set off by one finds no show, and without this
    // note would start the same box again. A take that puts a new run in the store lifts the bar,
    // so the next box may have the same use.
    finishedOn = runPtr();
    finishedUse = o.use;
    unboxLayer->removeFromParent();
    // The show goes first, so the store changes below may start the next box.
    std::unique_ptr<opener::OpenerShow> ending = std::move(show);
    c.session.ui().setState(UiState::Patch{.pick = std::optional<std::string>{}, .unboxing = std::optional<std::string>{}});
    if (last) takeBy(o, *last);
    if (o.use == "booster") c.flow.openSaddlebag();
    else if (o.use == "bag") c.flow.openPlaceSaddlebag();
    else if (o.use == "potion" && o.placePotion) {
      // Marks this kind's curse as shown for the visit, so unshownCurses leaves it out and the
      // sync below can go on to another kind.
      const rules::Run& r = c.run();
      if (r.arrival)
        for (const auto& a : r.arrival->added)
          if (a.kind == o.prizes.front().key) shownCurses.insert(curseKey(r, a.kind));
    } else if (o.use == "potion") {
      c.flow.finishPotion();
    }
    c.client.logScene({"OPENER", o.use, "DONE"}, "UI");
    ending.reset();
    sync();
  }

  void leave() {
    if (!show) return;
    // As in done, the note comes first and the show is moved out before the store changes; no last
    // take is applied here.
    finishedOn = runPtr();
    finishedUse = show->opening().use;
    unboxLayer->removeFromParent();
    std::unique_ptr<opener::OpenerShow> ending = std::move(show);
    c.session.ui().setState(UiState::Patch{.pick = std::optional<std::string>{}, .unboxing = std::optional<std::string>{}});
    c.flow.leavePlace();
    ending.reset();
    sync();
  }
};

OpenerOverlay::OpenerOverlay(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {}
OpenerOverlay::~OpenerOverlay() = default;

void OpenerOverlay::sync() { impl_->sync(); }

void OpenerOverlay::refresh() { impl_->refresh(); }

bool OpenerOverlay::frame(double dt) {
  Impl& m = *impl_;
  m.screens.tick(dt);
  if (!m.show) return false;
  m.show->frame(dt);
  if (m.show->ended()) {
    // Copied out first, because leave and done destroy the show. Their closing sync may already
    // have started another, which is why show is read again for the result.
    const auto out = m.show->outcome();
    if (out.left) m.leave();
    else m.done(out.last);
  }
  return m.show != nullptr;
}

bool OpenerOverlay::key(const platform::KeyEvent& e) {
  if (!impl_->show) return false;
  impl_->show->key(e);
  return true;
}

std::string OpenerOverlay::state() const {
  if (!impl_->show) return "null";
  std::string s = impl_->show->state();
  // Cuts the show's JSON at its closing brace to add one more field.
  return s.substr(0, s.rfind('}')) + ",\"head\":" + jsonText(impl_->head) + "}";
}

}  // namespace jamboree::view
