/*
 * Turns the coach's current line and its typing progress into one view node, or none without a
 * line. coachTree asks coachTyping whether the text is still coming out, and from that and the
 * line's `waits` flag it picks the hint, the card's tap and the catch panel's tap. Nothing is kept
 * between calls, so the same input gives the same tree.
 */
#include "screens/coach/coach_screen.hpp"

#include "screens/church/church_screen.hpp"

namespace jamboree::screens {

using decl::use;
using decl::Use;

bool coachTyping(const CoachInput& in) { return in.line && !rules::speechFinished(in.shown, *in.line, in.calm); }

std::string coachHint(const CoachInput& in) {
  if (!in.line) return "";
  if (coachTyping(in)) return "TAP TO SKIP";
  return in.line->waits ? "GO ON" : "";
}

std::optional<Use> coachTree(const CoachInput& in, const CoachActions& act) {
  if (!in.line) return std::nullopt;
  const rules::SpeechLine& line = *in.line;
  const bool typing = coachTyping(in);
  const int whole = rules::speechLength(line.text);
  // The typed count belongs to the line whose key it carries. When `shown` is empty or still keyed
  // to an earlier line, the new line starts at 0 characters instead of borrowing the old count.
  // Calm shows the whole text at once.
  const int chars = in.calm ? whole : (in.shown && in.shown->key == line.key ? in.shown->chars : 0);
  // The card takes a tap while there is something for it to do: finish the
  // typing, or move a tap step on.
  const bool tappable = typing || line.waits;
  const auto tap = [f = act.tapSpeech] {
    if (f) f();
  };

  Use card = use("speech", {{"key", "speech"},
                            {"speaker", kCoachSpeaker},
                            {"portrait", kCoachPortrait},
                            {"text", line.text},
                            {"shown", typedText(line.text, chars)},
                            {"hint", coachHint(in)},
                            {"guidance", typing || !line.waits},
                            {"actionable", !typing && line.waits},
                            {"tap", tappable ? decl::Value(decl::handler(tap)) : decl::Value()}},
                 {{"choices", {}}});
  std::string mark = "mark-" + (in.mark.empty() ? std::string("center") : in.mark);
  if (in.calm) mark += " calm";
  Use root = use("coach", {{"mark", mark},
                           {"catches", line.waits},
                           {"tap", line.waits ? decl::Value(decl::handler(tap)) : decl::Value()},
                           {"skip", decl::handler([f = act.skip] {
                              if (f) f();
                            })}},
                 {{"speech", {std::move(card)}}});
  return root;
}

}  // namespace jamboree::screens
