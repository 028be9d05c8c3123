// The preacher's sermon before the trail: which pages a rider hears (all of
// them before the first finished run, else only the pages read every run),
// what the preacher says now, and the speech typing out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/store/states.hpp"

namespace jamboree::rules {

struct SermonPage {
  std::string id;
  std::string text;
  bool always = false;  // read on every run, not only a new player's first
};

inline constexpr const char* kDeclineQuestion =
    "Are you sure, stranger? Ride out now and you'll head to Main Street without my gifts.";
// Characters a second the speech types out.
inline constexpr double kSpeechRate = 38;

// The pages read: every page for a player who never finished a real run, else the `always` ones.
std::vector<SermonPage> sermonPages(const std::vector<SermonPage>& all, const Meta& meta);
// The page shown for the UI store's `sermon` index, and whether it is the last.
int currentPage(int sermon, int pages);
bool onLastPage(int sermon, int pages);

struct SpeechLine {
  std::string key;
  std::string text;
  bool waits = true;
  bool operator==(const SpeechLine&) const = default;
};

// What the preacher says now (none while a panel, a reveal or an unboxing is
// up, or while the church scene is still coming in).
std::optional<SpeechLine> churchSpeech(const GameState& game, const UiState& ui, const std::vector<SermonPage>& all);

// Characters of a text (not bytes).
int speechLength(const std::string& text);
// The speech after `typed` seconds of typing since it began (never fewer
// characters than already shown): whole at once when calm.
Speech advanceSpeech(const std::optional<Speech>& shown, const SpeechLine& line, double typed, bool calm);
// Whether the speech shown is this line, typed out whole (a tap then moves on instead of finishing it).
bool speechFinished(const std::optional<Speech>& shown, const SpeechLine& line, bool calm);

}  // namespace jamboree::rules
