/*
 * Turns a run into a score and an archive summary, carries summaries to and from JSON, and
 * measures a run against others. The score function is the base: summarize stores its total and
 * badges, and compareRecords calls it again for the run at hand, while the other runs are known
 * only by their summaries. Writing and reading share field names, so a renamed field has to change
 * in both. The archive id ties a run to its own summary, which lets the comparison leave it out.
 */
#include "rules/records/score.hpp"

#include <algorithm>
#include <limits>

#include "rules/run/json_read.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

std::optional<Score> score(const Run& run) {
  if (run.phase != "won" || run.abandoned.value_or(false)) return std::nullopt;
  Score s;
  s.coins = run.coins;
  s.spins = run.spins;
  // Never below 0, so a win at or over par still has a score, with a total of 0. If par were 100,
  // a win with 80 spins and 50 coins would have 20 spare and a total of 1000.
  s.spare = std::max(0, tuning.SCORE_SPIN_PAR - run.spins);
  s.total = s.coins * s.spare;
  s.badges = 1;
  // A win starts with one badge and gains one for each threshold reached, equality included, so
  // the order of the thresholds does not matter.
  for (int threshold : tuning.SCORE_BADGES)
    if (s.total >= threshold) s.badges += 1;
  return s;
}

std::string archiveId(const Run& run) {
  return std::to_string(run.startedAt.value_or(0)) + "-" + std::to_string(run.origin);
}

RunSummary summarize(const Run& run) {
  RunSummary s;
  s.id = archiveId(run);
  s.endedAt = run.endedAt.value_or(0);
  // Abandoned is tested first and so wins over the phase, in line with score, which gives such a
  // run nothing. Any other phase than won counts as lost.
  s.outcome = run.abandoned.value_or(false) ? "abandoned" : run.phase == "won" ? "won" : "lost";
  s.gunslinger = run.gunslinger;
  s.heat = run.heat;
  s.beaten = run.beaten;
  s.outlaw = run.fight.outlaw;
  s.spins = run.spins;
  s.coins = run.coins;
  std::vector<std::string> kit = run.charms;
  if (run.trophy) kit.push_back(*run.trophy);
  s.kit = std::move(kit);
  s.bestHit = run.bestHit;
  // The recorded play time is preferred. Otherwise it is the span from start to end, held at 0
  // because a missing end reads as 0 and would make the span negative.
  s.playedMs = run.playedMs ? *run.playedMs
                            : std::max<std::int64_t>(0, run.endedAt.value_or(0) - run.startedAt.value_or(0));
  if (auto sc = score(run)) {
    s.score = sc->total;
    s.badges = sc->badges;
  }
  return s;
}

Json summaryToJson(const RunSummary& s) {
  Json j{{"id", s.id},         {"endedAt", s.endedAt}, {"outcome", s.outcome}, {"gunslinger", s.gunslinger},
         {"heat", s.heat},     {"beaten", s.beaten},   {"outlaw", s.outlaw},   {"spins", s.spins},
         {"coins", s.coins},   {"playedMs", s.playedMs}, {"badges", s.badges}};
  // The kit and the best hit are left out when absent, but the score key is written either way, as
  // null for a run without one.
  if (s.kit) j["kit"] = *s.kit;
  if (s.bestHit) j["bestHit"] = *s.bestHit;
  j["score"] = s.score ? Json(*s.score) : Json(nullptr);
  return j;
}

namespace {

// A field read leniently: the fallback when it is missing or of the wrong shape.
template <class T, class Read>
T lenient(const Json& o, const char* key, T fallback, Read read) {
  const Json* v = stored::field(o, key);
  if (!v) return fallback;
  // One bad field costs only its own value, not the whole summary. Exceptions other than Invalid
  // pass through to the caller.
  try {
    return read(*v, key);
  } catch (const stored::Invalid&) {
    return fallback;
  }
}

std::int64_t time(const Json& v, const std::string& name) { return stored::whole(v, name, 0); }
int count(const Json& v, const std::string& name) { return stored::integer(v, name); }

}  // namespace

std::optional<RunSummary> summaryFromJson(const Json& v) {
  if (!v.is_object() || !v.contains("id") || !v["id"].is_string()) return std::nullopt;
  RunSummary s;
  s.id = v["id"].get<std::string>();
  s.endedAt = lenient<std::int64_t>(v, "endedAt", 0, time);
  s.outcome = lenient<std::string>(v, "outcome", "lost", stored::text);
  s.gunslinger = lenient<std::string>(v, "gunslinger", "cowboy", stored::text);
  s.heat = lenient(v, "heat", 0, count);
  s.beaten = lenient(v, "beaten", 0, count);
  s.outlaw = lenient(v, "outlaw", 0, count);
  s.spins = lenient(v, "spins", 0, count);
  s.coins = lenient(v, "coins", 0, count);
  // The type is spelled out because it could not be deduced as an optional from std::nullopt.
  s.kit = lenient<std::optional<std::vector<std::string>>>(v, "kit", std::nullopt, stored::texts);
  s.bestHit = lenient<std::optional<int>>(v, "bestHit", std::nullopt, count);
  s.playedMs = lenient<std::int64_t>(v, "playedMs", 0, time);
  s.score = lenient<std::optional<int>>(v, "score", std::nullopt, count);
  s.badges = lenient(v, "badges", 0, count);
  return s;
}

void sortNewestFirst(std::vector<RunSummary>& summaries) {
  std::stable_sort(summaries.begin(), summaries.end(),
                   [](const RunSummary& a, const RunSummary& b) { return a.endedAt > b.endedAt; });
}

RecordComparison compareRecords(const Run& run, const std::vector<RunSummary>& summaries, bool viewingArchived) {
  const std::string id = archiveId(run);
  // A run not yet ended counts as ending at infinity.
  const std::int64_t ended = run.endedAt.value_or(std::numeric_limits<std::int64_t>::max());
  // Pointers into the caller's list, which stays unchanged for the length of the call.
  std::vector<const RunSummary*> others;
  for (const auto& s : summaries)
    if (s.id != id && (viewingArchived || s.endedAt < ended)) others.push_back(&s);

  RecordComparison c;
  // The last two start true and fall at the first run that equals or beats this one: 5 outlaws
  // beaten against another run's 5 is not the furthest.
  bool anyScore = false, anyHit = false, beyondEvery = true, hardestOfAll = true;
  for (const RunSummary* o : others) {
    if (o->score) {
      c.best = anyScore ? std::max(c.best, *o->score) : *o->score;
      anyScore = true;
    }
    if (run.beaten <= o->beaten) beyondEvery = false;
    if (o->bestHit) {
      anyHit = true;
      if (run.bestHit <= *o->bestHit) hardestOfAll = false;
    }
  }
  if (!anyScore) c.best = 0;
  auto mine = score(run);
  c.firstWin = mine && !anyScore;
  // A first scored win counts as firstWin and not as newBest, and matching the old best is not a
  // new one.
  c.newBest = mine && anyScore && mine->total > c.best;
  // With no other runs beyondEvery is still true, so the empty list is ruled out here; anyHit does
  // the same for the hardest hit.
  c.furthest = !others.empty() && beyondEvery;
  c.hardest = anyHit && hardestOfAll;
  return c;
}

}  // namespace jamboree::rules
