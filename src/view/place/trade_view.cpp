/*
 * Runs the trade picker and the show of each act on a card. follow() copies the run's trade into
 * view, and start() tries the rule on the current run to learn the outcome before anything is
 * played. The stages then advance frame by frame, and apply() sends the real change through the
 * flow once. If the act used up the trade, the picker holds on the result until the player leaves
 * or time runs out; otherwise it returns to the trade. While an act exists follow() does nothing,
 * so the picture survives a run that has already moved on.
 */
#include "view/place/trade_view.hpp"

#include <algorithm>

#include "content/catalog.hpp"
#include "decl/engine/keys.hpp"
#include "rules/places/bag_trades.hpp"
#include "rules/places/places.hpp"
#include "rules/prizes/draws.hpp"
#include "screens/place/place_words.hpp"
#include "screens/shared/host.hpp"
#include "screens/trade/act_show.hpp"
#include "screens/trade/trade_screen.hpp"
#include "view/game/screen_parts.hpp"
#include "view/place/place_view.hpp"

extern const char* const kTradeSheet;

namespace jamboree::view {

using rules::UiState;

namespace {

// Reads the first event of a type. With b given, the two fields are joined into an offer key of
// kind and tier; without it the field is returned as it stands. No such event gives an empty
// string.
std::string firstOf(const rules::Run& run, const std::string& type, const std::string& a, const std::string& b = "") {
  for (const auto& e : run.events)
    if (e.value("type", "") == type) return b.empty() ? e.value(a, "") : rules::offerKey(e.value(a, ""), e.value(b, 0));
  return "";
}

}  // namespace

// Holds the context and the screen list by reference, so their owner must outlive it.
struct TradeView::Impl {
  const ScreenContext& c;
  decl::ScreenUis& screens;
  std::unique_ptr<decl::ScreenUi> ui;
  std::optional<rules::TradeView> view;  // the trade the picker is built for
  bool dialog = false;
  // slide is the direction of the last step, handed to the tree; a direct seat resets it to 0.
  int page = 0, slide = 0;
  // The act's show.
  std::optional<screens::TradeAct> act;
  std::vector<screens::ActStage> stages;
  std::size_t stage = 0;
  double stageTime = 0, heldTime = 0;
  // Whether the act's rule has gone to the flow. It keeps a stage, the end of the show and the
  // leave button from applying it twice.
  bool applied = false;
  // The picked key names a kind and tier, but a cut needs one particular symbol, remembered here
  // from start() to apply().
  std::optional<int> cutUid;
  std::string shown, sub;  // the buttons and the sub line on show, for the browser tests

  Impl(const ScreenContext& context, decl::ScreenUis& list) : c(context), screens(list) {
    decl::ScreenUiOptions uo = screens::screenUiOptions(c.client);
    uo.ui.texture = [this](const std::string& picture) { return screenPicture(c, picture); };
    ui = std::make_unique<decl::ScreenUi>(screens, "trade", "kdl:src\\screens\\trade.kdl", kTradeSheet,
                                          c.client.layer(Layer::ui), uo);
  }

  rules::RunPtr runPtr() const { return c.session.game().getState()->run; }
  bool calm() const { return c.session.game().getState()->settings->calm; }

  std::vector<screens::PickerCard> cards() const {
    return view ? screens::pickerCards(c.run(), content::gameContent(), *c.catalog, *view) : std::vector<screens::PickerCard>{};
  }

  void setPick(std::optional<std::string> key) {
    // Changing the pick also closes whatever card was being read.
    c.session.ui().setState(UiState::Patch{.pick = std::move(key), .read = std::optional<std::string>{}});
  }

  void seat(const std::string& key) {
    slide = 0;
    dialog = false;
    setPick(key);
  }

  void step(int by) {
    if (act || !c.ui().pick) return;
    // When the step lands on the same card there is no tick and no slide.
    if (const auto next = screens::steppedKey(cards(), c.ui().pick, by); next && next != c.ui().pick) {
      slide = by;
      c.play("tick", by > 0 ? 1.1 : 0.9);
      setPick(*next);
    }
  }

