/*
 * Runs the end card as a timed show. The run and its comparison with saved runs give a list of
 * moments, the elapsed time turns that list into progress, and refresh builds the card's tree from
 * the progress. sync recomputes the moments, frame advances the time and plays the sounds, and
 * keys and taps finish the show or go on to the flow. The constructor asks the archive for the
 * saved runs, whose answer comes back through the ui state's runRecords.
 */
#include "view/end/end_view.hpp"

#include "content/catalog.hpp"
#include "decl/engine/keys.hpp"
#include "rules/flow/records_actions.hpp"
#include "rules/machine/machine.hpp"
#include "rules/places/places.hpp"
#include "screens/end/end_screen.hpp"
#include "screens/end/records_text.hpp"
#include "view/fight/fight_backdrop.hpp"
#include "view/game/screen_parts.hpp"
#include "view/look.hpp"

extern const char* const kEndSheet;

namespace jamboree::view {

using rules::UiState;

namespace {

screens::EndTiming lookTiming() {
  screens::EndTiming t;
  t.titleAt = look("END_TITLE_AT_S");
  t.starAt = look("END_STAR_AT_S");
  t.starGap = look("END_STAR_GAP_S");
  t.starFly = look("END_STAR_FLY_S");
  t.scoreAt = look("END_SCORE_AT_S");
  t.scoreAfter = look("END_SCORE_AFTER_S");
  t.lineGap = look("END_LINE_GAP_S");
  t.bestAfter = look("END_BEST_AFTER_S");
  t.badgeAt = look("END_BADGE_AT_S");
  t.badgeGap = look("END_BADGE_GAP_S");
  t.badgeS = look("END_BADGE_S");
  t.cheerAfter = look("END_CHEER_AFTER_S");
  t.mugAt = look("END_MUG_AT_S");
  t.mugGap = look("END_MUG_GAP_S");
  t.enderAfter = look("END_ENDER_AFTER_S");
  return t;
}

// Entries that summaryFromJson cannot turn into a summary are dropped, so the result may be
// shorter than the list.
std::vector<rules::RunSummary> summariesOf(const std::vector<rules::Json>& list) {
  std::vector<rules::RunSummary> out;
  for (const auto& j : list)
    if (auto s = rules::summaryFromJson(j)) out.push_back(std::move(*s));
  return out;
}

std::string progressJson(const screens::EndProgress& p) {
  return "{\"stars\":" + std::to_string(p.stars) + ",\"lines\":" + std::to_string(p.lines) + ",\"badges\":" +
         std::to_string(p.badges) + ",\"mugs\":" + std::to_string(p.mugs) + ",\"done\":" + (p.done ? "true" : "false") + "}";
}

}  // namespace

struct EndView::Impl {
  // Declared first because members are built in declaration order, and backdrop and doc are built
  // from it.
  ScreenContext c;
  FightBackdrop backdrop;  // the fight's street stays behind the card
  ScreenDocument doc;
  screens::EndActions actions;
  screens::EndTiming timing = lookTiming();
  double elapsed = 0;
  bool finished = false;
  std::vector<screens::EndMoment> moments;
  screens::EndProgress shown;
  // The current run's comparison waits for the archive's list.
  bool listed = false;
  // The saved runs' summaries, parsed again only when their list changes:
  // the ui record whose list they were read from keeps that list alive.
  std::shared_ptr<const UiState> parsedUi;
  // Points into the record held by parsedUi, so the two must change together. Null is a cached
  // answer too: there was no list, and parsed is empty.
  const std::vector<rules::Json>* parsedList = nullptr;
  std::optional<std::vector<rules::RunSummary>> parsed;
  // The view holds the only strong reference. The archive's callback keeps a weak one, which
  // expires with the view and tells a late answer to do nothing.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  explicit Impl(const ScreenContext& context)
      : c(context), backdrop(c.client.layer(Layer::backdrop)), doc(c, "end", "kdl:src\\screens\\end.kdl", kEndSheet, false) {}

  bool archived() const { return c.ui().past.has_value(); }

