/*
 * Picks at most one line for the preacher from the game and UI state, then works out how much of
 * it has been typed. churchSpeech gives the line a key, and advanceSpeech and speechFinished
 * compare that key with the Speech on show, so a changed key starts the typing over. No state is
 * kept here: the caller hands the last Speech back in.
 */
#include "rules/church/sermon.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::rules {

std::vector<SermonPage> sermonPages(const std::vector<SermonPage>& all, const Meta& meta) {
  if (meta.runs == 0) return all;
  std::vector<SermonPage> out;
  for (const auto& p : all)
    if (p.always) out.push_back(p);
  return out;
}

// With 3 pages, index 7 gives page 2 and -1 gives page 0. With no pages the result is still 0, so
// a caller must rule out an empty list before indexing with it.
int currentPage(int sermon, int pages) { return std::clamp(sermon, 0, std::max(0, pages - 1)); }

bool onLastPage(int sermon, int pages) { return pages > 0 && currentPage(sermon, pages) == pages - 1; }

std::optional<SpeechLine> churchSpeech(const GameState& game, const UiState& ui, const std::vector<SermonPage>& all) {
  if (ui.screen != "run" || ui.panel != "none" || ui.revealing || ui.unboxing) return std::nullopt;
  if (!game.run || game.run->phase != "church" || !ui.churchReady.value_or(false)) return std::nullopt;
  if (ui.churchDecline) return SpeechLine{"church:decline", kDeclineQuestion, true};
  auto pages = sermonPages(all, *game.meta);
  if (pages.empty()) return std::nullopt;
  const SermonPage& page = pages[static_cast<std::size_t>(currentPage(ui.sermon, static_cast<int>(pages.size())))];
  return SpeechLine{"church:" + page.id, page.text, true};
}

int speechLength(const std::string& text) {
  // UTF-8 continuation bytes are not characters of their own.
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Speech advanceSpeech(const std::optional<Speech>& shown, const SpeechLine& line, double typed, bool calm) {
  const int whole = speechLength(line.text);
  if (calm) return Speech{line.key, whole};
  int chars = static_cast<int>(std::floor(std::max(0.0, typed) * kSpeechRate));
  // For the same key the count cannot fall, even if `typed` is smaller than last time.
  if (shown && shown->key == line.key) chars = std::max(chars, shown->chars);
  return Speech{line.key, std::min(chars, whole)};
}

bool speechFinished(const std::optional<Speech>& shown, const SpeechLine& line, bool calm) {
  if (calm) return true;
  return shown && shown->key == line.key && shown->chars >= speechLength(line.text);
}

}  // namespace jamboree::rules
