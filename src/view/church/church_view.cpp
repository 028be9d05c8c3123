/*
 * Runs the church screen: each frame it repaints the backdrop, adds to the typing clock and ticks
 * the document, while refresh rebuilds the document's tree from a fresh ChurchInput. How much of
 * the speech is showing lives in the UI store, and the view itself keeps only the typing time and
 * the key it belongs to. Taps and confirm keys meet in tapSpeech, which either completes the text
 * or asks the flow for the next page. Leaving and declining go straight to the flow.
 */
#include "view/church/church_view.hpp"

#include "content/catalog.hpp"
#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "rules/church/sermon.hpp"
#include "rules/from_content/sermon_pages.hpp"
#include "screens/church/church_screen.hpp"
#include "view/church/church_interior.hpp"
#include "view/game/screen_parts.hpp"

extern const char* const kChurchSheet;

namespace jamboree::view {

using rules::UiState;

struct ChurchView::Impl {
  ScreenContext c;
  ScreenDocument doc;
  std::unique_ptr<ChurchInterior> nave;
  std::vector<rules::SermonPage> all = rules::sermonPagesFromContent(content::gameContent());
  screens::ChurchActions actions;
  std::string typingKey;  // the speech being typed
  double typed = 0;       // seconds it has been typing
  // Expires with Impl, so a queued task holding a weak_ptr can tell that the view is gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  explicit Impl(const ScreenContext& context) : c(context), doc(c, "church", "kdl:src\\screens\\church.kdl", kChurchSheet, false) {}

  bool calm() const { return c.session.game().getState()->settings->calm; }
  std::optional<rules::SpeechLine> line() const { return rules::churchSpeech(*c.session.game().getState(), c.ui(), all); }
  int pages() const { return static_cast<int>(rules::sermonPages(all, *c.session.game().getState()->meta).size()); }

  screens::ChurchInput input() const {
    const UiState& u = c.ui();
    return {line(), u.speech, rules::onLastPage(u.sermon, pages()), u.churchDecline, calm(), c.client.design().width,
            c.client.design().height};
  }

  // Shows the whole of the current speech at once.
  void finishTyping() {
    auto l = line();
    if (!l) return;
    const rules::Speech whole{l->key, rules::speechLength(l->text)};
    // The store is written only on a difference, so finishing an already whole speech sets no
    // state.
    if (c.ui().speech != whole) c.session.ui().setState(UiState::Patch{.speech = std::optional<rules::Speech>(whole)});
  }

  // A tap on the card or Enter: the typing finished first, then the next page.
  void tapSpeech() {
    const screens::ChurchInput in = input();
    if (!in.line) return;
    // One tap does one thing: a tap during typing completes the text and returns, so a page can't
    // be turned before it was shown whole.
    if (screens::churchTyping(in)) return finishTyping();
    if (!screens::churchChoicePage(in)) c.flow.nextSermon();
  }

  // The speech types on by the clock; a new speech starts from nothing.
  void type(double dt) {
    auto l = line();
    if (!l) {
      // Forgetting the key makes the same speech start from zero if it comes back after a gap.
      typingKey.clear();
      return;
    }
    if (l->key != typingKey) {
      typingKey = l->key;
      typed = 0;
    }
    // Added after the reset, so a new speech's first frame already counts: with dt 0.02 it
    // advances with typed at 0.02, not 0.
    typed += dt;
    const rules::Speech next = rules::advanceSpeech(c.ui().speech, *l, typed, calm());
    if (c.ui().speech != next) c.session.ui().setState(UiState::Patch{.speech = std::optional<rules::Speech>(next)});
  }
};

ChurchView::ChurchView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  m.nave = std::make_unique<ChurchInterior>(m.c.client.layer(Layer::backdrop));
  m.nave->fit(m.c.client.design().visible());
  // The callbacks capture Impl by reference; it sits on the heap at a fixed address and owns them.
  m.actions.skip = [&m] { m.finishTyping(); };
  m.actions.tapSpeech = [&m] { m.tapSpeech(); };
  m.actions.leave = [&m](bool accept) { m.c.flow.leaveChurch(accept); };
  m.actions.askDecline = [&m](bool flag) { m.c.flow.askDecline(flag); };
  // The church is on show: the preacher may speak (once the screen is built,
  // outside any store change).
  std::weak_ptr<bool> live = m.alive;
  m.c.client.platform().scheduler().microtask([&m, live] {
    // Must come before any use of m, which dangles once the view is destroyed.
    if (live.expired()) return;
    if (m.c.run().phase == "church" && !m.c.ui().churchReady.value_or(false)) m.c.flow.churchShown();
  });
}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
ChurchView::~ChurchView() = default;

bool ChurchView::frame(double dt) {
  Impl& m = *impl_;
  Client& cl = m.c.client;
  m.nave->fit(cl.design().visible());
  m.nave->flicker(m.c.clock.time, m.calm());
  m.type(dt);
  m.doc.tick(m.c, dt);
  if (!m.c.clock.held) cl.clock().markLooped();
  // A held clock neither marks the loop nor reports activity, though the steps above still run.
  return !m.c.clock.held;
}

void ChurchView::refresh() {
  Impl& m = *impl_;
  m.doc.ui->show(screens::churchTree(m.input(), m.actions));
}

void ChurchView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (e.ctrl || e.meta || e.alt) return;
  // With something focused, a confirm key skips this branch and goes to handleScreenKey below.
  if (decl::isConfirmKey(e) && m.doc.focus->focused().empty()) {
    // Without this, holding Enter would finish the typing and then run on through the pages.
    if (e.repeat) return;
    const screens::ChurchInput in = m.input();
    if (!in.line) return;
    // On the choice page the first press takes a focus; the next presses it.
    if (screens::churchChoicePage(in)) m.doc.focus->move(std::nullopt);
    else m.tapSpeech();
    return;
  }
  decl::handleScreenKey({*m.doc.focus, m.doc.screens, {}}, e);
}

std::string ChurchView::state() const {
  Impl& m = *impl_;
  const UiState& u = m.c.ui();
  const screens::ChurchInput in = m.input();
  return "{\"speech\":" + jsonText(in.line ? in.line->key : "") + ",\"typing\":" + (screens::churchTyping(in) ? "true" : "false") +
         ",\"sermon\":" + std::to_string(u.sermon) + ",\"pages\":" + std::to_string(m.pages()) +
         ",\"declining\":" + (u.churchDecline ? "true" : "false") + ",\"hint\":" + jsonText(screens::churchHint(in)) + "," +
         m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
