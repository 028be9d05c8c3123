// Texts the records screens share: played time, dates, and the outlaw and
// gunslinger a run is remembered by.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "content/content.hpp"

namespace jamboree::screens {

// Whole seconds of play: "{h}:{mm}:{ss}" from an hour up, else "{m}:{ss}".
std::string playedText(std::int64_t ms);

// The local calendar time of a moment in milliseconds since 1970.
std::tm localTime(std::int64_t ms);
// "Dec 14, 9:05": the short month, the day, the hour and two-digit minutes.
std::string whenText(const std::tm& t);
// "DEC 14 2026, 9:05": the date and time in the archived card's fine print.
std::string fineDateText(const std::tm& t);

// The outlaw a fight index names, clamped to the trail (none without outlaws).
const content::Outlaw* outlawOf(const content::Content& content, int index);

// The gunslinger a run rode; an unknown one (content since changed) reads as the cowboy.
const content::Gunslinger* riderOf(const content::Content& content, const std::string& id);

}  // namespace jamboree::screens
