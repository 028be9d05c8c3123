/*
 * Turns the sermon's present state into the church scene and its speech card. Three exclusive
 * states steer it while there is a line: still typing, typed with a next page, and typed with a
 * choice to make. The small predicates work these out, and churchTree uses them to decide the
 * hint, the choices and which taps are live. Paging and typing themselves happen behind the
 * actions.
 */
#include "screens/church/church_screen.hpp"

namespace jamboree::screens {

using decl::use;
using decl::Use;

namespace {

Use choice(const char* key, const char* tone, const char* text, std::function<void()> tap) {
  return use("church-choice", {{"key", key}, {"tone", tone}, {"text", text}, {"tap", decl::handler(std::move(tap))}});
}

}  // namespace

bool churchTyping(const ChurchInput& in) { return in.line && !rules::speechFinished(in.shown, *in.line, in.calm); }

// Typing is ruled out first, so the choices can't appear before the speech has been read out in
// full.
bool churchChoicePage(const ChurchInput& in) { return in.line && !churchTyping(in) && (in.declining || in.lastPage); }

std::string churchHint(const ChurchInput& in) {
  if (!in.line) return "";
  if (churchTyping(in)) return "TAP TO SKIP";
  if (in.declining || in.lastPage) return "";
  return "CONTINUE";
}

// `chars` counts characters while `i` counts UTF-8 bytes: a two-byte letter with `chars` 1 yields
// both its bytes. Zero or less gives an empty string, and a count past the end gives the whole
// text.
std::string typedText(const std::string& text, int chars) {
  std::size_t i = 0;
  for (int n = 0; i < text.size() && n < chars; ++n) {
    ++i;
    // A character's continuation bytes go with it.
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

Use churchTree(const ChurchInput& in, const ChurchActions& act) {
  // Width is tested first, so a screen 700 or wider is never "compact", however low it is. The
  // default 390 by 844 adds no word.
  std::string state = in.screenWidth >= 700 ? "wide" : in.screenHeight < 760 ? "compact" : "";
  const auto add = [&state](const char* word) { state += (state.empty() ? "" : " ") + std::string(word); };
  if (in.calm) add("calm");
  if (!in.line) add("quiet");

  // Only a speech still typing takes a tap anywhere (and the card only while
  // a tap has something to do), so on the choice page the choices alone answer.
  const bool typed = !churchTyping(in);
  const bool nextPage = in.line && typed && !churchChoicePage(in);
  Use root = use("church", {{"state", state}, {"skip", decl::none}}, {{"card", {}}});
  if (!typed)
    root.bindings["skip"] = decl::handler([skip = act.skip] {
      if (skip) skip();
    });
  if (!in.line) return root;

  const rules::SpeechLine& line = *in.line;
  // The typed count holds only for the line it was made for. When the keys differ, as just after a
  // page turn, the new line starts at 0 instead of borrowing the old line's progress. Calm skips
  // typing and shows the full length.
  const int chars = in.calm ? rules::speechLength(line.text) : (in.shown && in.shown->key == line.key ? in.shown->chars : 0);

  std::vector<Use> choices;
  // Tested before the last page because both flags can be set at once, and the decline question
  // must then replace the gifts' choices.
  if (typed && in.declining) {
    choices.push_back(choice("reconsider", "reward", "Let me reconsider", [f = act.askDecline] {
      if (f) f(false);
    }));
    choices.push_back(choice("ride-without", "decline", "I'm sure. I'll ride without the gifts", [f = act.leave] {
      if (f) f(false);
    }));
  } else if (typed && in.lastPage) {
    choices.push_back(choice("accept", "reward", "Accept the gifts", [f = act.leave] {
      if (f) f(true);
    }));
    choices.push_back(choice("decline", "decline", "Ride without the gifts", [f = act.askDecline] {
      if (f) f(true);
    }));
  }

  Use card = use("church-speech", {{"speaker", "THE PREACHER"},
                                   {"portrait", "townsfolk-preacher"},
                                   {"text", line.text},
                                   {"shown", typedText(line.text, chars)},
                                   {"hint", churchHint(in)},
                                   {"tap", decl::none}},
                 {{"choices", std::move(choices)}});
  // With neither case true the choice page is up, and the card's tap stays none so that a stray
  // tap can't turn the page or answer.
  if (!typed || nextPage)
    card.bindings["tap"] = decl::handler([tap = act.tapSpeech] {
      if (tap) tap();
    });
  root.slots["card"].push_back(std::move(card));
  return root;
}

}  // namespace jamboree::screens