  // The list to compare with: an archived run's Past Runs, else the archive's answer.
  const std::vector<rules::Json>* listIn(const UiState& u) const {
    // Null means that no list is known yet, which differs from an empty list: summaries() gives
    // nullopt for the first and an empty vector for the second.
    if (u.past) return u.pastRuns ? &*u.pastRuns : nullptr;
    return listed ? &u.runRecords : nullptr;
  }

  const std::optional<std::vector<rules::RunSummary>>& summaries() {
    std::shared_ptr<const UiState> u = c.session.ui().getState();
    const std::vector<rules::Json>* list = listIn(*u);
    // The pointers are compared first, then the contents, so a new ui record with an equal list is
    // not parsed again. If either list is null, they match only when both are. On the first call
    // parsedUi is null, which forces the parse.
    const bool same = parsedUi && (list && parsedList ? (list == parsedList || *list == *parsedList) : list == parsedList);
    if (!same) parsed = list ? std::optional(summariesOf(*list)) : std::nullopt;
    // Taken over even when nothing was parsed, since parsedList must point into a record that is
    // kept alive. The old record may go only now, after the comparison above has read its list.
    parsedUi = std::move(u);
    parsedList = list;
    return parsed;
  }

  std::vector<screens::EndMoment> momentsNow() {
    const auto comparison = screens::endComparison(c.run(), c.ui(), summaries());
    return screens::endMoments(screens::endShowInput(c.run(), comparison), timing);
  }

  screens::EndProgress progress() const {
    return finished ? screens::finishedProgress(moments) : screens::progressAt(moments, elapsed);
  }

  void finish() {
    if (finished) return;
    // Set before progress() is asked, which then gives the finished state instead of the one at
    // the elapsed time. It also makes a second call do nothing.
    finished = true;
    shown = progress();
    c.client.screens().request();
    c.flow.endShowProgress("done");
  }

  // The show runs while the card is live and no panel is open.
  bool running() const { return !finished && c.ui().panel == "none"; }

  void advance(double dt) {
    if (!running()) return;
    const double before = elapsed;
    elapsed += dt;
    // Each frame plays the moments after its start up to and including its end, so a long frame
    // may play several. The 1e-9 shifts both limits alike: a moment at 0.5 s plays in the frame
    // ending there, even if rounding leaves elapsed a hair short, and not again in the next.
    for (const auto& m : moments)
      if (m.at > before + 1e-9 && m.at <= elapsed + 1e-9)
        for (const auto& s : m.sounds) c.play(s.id, s.pitch);
    const screens::EndProgress now = screens::progressAt(moments, elapsed);
    if (now == shown) return;
    shown = now;
    c.client.screens().request();
    // On the last step finish() tells the flow "done" in place of the progress JSON.
    if (now.done) finish();
    else c.flow.endShowProgress(progressJson(now));
  }

  // The ui state has a single pick, so the "end:" prefix lets helping() tell this card's help from
  // other picks. Choosing the same id again clears it, and another id replaces it.
  void toggleHelp(const std::string& id) {
    const std::string key = "end:" + id;
    const bool same = c.ui().pick == key;
    c.session.ui().setState(UiState::Patch{.pick = same ? std::optional<std::string>{} : std::optional<std::string>(key)});
  }

  bool helping() const { return c.ui().pick && c.ui().pick->rfind("end:", 0) == 0; }

  // An open help takes the tap first, and the show is finished only by a tap with no help open.
  void dismiss() {
    if (helping()) c.session.ui().setState(UiState::Patch{.pick = std::optional<std::string>{}});
    else finish();
  }
};

EndView::EndView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  // The actions and the archive callback capture this reference. Impl sits on the heap, so its
  // address holds for as long as the view does.
  Impl& m = *impl_;
  rules::GameFlow& flow = m.c.flow;
  m.actions.dismiss = [&m] { m.dismiss(); };
  m.actions.newGame = [&flow] { flow.newGameFromEnd(); };
  m.actions.viewMap = [&flow] { flow.viewMap(); };
  m.actions.mainMenu = [&flow] { flow.mainMenu(); };
  m.actions.pastRuns = [&flow] { flow.records().leaveArchivedRun(); };
  m.actions.toggleHelp = [&m](const std::string& id) { m.toggleHelp(id); };

