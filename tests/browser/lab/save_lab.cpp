// The save lab: the run archive over IndexedDB and the save file over
// localStorage, in the browser, with the rules' small test catalog. A page
// drives it one call at a time; answers go back as JSON through
// Module.labDone(id, json).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "../../rules/played_run.hpp"
#include "platform/json_text.hpp"
#include "platform/web/indexed_database.hpp"
#include "rules/records/score.hpp"
#include "rules/run/run_json.hpp"
#include "rules/store/game_session.hpp"
#include "rules/store/object_archive.hpp"
#include "rules/store/save_file.hpp"

namespace {

using namespace jamboree;
using namespace jamboree::rules;

// The page's localStorage.
class LocalStorage final : public platform::KeyValueStore {
 public:
  std::optional<std::string> get(const std::string& key) override {
    auto* text = reinterpret_cast<char*>(EM_ASM_INT({
      const v = localStorage.getItem(UTF8ToString($0));
      return v === null ? 0 : allocateUTF8(v);
    }, key.c_str()));  // a pointer into the module's memory, or 0
    if (!text) return std::nullopt;
    std::string out(text);
    free(text);
    return out;
  }
  bool set(const std::string& key, const std::string& value) override {
    return EM_ASM_INT({
      try { localStorage.setItem(UTF8ToString($0), UTF8ToString($1)); return 1; } catch (e) { return 0; }
    }, key.c_str(), value.c_str()) == 1;
  }
  bool remove(const std::string& key) override {
    EM_ASM({ localStorage.removeItem(UTF8ToString($0)); }, key.c_str());
    return true;
  }
  std::vector<std::string> keys() override { return {}; }
  std::string lastError() const override { return "QuotaExceededError"; }
};

std::int64_t nowMs() { return static_cast<std::int64_t>(emscripten_date_now()); }

struct Lab {
  std::shared_ptr<Catalog> catalog = testing::fixtureCatalog();
  LocalStorage storage;
  platform::web::StreamCompression gzip;
  ObjectArchive archive{ArchiveOptions{[] { return std::make_unique<platform::web::IndexedDatabase>(); }, &gzip, catalog,
                                       [](std::string_view line) { EM_ASM({ console.warn(UTF8ToString($0)); }, std::string(line).c_str()); },
                                       nowMs}};
  std::unique_ptr<GameSession> session;

  void startSession() {
    SessionOptions o;
    o.newRun = [this](std::int32_t seed) {
      Run r = testing::fixtureRun(*catalog);
      r.seed = r.origin = seed;
      return r;
    };
    o.now = nowMs;
    o.archive = &archive;
    session = std::make_unique<GameSession>(catalog, storage, o);
    session->load();
  }

  Run finished(int i) const { return testing::playedRun(*catalog, i); }
};

std::unique_ptr<Lab> g_lab;

Lab& lab() {
  if (!g_lab) g_lab = std::make_unique<Lab>();
  return *g_lab;
}

// Runs a held step once more, later.
void retry(void* held) {
  auto* step = static_cast<std::shared_ptr<std::function<void()>>*>(held);
  auto fn = *step;
  delete step;
  (*fn)();
}

void answer(int id, const std::string& json) { EM_ASM({ Module.labDone($0, UTF8ToString($1)); }, id, json.c_str()); }

std::string keysJson() {
  Json keys = Json::object();
  for (const char* key : {kMetaKey, kRunKey, kSettingsKey})
    if (auto text = lab().storage.get(key)) keys[key] = *text;
  return keys.dump();
}

}  // namespace

extern "C" {

// A player with history: `runs` finished runs committed through the game
// store (kept in the archive), a run in progress and changed settings.
EMSCRIPTEN_KEEPALIVE void lab_play(int id, int runs) {
  Lab& l = lab();
  l.startSession();
  auto left = std::make_shared<int>(runs);
  for (int i = 0; i < runs; ++i) {
    Run done = l.finished(i);
    Run going = done;
    going.phase = "spin";
    l.session->game().setState(GameState::Patch{.run = std::make_shared<const Run>(going), .active = true});
    l.session->commitRun(std::make_shared<const Run>(done));
  }
  Run current = l.finished(runs);
  current.phase = "map";
  auto settings = std::make_shared<Settings>();
  settings->calm = true;
  settings->speed = "fast";
  l.session->game().setState(GameState::Patch{.run = std::make_shared<const Run>(current), .active = true, .settings = settings});
  // The keeps finish in the background; wait until the archive lists them all.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [id, runs, poll] {
    lab().archive.listRuns([id, runs, poll](std::vector<Json> list) {
      if (static_cast<int>(list.size()) >= runs) answer(id, "{\"listed\":" + std::to_string(list.size()) + "}");
      else emscripten_async_call(retry, new std::shared_ptr<std::function<void()>>(poll), 10);
    });
  };
  (*poll)();
}