  // The act on the card in the slot: a barter and a swap at once, the rest
  // after their shows, the outcome read from the rule before the show starts.
  void start() {
    if (act || !view || !c.ui().pick) return;
    const std::string key = *c.ui().pick;
    // The slot may hold a card that can be looked at but not chosen, so the pick is checked
    // against the choosable ones.
    const std::vector<std::string> keys = screens::choosableKeys(cards());
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) return;
    if (view->does == "swap") return c.flow.giveUp(key);
    if (view->does == "barter") return c.flow.takeOffer(key);
    const rules::RunPtr before = runPtr();
    screens::TradeAct a;
    a.kind = view->does;
    a.key = key;
    a.stage = "stand";
    rules::RunPtr next;
    if (a.kind == "cut") {
      const auto [kind, tier] = screens::splitKey(key);
      // Copies of a kind and tier are alike to the picker, so the first in the bag is cut. A
      // symbol without a tier counts as tier 0.
      for (const auto& s : before->bag)
        if (s.kind == kind && s.tier.value_or(0) == tier) {
          cutUid = s.uid;
          break;
        }
      if (!cutUid) return;
      // Only a trial: the rule returns another run and the game's own is untouched until apply().
      next = rules::cutSymbol(before, *cutUid, *c.catalog);
      // Spent means no trade is left after this cut. With cuts still unused at that point the act
      // is also stuck, as when 2 cuts become 1 but nothing more can be cut.
      a.spent = !rules::tradeView(*next, *c.catalog).has_value();
      a.stuck = a.spent && next->cuts > 0;
    } else {
      next = rules::takeOffer(before, key, *c.catalog);
      // The other trades are spent once the run leaves the place, and stuck if more than one pick
      // was there before this one.
      a.spent = next->phase != "place";
      a.stuck = a.spent && before->picks > 1;
      const auto [kind, tier] = screens::splitKey(key);
      if (a.kind == "upgrade") a.gained = firstOf(*next, "merged", "kind", "tier");
      else if (a.kind == "double") a.gained = key;
      else if (a.kind == "transmute") a.gained = rules::offerKey(firstOf(*next, "transmuted", "result"), tier);
      else if (a.kind == "forge") {
        a.gained = firstOf(*next, "forged", "result", "tier");
        a.results = rules::forgeResults(kind, *c.catalog);
      }
      // An event that was not found leaves an empty key, which must not reach the card lookup
      // below.
      if (a.gained && a.gained->empty()) a.gained.reset();
    }
    // The rule hands back the same run when it refuses.
    if (next == before) return;  // the rule refuses: nothing to show
    std::string rarity;
    if (a.gained) rarity = screens::cardFace(content::gameContent(), *a.gained).rarity;
    stages = screens::actStages(a.kind, rarity);
    stage = 0;
    stageTime = 0;
    heldTime = 0;
    applied = false;
    // Set after the show's counters are cleared; from here on follow() stands still.
    act = a;
    dialog = false;
    // Calm skips every stage and goes straight to the result.
    if (calm()) finishShow();
    else enterStage();
    c.client.screens().request();
  }

  void apply() {
    if (applied || !act) return;
    // Raised before the flow is called, so nothing the change sets off can apply it again.
    applied = true;
    if (act->kind == "cut") {
      if (cutUid) c.flow.cutSymbol(*cutUid);
    } else {
      c.flow.takeOffer(act->key);
    }
  }

  void enterStage() {
    if (!act) return;
    if (stage >= stages.size()) return finishShow();
    const screens::ActStage& s = stages[stage];
    act->stage = s.name;
    // The run changes on entering this stage, while the rest of the show is still to play.
    if (s.name == screens::applyStage(act->kind)) apply();
  }

  // The show is over: the rule is applied, or the picker holds on the result.
  void finishShow() {
    if (!act) return;
    if (act->spent) {
      // A cut must be in by now. Any other act not yet applied waits for leaveAfterAct(), because
      // its rule takes the run away from the place.
      if (act->kind == "cut") apply();
      act->stage = "held";
      heldTime = 0;
      act->ready = calm();
      return;
    }
    // Does nothing if a stage already applied the act; in calm no stage ran, so this is where it
    // happens.
    apply();
    endAct();
  }

  void endAct() {
    // The act has to go before follow() is called, which returns early while there is one.
    act.reset();
    stages.clear();
    cutUid.reset();
    slide = 0;
    follow();
  }

  // The picker follows the run's trade: a new kind, or none, starts it afresh.
  void follow() {
    if (act) return;  // the picker stays while an act plays
    const auto now = c.run().phase == "place" ? rules::tradeView(c.run(), *c.catalog) : std::nullopt;
    // The same kind of trade keeps its page and dialog, so after the first of two cuts the player
    // stays where they were.
    if (!now || !view || now->does != view->does) {
      dialog = false;
      page = 0;
      slide = 0;
    }
    view = now;
  }

  // RETURN TO MAP after the last act: its rule, then away.
  void leaveAfterAct() {
    if (!act) return;
    // apply() needs the act, so it comes before endAct() clears it.
    if (!applied) apply();
    endAct();
    // The rule may already have moved the run on; only one still at the place is told to leave.
    if (c.run().phase == "place") c.flow.leavePlace();
  }

  void second() {
    if (act) {
      // The second button is dead during an act until the held result is ready.
      if (act->spent && act->ready) leaveAfterAct();
      return;
    }
    if (!view) return;
    if (view->does == "swap") c.flow.cancelSwap();
    else c.flow.leavePlace();
  }

