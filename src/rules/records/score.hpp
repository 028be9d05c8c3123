// What a finished run leaves behind: the score of a win with its badges, the
// small summary the archive keeps beside every run, and how a run compares
// with the runs before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::rules {

struct Score {
  int coins = 0, spins = 0, spare = 0, total = 0, badges = 0;
  bool operator==(const Score&) const = default;
};

// A won run's score: the purse times the spins left under par; a lost or
// ended run has none.
std::optional<Score> score(const Run& run);

// "{startedAt}-{origin}", the run's key in the archive.
std::string archiveId(const Run& run);

// One archived run, as the records screens list it. Summaries written by
// older versions may lack the kit and the best hit.
struct RunSummary {
  std::string id;
  std::int64_t endedAt = 0;
  std::string outcome;  // won, lost or abandoned
  std::string gunslinger;
  int heat = 0, beaten = 0, outlaw = 0, spins = 0, coins = 0;
  std::optional<std::vector<std::string>> kit;
  std::optional<int> bestHit;
  std::int64_t playedMs = 0;
  std::optional<int> score;
  int badges = 0;
  bool operator==(const RunSummary&) const = default;
};

RunSummary summarize(const Run& run);
Json summaryToJson(const RunSummary& summary);
// Reads what it can of a stored summary; none unless it is an object with a string id.
std::optional<RunSummary> summaryFromJson(const Json& value);

// The newest first, by endedAt (the list's order otherwise kept).
void sortNewestFirst(std::vector<RunSummary>& summaries);

struct RecordComparison {
  int best = 0;  // the highest score among the other scored runs
  bool firstWin = false, newBest = false, furthest = false, hardest = false;
  bool operator==(const RecordComparison&) const = default;
};

// The run against the others of the list: those with another id that ended
// before it (every other run when viewing an archived one).
RecordComparison compareRecords(const Run& run, const std::vector<RunSummary>& summaries, bool viewingArchived);

}  // namespace jamboree::rules