// Everything the game keeps: the three keys, the archive's dump and its listing.
EMSCRIPTEN_KEEPALIVE void lab_state(int id) {
  lab().archive.dumpArchive([id](ArchiveDump dump) {
    lab().archive.listRuns([id, dump = std::move(dump)](std::vector<Json> list) {
      Json runs = Json::array();
      for (const auto& r : dump.runs) runs.push_back(Json{{"summary", r.summary}, {"data", r.data}});
      Json out{{"keys", Json::parse(keysJson())}, {"runs", runs}, {"list", list}, {"error", dump.error},
               {"inMemory", lab().archive.inMemory()}};
      answer(id, out.dump());
    });
  });
}

// What the loaded game store holds after a start from storage.
EMSCRIPTEN_KEEPALIVE void lab_load(int id) {
  lab().startSession();
  const auto& s = *lab().session->game().getState();
  Json out{{"meta", metaToJson(*s.meta)}, {"settings", settingsToJson(*s.settings)}, {"run", runToJson(*s.run)},
           {"active", s.active}};
  answer(id, out.dump());
}

EMSCRIPTEN_KEEPALIVE void lab_backup(int id) {
  backUpSave(lab().storage, lab().archive, 1'765'000'000'000, [id](Backup b) {
    answer(id, Json{{"error", b.error}, {"text", b.text}}.dump());
  });
}

// Checks the text as a save and restores it; {why} when refused, {error} when the restore failed.
EMSCRIPTEN_KEEPALIVE void lab_restore(int id, const char* text) {
  SaveCheck check = readSaveFile(text, *lab().catalog);
  if (!check.ok()) {
    answer(id, Json{{"why", check.why}, {"problem", check.problem}}.dump());
    return;
  }
  auto save = std::make_shared<SaveFile>(std::move(*check.save));
  restoreSave(*save, lab().storage, lab().archive, lab().session.get(), [id, save](std::string error) {
    answer(id, Json{{"error", error}, {"runs", save->runs.size()}}.dump());
  });
}

// Empties storage and the archive.
EMSCRIPTEN_KEEPALIVE void lab_clear(int id) {
  for (const char* key : {kMetaKey, kRunKey, kSettingsKey}) lab().storage.remove(key);
  lab().archive.replaceArchive({}, [id](std::string error) { answer(id, Json{{"error", error}}.dump()); });
}

// Keeps `runs` runs one after another, then lists them: milliseconds for each.
EMSCRIPTEN_KEEPALIVE void lab_bench(int id, int runs) {
  struct State {
    int id, runs, next = 0;
    double start = 0, kept = 0;
  };
  auto st = std::make_shared<State>(State{id, runs});
  auto step = std::make_shared<std::function<void()>>();
  *step = [st, step] {
    if (st->next == st->runs) {
      st->kept = emscripten_get_now();
      lab().archive.listRuns([st](std::vector<Json> list) {
        double listed = emscripten_get_now();
        Json out{{"keepMs", (st->kept - st->start) / st->runs}, {"listMs", listed - st->kept}, {"listed", list.size()},
                 {"runBytes", runToJson(lab().finished(1)).dump().size()}};
        answer(st->id, out.dump());
      });
      return;
    }
    Run r = lab().finished(st->next);
    r.origin = 50000 + st->next;
    st->next += 1;
    lab().archive.keepRun(r, false, [step] { (*step)(); });
  };
  st->start = emscripten_get_now();
  (*step)();
}

EMSCRIPTEN_KEEPALIVE int lab_in_memory() { return lab().archive.inMemory() ? 1 : 0; }

}  // extern "C"