  bool advance(double dt) {
    if (!act) return false;
    if (act->stage == "held") {
      heldTime += dt;
      if (!act->ready && heldTime >= screens::kHoldReady) {
        act->ready = true;
        c.client.screens().request();
      }
      // Without a press the hold ends by itself at kHoldLeave.
      if (heldTime >= screens::kHoldLeave) leaveAfterAct();
      return true;
    }
    if (stage >= stages.size()) return true;
    const screens::ActStage& s = stages[stage];
    // A stage with no length lasts until turn() moves it on. The tiny time set below marks its
    // sounds as played, since they start only at exactly 0.
    if (s.seconds <= 0) {
      // The Fortune Teller waits for a card to be turned.
      if (stageTime == 0)
        for (const auto& snd : s.sounds) c.play(snd.id, snd.pitch);
      stageTime = 1e-9;
      return true;
    }
    const double from = stageTime;
    stageTime += dt;
    // A sound plays when its time lies after the last frame and up to this one. One at 0 would
    // never be after 0, so the first frame of a stage lets it in.
    for (const auto& snd : s.sounds)
      if ((snd.at > from || (from == 0 && snd.at == 0)) && snd.at <= stageTime) c.play(snd.id, snd.pitch);
    if (stageTime >= s.seconds) {
      // Back to exactly 0, not the leftover time, so the next stage plays its opening sounds.
      stageTime = 0;
      ++stage;
      enterStage();
      c.client.screens().request();
    }
    return true;
  }

  void turn(int card) {
    // Only the asking stage accepts a card, so a second tap on another card changes nothing.
    if (!act || act->stage != "ask") return;
    act->turned = card;
    stageTime = 0;
    ++stage;
    enterStage();
    c.client.screens().request();
  }
};

TradeView::TradeView(const ScreenContext& c, decl::ScreenUis& screens) : impl_(std::make_unique<Impl>(c, screens)) {
  // Gives the first refresh a trade to draw.
  impl_->follow();
}

TradeView::~TradeView() = default;

bool TradeView::holding() const { return impl_->act.has_value(); }

void TradeView::sync() { impl_->follow(); }

// Clears only the picture; the trade, the page and a running act are kept.
void TradeView::hide() { impl_->ui->show(std::nullopt); }

bool TradeView::frame(double dt) { return impl_->advance(dt); }

void TradeView::refresh() {
  Impl& m = *impl_;
  if (!m.view) {
    m.ui->show(std::nullopt);
    return;
  }
  screens::TradeActions a;
  a.openDialog = [&m] {
    if (m.act) return;
    m.dialog = true;
    m.c.client.screens().request();
  };
  a.closeDialog = [&m] {
    m.dialog = false;
    m.c.client.screens().request();
  };
  a.act = [&m] { m.start(); };
  a.second = [&m] { m.second(); };
  a.step = [&m](int by) { m.step(by); };
  a.page = [&m](int by) {
    const int pages = screens::pageCount(m.cards().size());
    // Wraps both ways: with 3 pages, one back from page 0 is (-1 + 3) % 3 = 2. The added page
    // count is needed because % keeps the minus sign.
    m.page = ((m.page + by) % pages + pages) % pages;
    m.c.client.screens().request();
  };
  a.seat = [&m](const std::string& key) { m.seat(key); };
  a.read = [&m](const std::string& key) {
    // Reading the card that is already open closes it.
    const bool same = m.c.ui().read == key;
    m.c.session.ui().setState(UiState::Patch{.read = same ? std::optional<std::string>{} : std::optional<std::string>(key)});
  };
  a.turn = [&m](int card) { m.turn(card); };
  screens::TradeInput in{m.c.run(), m.c.ui(), content::gameContent(), *m.c.catalog, *m.view};
  in.slotted = m.c.ui().pick;
  in.dialog = m.dialog;
  in.page = m.page;
  in.act = m.act;
  in.slide = m.slide;
  in.screenWidth = m.c.client.design().width;
  in.calm = m.calm();
  decl::Use tree = screens::tradeTree(in, a);
  // The buttons and the sub line are read now, as the tree is moved away at the end.
  m.shown = buttonsJson(tree);
  const decl::Use& head = tree.slots.at("head").at(0);
  m.sub = head.bindings.at("sub").str();
  // A header with no sub line falls back to the tree's note.
  if (m.sub.empty()) m.sub = tree.bindings.at("note").str();
  m.ui->show(std::move(tree));
}

void TradeView::key(const platform::KeyEvent& e, decl::FocusRing& focus) {
  Impl& m = *impl_;
  // Escape closes an open dialog first; otherwise it goes to the shared handler like other keys.
  if (e.key == "Escape" && m.dialog) {
    m.dialog = false;
    m.c.client.screens().request();
    return;
  }
  decl::handleScreenKey({focus, m.screens, {}}, e);
}

std::string TradeView::state() const {
  Impl& m = *impl_;
  std::string out = "{\"does\":" + jsonText(m.view ? m.view->does : "") + ",\"dialog\":" + (m.dialog ? "true" : "false");
  out += ",\"page\":" + std::to_string(m.page);
  out += ",\"slot\":" + jsonText(m.c.ui().pick.value_or(""));
  out += ",\"act\":" + jsonText(m.act ? m.act->stage : "");
  out += ",\"ready\":" + std::string(m.act && m.act->ready ? "true" : "false");
  out += ",\"gained\":" + jsonText(m.act && m.act->gained ? *m.act->gained : "");
  out += ",\"sub\":" + jsonText(m.sub) + ",\"buttons\":" + (m.shown.empty() ? std::string("[]") : m.shown);
  return out + "}";
}

}  // namespace jamboree::view
