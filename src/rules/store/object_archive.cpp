/*
 * Stores finished runs and their summaries under the run id, in an object database or, when that
 * cannot be opened, in a map in memory. Each operation passes through whenReady(), which opens the
 * database on first use and queues work until settle() announces the outcome. Run text goes
 * through pack() on the way in and unpack() on the way out, while summaries stay plain JSON so
 * that listing needs no decompression. Work over many runs is gathered by a Countdown, which
 * continues after the last answer. Callbacks hold the implementation weakly, so answers that
 * arrive after its end are dropped without calling done.
 */
#include "rules/store/object_archive.hpp"

#include <algorithm>

#include "rules/records/score.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules {

using platform::Bytes;
using platform::DbBatch;

namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Gzip members start 1f 8b; a run kept as text starts with "{".
bool gzipped(const Bytes& b) { return b.size() >= 2 && b[0] == 0x1f && b[1] == 0x8b; }

std::optional<Json> parseJson(std::string_view text) {
  Json v = Json::parse(text, nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

// Counts down the answers of a fan-out and calls `done` after the last one.
struct Countdown {
  // Must hold the full number of answers before the first request goes out, because an answer may
  // come at once. It must not start at 0 either: the first tick would wrap the unsigned count and
  // done would not run, so callers treat an empty job list separately.
  std::size_t left;
  std::function<void()> done;
  void tick() {
    if (--left == 0 && done) done();
  }
};

}  // namespace

Run markAbandoned(Run run, std::int64_t now) {
  run.phase = "lost";
  run.abandoned = true;
  run.wheel.reset();
  clearRounds(run);
  if (!run.endedAt) run.endedAt = now;
  return run;
}

// Owned through a shared_ptr so that callbacks can take a weak pointer to it and notice when the
// archive is gone.
class ObjectArchive::Impl : public std::enable_shared_from_this<Impl> {
 public:
  explicit Impl(ArchiveOptions options) : options_(std::move(options)) {}

  // Unopened leads to Opening, and that to Open or Memory; without a connection it goes straight
  // to Memory. A closed database goes back to Unopened, so the next operation connects again,
  // while whenReady does not retry from Memory.
  enum class State { Unopened, Opening, Open, Memory };
  State state = State::Unopened;

  // The text is the run's JSON as written, without compression even when gzip is there.
  struct MemoryEntry {
    Json summary;
    std::string text;
  };
  std::map<std::string, MemoryEntry> memory;

  ArchiveOptions options_;
  std::unique_ptr<platform::ObjectDatabase> db;
  std::vector<std::function<void()>> waiting;

  std::weak_ptr<Impl> weak() { return weak_from_this(); }

  void warn(const std::string& line) {
    if (options_.warn) options_.warn(line);
  }
  std::int64_t now() const { return options_.now ? options_.now() : 0; }

  // Runs `work` once the database is open or the archive has fallen back to memory.
  void whenReady(std::function<void()> work) {
    if (state == State::Open || state == State::Memory) {
      work();
      return;
    }
    // Queued before anything is opened, so the caller that starts the opening finds its own work
    // run by settle(), even if the answer comes immediately. Callers that arrive during the
    // opening only join the queue.
    waiting.push_back(std::move(work));
    if (state == State::Opening) return;
    if (!options_.connect) {
      settle(State::Memory);
      return;
    }
    // Set before connecting, so that a further call made meanwhile waits instead of opening a
    // second connection.
    state = State::Opening;
    db = options_.connect();
    if (!db) {
      settle(State::Memory);
      return;
    }
    // The implementation owns the database and the database holds these callbacks; a strong
    // pointer here would keep both alive in a circle.
    auto self = weak();
    db->onClosed([self](const std::string& reason) {
      // The browser closed it (site data cleared, a newer version elsewhere): open again on next use.
      if (auto me = self.lock()) {
        me->warn("archive: the database closed (" + reason + ")");
        me->state = State::Unopened;
      }
    });
    db->open(kArchiveName, kArchiveVersion, {kRunsStore, kSummariesStore}, [self](platform::DbOpened opened) {
      auto me = self.lock();
      if (!me) return;
      if (!opened.ok()) me->warn("archive: keeping runs in memory (" + opened.reason + ")");
      me->settle(opened.ok() ? State::Open : State::Memory);
    });
  }

  void settle(State s) {
    // The state is set before the queue runs, so work that calls whenReady again is served at
    // once. The queue is moved out first because such a call could otherwise change the vector
    // being walked.
    state = s;
    if (s == State::Memory) db.reset();
    auto work = std::move(waiting);
    waiting.clear();
    for (auto& w : work) w();
  }

  // Compresses when the platform can; otherwise (or when gzip fails) the text is kept as it is.
  void pack(const std::string& text, std::function<void(Bytes)> done) {
    if (!options_.gzip || !options_.gzip->available()) {
      done(bytesOf(text));
      return;
    }
    // The callback keeps its own copy of the text, to fall back on when compression fails.
    options_.gzip->compress(bytesOf(text), [text, done = std::move(done)](platform::GzipResult r) {
      done(r.ok() ? std::move(r.bytes) : bytesOf(text));
    });
  }

  void unpack(Bytes stored, std::function<void(std::optional<std::string>)> done) {
    // The stored bytes decide, not the present options, so an archive that mixes compressed and
    // plain runs stays readable. A compressed run without a working gzip gives none.
    if (!gzipped(stored)) {
      done(textOf(stored));
      return;
    }
    if (!options_.gzip) {
      done(std::nullopt);
      return;
    }
    options_.gzip->decompress(std::move(stored), [done = std::move(done)](platform::GzipResult r) {
      if (r.ok()) done(textOf(r.bytes));
      else done(std::nullopt);
    });
  }

  // Text that is not JSON, a run that loadStoredRun refuses and one that makes it throw all end as
  // none, so one damaged run cannot stop a listing or a load.
  std::optional<Run> readRun(const std::string& text) {
    auto value = parseJson(text);
    if (!value) return std::nullopt;
    try {
      return loadStoredRun(*value, *options_.catalog);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  void keep(const Run& input, bool abandoned, std::function<void()> done) {
    if (input.practice) {
      if (done) done();
      return;
    }
    // Summary and text are made now, not inside the callback, because input is a reference that
    // may be gone by the time the database opens. Marking comes first, so both show the run as
    // abandoned.
    Run run = abandoned ? markAbandoned(input, now()) : input;
    Json summary = summaryToJson(summarize(run));
    std::string id = summary["id"].get<std::string>();
    std::string text = runToJson(run).dump();
    whenReady([self = weak(), id, summary, text, done = std::move(done)]() mutable {
      auto me = self.lock();
      if (!me) return;
      if (me->state == State::Memory) {
        me->memory[id] = {summary, text};
        if (done) done();
        return;
      }
      me->pack(text, [self, id, summary, done = std::move(done)](Bytes packed) mutable {
        auto me = self.lock();
        if (!me || !me->db) return;
        // One batch carries both records, so a run is not stored without its summary or the other
        // way round.
        DbBatch batch;
        batch.put(kRunsStore, id, std::move(packed)).put(kSummariesStore, id, bytesOf(summary.dump()));
        me->db->write(std::move(batch), [self, done = std::move(done)](platform::DbStatus status) {
          auto me = self.lock();
          if (!me) return;
          if (!status.ok()) me->warn("archive: could not keep the run: " + status.error);
          // The caller is told that the step is over, not that it worked: a failed write shows
          // only as a warning.
          if (done) done();
        });
      });
    });
  }

  static std::vector<Json> newestFirst(std::vector<Json> list) {
    // A missing or non-numeric end counts as 0 and sorts last: ends of 300, none and 500 come out
    // as 500, 300, none. The sort is stable, so equal ends keep the order they were read in.
    std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
      auto endedAt = [](const Json& s) {
        auto it = s.find("endedAt");
        return it != s.end() && it->is_number() ? it->get<double>() : 0.0;
      };
      return endedAt(a) > endedAt(b);
    });
    return list;
  }

  void list(std::function<void(std::vector<Json>)> done) {
    whenReady([self = weak(), done = std::move(done)]() mutable {
      auto me = self.lock();
      if (!me) return;
      if (me->state == State::Memory) {
        std::vector<Json> out;
        for (const auto& [id, entry] : me->memory) out.push_back(entry.summary);
        done(newestFirst(std::move(out)));
        return;
      }
      me->db->getAll(kSummariesStore, [self, done = std::move(done)](auto result) mutable {
        auto me = self.lock();
        if (!me) return;
        if (!result.ok()) {
          me->warn("archive: could not list the runs: " + result.error);
          done({});
          return;
        }
        auto summaries = std::make_shared<std::vector<Json>>();
        std::vector<std::size_t> stale;  // written before summaries carried the kit
        for (const auto& record : result.value) {
          auto value = parseJson(textOf(record.value));
          // A record that is not a valid summary is left out of the list without failing the rest.
          if (!value || !summaryFromJson(*value)) continue;
          // The index is taken just before the push, so it is the entry's place in summaries and
          // not in the raw records. If the second of three records is broken and the third has no
          // kit, the index noted is 1.
          if (!value->contains("kit")) stale.push_back(summaries->size());
          summaries->push_back(std::move(*value));
        }
        me->repair(summaries, std::move(stale), [summaries, done = std::move(done)] {
          done(newestFirst(std::move(*summaries)));
        });
      });
    });
  }

  // Fills in the kit and best hit of older summaries from their runs, and writes them back.
  void repair(std::shared_ptr<std::vector<Json>> summaries, std::vector<std::size_t> stale, std::function<void()> done) {
    if (stale.empty()) {
      done();
      return;
    }
    auto batch = std::make_shared<DbBatch>();
    auto countdown = std::make_shared<Countdown>();
    countdown->left = stale.size();
    countdown->done = [self = weak(), batch, done] {
      auto me = self.lock();
      if (!me) return;
      // The batch stays empty when none of the older runs could be read; then there is nothing to
      // write.
      if (!me->db || batch->writes.empty()) {
        done();
        return;
      }
      // Errors are ignored: the list is right either way.
      me->db->write(std::move(*batch), [](platform::DbStatus) {});
      done();
    };
    for (std::size_t index : stale) {
      std::string id = (*summaries)[index]["id"].get<std::string>();
      fetch(id, [self = weak(), summaries, index, id, batch, countdown](std::optional<Run> run) {
        auto me = self.lock();
        if (!me) return;
        // Without a readable run the summary is listed as it is and, still lacking the kit, is
        // tried again at the next listing. The tick below happens either way, or the list would
        // not be answered.
        if (run) {
          RunSummary fresh = summarize(*run);
          Json& s = (*summaries)[index];
          s["kit"] = *fresh.kit;
          s["bestHit"] = *fresh.bestHit;
          batch->put(kSummariesStore, id, bytesOf(s.dump()));
        }
        countdown->tick();
      });
    }
  }

  // A run by id from the open database (the caller made sure it is ready).
  void fetch(const std::string& id, std::function<void(std::optional<Run>)> done) {
    if (state == State::Memory) {
      auto it = memory.find(id);
      done(it == memory.end() ? std::nullopt : readRun(it->second.text));
      return;
    }
    if (!db) {
      done(std::nullopt);
      return;
    }
    db->get(kRunsStore, id, [self = weak(), done = std::move(done)](auto result) mutable {
      auto me = self.lock();
      if (!me) return;
      // A failed read and an unknown id are not told apart; both answer none.
      if (!result.ok() || !result.value) {
        done(std::nullopt);
        return;
      }
      me->unpack(std::move(*result.value), [self, done = std::move(done)](std::optional<std::string> text) {
        auto me = self.lock();
        if (!me) return;
        done(text ? me->readRun(*text) : std::nullopt);
      });
    });
  }

  void load(const std::string& id, std::function<void(std::optional<Run>)> done) {
    whenReady([self = weak(), id, done = std::move(done)]() mutable {
      if (auto me = self.lock()) me->fetch(id, std::move(done));
    });
  }

  void dump(std::function<void(ArchiveDump)> done) {
    whenReady([self = weak(), done = std::move(done)]() mutable {
      auto me = self.lock();
      if (!me) return;
      if (me->state == State::Memory) {
        ArchiveDump out;
        for (const auto& [id, entry] : me->memory) out.runs.push_back({entry.summary, entry.text});
        done(std::move(out));
        return;
      }
      me->db->getAll(kSummariesStore, [self, done = std::move(done)](auto summaries) mutable {
        auto me = self.lock();
        if (!me) return;
        if (!summaries.ok()) {
          done(ArchiveDump{"archive: could not read the summaries: " + summaries.error, {}});
          return;
        }
        // The runs are read only after the summaries have arrived, and a failure of either read
        // gives an error with no runs instead of a partial dump.
        me->db->getAll(kRunsStore, [self, summaries = std::move(summaries.value), done = std::move(done)](
                                       auto runs) mutable {
          auto me = self.lock();
          if (!me) return;
          if (!runs.ok()) {
            done(ArchiveDump{"archive: could not read the runs: " + runs.error, {}});
            return;
          }
          me->unpackAll(std::move(summaries), std::move(runs.value), std::move(done));
        });
      });
    });
  }

  void unpackAll(std::vector<platform::DbRecord> summaries, std::vector<platform::DbRecord> runs,
                 std::function<void(ArchiveDump)> done) {
    // The two stores are joined by key here; a run without a summary is simply not picked up.
    std::map<std::string, Bytes> byId;
    for (auto& r : runs) byId[r.key] = std::move(r.value);
    auto out = std::make_shared<std::vector<std::optional<ArchivedRun>>>();
    std::vector<std::pair<std::size_t, Bytes>> jobs;
    for (auto& s : summaries) {
      auto it = byId.find(s.key);
      auto value = parseJson(textOf(s.value));
      if (it == byId.end() || !value || !summaryFromJson(*value)) continue;  // no run, or no summary to show
      // The job remembers the slot about to be added, so answers may come in any order and the
      // dump still follows the order of the summaries.
      jobs.emplace_back(out->size(), std::move(it->second));
      out->push_back(ArchivedRun{std::move(*value), {}});
    }
    // Slots emptied by a failed unpack are skipped: with three jobs and the second unreadable, the
    // dump holds the first and third.
    auto finish = [out, done] {
      ArchiveDump dump;
      for (auto& entry : *out)
        if (entry) dump.runs.push_back(std::move(*entry));
      done(std::move(dump));
    };
    if (jobs.empty()) {
      finish();
      return;
    }
    auto countdown = std::make_shared<Countdown>(Countdown{jobs.size(), finish});
    for (auto& [index, bytes] : jobs) {
      unpack(std::move(bytes), [out, index = index, countdown](std::optional<std::string> text) {
        if (text) (*out)[index]->data = std::move(*text);
        else (*out)[index].reset();  // a run that cannot be read is left out
        countdown->tick();
      });
    }
  }

  void replace(std::vector<ArchivedRun> runs, std::function<void(std::string)> done) {
    whenReady([self = weak(), runs = std::move(runs), done = std::move(done)]() mutable {
      auto me = self.lock();
      if (!me) return;
      if (me->state == State::Memory) {
        me->memory.clear();
        for (auto& r : runs)
          if (auto s = summaryFromJson(r.summary)) me->memory[s->id] = {r.summary, r.data};
        done("");
        return;
      }
      // Sized in advance so that each answer fills its own place, whatever order the compression
      // finishes in.
      auto packed = std::make_shared<std::vector<Bytes>>(runs.size());
      auto shared = std::make_shared<std::vector<ArchivedRun>>(std::move(runs));
      // Runs once every run is packed. Nothing in the database has been touched until then, so the
      // old archive stays whole while the new one is prepared.
      auto write = [self, packed, shared, done] {
        auto me = self.lock();
        if (!me) return;
        if (!me->db) {
          done("archive: the database is not open");
          return;
        }
        DbBatch batch;
        // The clears share a batch with the puts, so the old runs go only if the new ones arrive.
        // They come first, as otherwise they would wipe the new records.
        batch.clear(kRunsStore).clear(kSummariesStore);
        for (std::size_t i = 0; i < shared->size(); ++i) {
          auto summary = summaryFromJson((*shared)[i].summary);
          // Without a valid summary there is no id to store the run under, so the entry is passed
          // over.
          if (!summary) continue;
          const std::string& id = summary->id;
          batch.put(kRunsStore, id, std::move((*packed)[i])).put(kSummariesStore, id, bytesOf((*shared)[i].summary.dump()));
        }
        me->db->write(std::move(batch), [done](platform::DbStatus status) { done(status.error); });
      };
      // An empty list still has to clear the stores, and a countdown of 0 would not fire, so the
      // write is called directly.
      if (shared->empty()) {
        write();
        return;
      }
      auto countdown = std::make_shared<Countdown>(Countdown{shared->size(), write});
      for (std::size_t i = 0; i < shared->size(); ++i)
        me->pack((*shared)[i].data, [packed, i, countdown](Bytes b) {
          (*packed)[i] = std::move(b);
          countdown->tick();
        });
    });
  }
};

// make_shared is required: weak_from_this gives an empty pointer unless a shared_ptr owns the
// object.
ObjectArchive::ObjectArchive(ArchiveOptions options) : impl_(std::make_shared<Impl>(std::move(options))) {}
ObjectArchive::~ObjectArchive() = default;

// Also false before the first operation, since the database is opened only when something is asked
// of the archive.
bool ObjectArchive::inMemory() const { return impl_->state == Impl::State::Memory; }

void ObjectArchive::keepRun(const Run& run, bool abandoned, std::function<void()> done) {
  impl_->keep(run, abandoned, std::move(done));
}
void ObjectArchive::listRuns(std::function<void(std::vector<Json>)> done) { impl_->list(std::move(done)); }
void ObjectArchive::loadRun(const std::string& id, std::function<void(std::optional<Run>)> done) {
  impl_->load(id, std::move(done));
}
void ObjectArchive::dumpArchive(std::function<void(ArchiveDump)> done) { impl_->dump(std::move(done)); }
void ObjectArchive::replaceArchive(std::vector<ArchivedRun> runs, std::function<void(std::string)> done) {
  impl_->replace(std::move(runs), std::move(done));
}

}  // namespace jamboree::rules