  // A card seen before, or an archived run's, starts with its show done.
  const UiState& u = m.c.ui();
  // finished and moments must both be settled before progress() is called for shown.
  m.finished = m.c.run().cardSeen.value_or(false) || m.archived() || u.endShow == "done";
  m.moments = m.momentsNow();
  m.shown = m.progress();

  // The runs before this one, for the comparison.
  if (!m.archived()) {
    // Without an archive listed stays false, so the current run has no list to be compared with.
    if (rules::RunArchive* archive = flow.archive()) {
      std::weak_ptr<bool> live = m.alive;
      archive->listRuns([&m, live](std::vector<rules::Json> list) {
        if (live.expired()) return;
        // Set before the state changes, so that listIn already accepts the new list when the state
        // is next read.
        m.listed = true;
        m.c.session.ui().setState(UiState::Patch{.runRecords = std::move(list)});
      });
    }
  }
}

EndView::~EndView() = default;

// elapsed is left alone, so the show does not restart, and a moment whose time has already passed
// gets no sound. The next advance notices any difference in progress and requests a refresh.
void EndView::sync() {
  Impl& m = *impl_;
  // What the show plays may change once the comparison is known (a record's stamp).
  m.moments = m.momentsNow();
}

bool EndView::frame(double dt) {
  Impl& m = *impl_;
  // Fitted on every frame, so the backdrop follows a change of the visible area.
  m.backdrop.fit(m.c.client.design().visible());
  m.advance(dt);
  auto t = m.doc.tick(m.c, dt);
  if (t.looping) m.c.client.clock().markLooped();
  return t.busy || m.running();
}

void EndView::refresh() {
  Impl& m = *impl_;
  const rules::Run& run = m.c.run();
  const content::Content& content = content::gameContent();
  std::string endedText;
  if (m.archived() && run.endedAt) endedText = screens::fineDateText(screens::localTime(*run.endedAt));
  const screens::EndInput in{run,
                             m.c.ui(),
                             content,
                             m.progress(),
                             m.summaries(),
                             rules::spinCost(run, *m.c.catalog),
                             rules::charmSlots(run, *m.c.catalog),
                             m.c.client.design().width,
                             m.c.client.design().height,
                             endedText};
  m.doc.ui->show(screens::endTree(in, m.actions));
}

void EndView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (e.ctrl || e.meta || e.alt) return;
  // The first Enter, Space or Escape finishes the show; Escape closes a help.
  if (!m.finished && (decl::isConfirmKey(e) || e.key == "Escape")) {
    // A repeat from a held key is swallowed: it neither finishes the show nor reaches the card's
    // buttons.
    if (!e.repeat) m.finish();
    return;
  }
  if (e.key == "Escape" && m.helping()) {
    m.dismiss();
    return;
  }
  decl::handleScreenKey({*m.doc.focus, m.doc.screens, {}}, e);
}

std::string EndView::state() const {
  // The unique_ptr does not pass on const, so this const method can call summaries(), which may
  // renew its cache.
  Impl& m = *impl_;
  const rules::Run& run = m.c.run();
  // The comparison with the runs before, once the archive has answered.
  std::string compared = "null";
  if (const auto c = screens::endComparison(run, m.c.ui(), m.summaries()))
    compared = "{\"best\":" + std::to_string(c->best) + ",\"firstWin\":" + (c->firstWin ? "true" : "false") +
               ",\"newBest\":" + (c->newBest ? "true" : "false") + ",\"furthest\":" + (c->furthest ? "true" : "false") +
               ",\"hardest\":" + (c->hardest ? "true" : "false") + "}";
  const std::string story = screens::endStory(run, content::gameContent(), rules::spinCost(run, *m.c.catalog));
  return "{\"result\":" + jsonText(run.phase) + ",\"title\":" + jsonText(screens::endTitle(run)) +
         ",\"story\":" + jsonText(story) + ",\"compared\":" + compared + ",\"archived\":" + (m.archived() ? "true" : "false") +
         ",\"progress\":" + progressJson(m.progress()) + "," + m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
